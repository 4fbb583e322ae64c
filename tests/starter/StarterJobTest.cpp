/*
 * Tests that TStarterJob runs a work function on a thread of its own and calls the finishing
 * function afterwards. It must refuse a second Start while busy and accept a new job once Wait has
 * returned.
 */
#include "starter/StarterJob.h"

#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {
TEST(StarterJob, RunsOneJobAtATimeOnItsOwnThread) {
  TStarterJob job;
  std::promise<void> release;
  std::shared_future<void> go = release.get_future().share();
  std::thread::id workThread;
  std::promise<void> done;
  ASSERT_TRUE(job.Start([&] {
    workThread = std::this_thread::get_id();
    go.wait();
  }, [&] { done.set_value(); }));
  EXPECT_TRUE(job.Busy());
  EXPECT_FALSE(job.Start([] { ADD_FAILURE() << "a second job ran"; })) << "one job at a time";
  release.set_value();
  done.get_future().wait();
  job.Wait();
  EXPECT_FALSE(job.Busy());
  EXPECT_NE(workThread, std::this_thread::get_id());
  bool ran = false;
  ASSERT_TRUE(job.Start([&] { ran = true; }));
  job.Wait();
  EXPECT_TRUE(ran);
}
}  // namespace
