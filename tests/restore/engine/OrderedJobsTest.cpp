#include "restore/engine/OrderedJobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Reports come in the order of the jobs, on the thread that added them,
// whatever order the work ends in; work runs on the pool.
TEST(OrderedJobs, ReportsInOrderOnTheAddingThread) {
  const std::thread::id driver = std::this_thread::get_id();
  TOrderedJobs jobs(nullptr, 2, 8);
  std::promise<void> secondDone;
  std::shared_future<void> secondDoneF = secondDone.get_future().share();
  std::vector<int> reported;
  std::atomic<bool> workOnDriver{false};
  for (int i = 0; i < 20; ++i) {
    std::function<void()> work = [&, i] {
      if (std::this_thread::get_id() == driver) workOnDriver = true;
      // The first job ends only after the second: its report must still come first.
      if (i == 0) secondDoneF.wait();
      if (i == 1) secondDone.set_value();
    };
    if (i == 7) work = nullptr;  // a report that only keeps its place
    jobs.Add(std::move(work), [&, i] {
      EXPECT_EQ(std::this_thread::get_id(), driver);
      reported.push_back(i);
    });
    EXPECT_LE(jobs.Pending(), 8u);
  }
  jobs.Finish();
  EXPECT_FALSE(workOnDriver);
  ASSERT_EQ(reported.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(reported[i], i);
  EXPECT_EQ(jobs.Pending(), 0u);
}

// Once MayStart says no, the jobs not started are dropped without a report;
// the one already done is reported.
TEST(OrderedJobs, StopDropsJobsNotStarted) {
  std::atomic<bool> stopped{false};
  std::promise<void> gate, started;
  std::shared_future<void> gateF = gate.get_future().share();
  std::atomic<int> worked{0};
  TOrderedJobs jobs([&] { return !stopped.load(); }, 1, 16);
  std::vector<int> reported;
  for (int i = 0; i < 6; ++i)
    jobs.Add(
        [&, i] {
          ++worked;
          if (i != 0) return;
          started.set_value();
          gateF.wait();
        },
        [&, i] { reported.push_back(i); });
  started.get_future().wait();
  stopped = true;
  gate.set_value();
  jobs.Finish();
  EXPECT_EQ(worked.load(), 1);
  EXPECT_EQ(reported, std::vector<int>{0});
}

// Once MayStart says no, no job starts any more, also one added later:
// the jobs that ran are the first ones, whichever pool thread heard the no.
TEST(OrderedJobs, NoJobRunsAfterADroppedOne) {
  std::atomic<int> asked{0};
  TOrderedJobs jobs([&] { return asked++ < 5; }, 2, 64);
  std::mutex lock;
  std::vector<int> worked, reported;
  const auto add = [&](int i) {
    jobs.Add(
        [&, i] {
          std::lock_guard<std::mutex> guard(lock);
          worked.push_back(i);
        },
        [&, i] { reported.push_back(i); });
  };
  for (int i = 0; i < 40; ++i) add(i);
  jobs.Finish();
  add(40);
  // A report without work is never dropped.
  jobs.Add(nullptr, [&] { reported.push_back(-1); });
  jobs.Finish();
  std::sort(worked.begin(), worked.end());
  ASSERT_GE(worked.size(), 1u);
  ASSERT_LE(worked.size(), 5u);
  for (size_t i = 0; i < worked.size(); ++i) EXPECT_EQ(worked[i], static_cast<int>(i));
  worked.push_back(-1);
  EXPECT_EQ(reported, worked);
}

// A MayStart that fails drops the jobs not started and is raised once, in
// the place of the first of them.
TEST(OrderedJobs, MayStartFailureRaisedInOrder) {
  int asked = 0;
  TOrderedJobs jobs(
      [&] {
        if (++asked == 3) throw std::runtime_error("no state");
        return true;
      },
      1, 16);
  std::vector<int> reported;
  for (int i = 0; i < 5; ++i) jobs.Add([] {}, [&, i] { reported.push_back(i); });
  EXPECT_THROW(jobs.Finish(), std::runtime_error);
  jobs.Finish();
  EXPECT_EQ(reported, (std::vector<int>{0, 1}));
}

// A failed work is raised in its report's place: earlier reports have run,
// its own has not.
TEST(OrderedJobs, WorkFailureRaisedInOrder) {
  TOrderedJobs jobs(nullptr, 2, 4);
  std::promise<void> gate;
  std::shared_future<void> gateF = gate.get_future().share();
  std::vector<int> reported;
  // The first job holds the head until all are added, so only Finish raises.
  for (int i = 0; i < 3; ++i)
    jobs.Add(
        [i, gateF] {
          if (i == 0) gateF.wait();
          if (i == 1) throw std::runtime_error("disk gone");
        },
        [&, i] { reported.push_back(i); });
  gate.set_value();
  try {
    jobs.Finish();
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "disk gone");
  }
  EXPECT_EQ(reported, std::vector<int>{0});
  // The jobs after it go on.
  jobs.Finish();
  EXPECT_EQ(reported, (std::vector<int>{0, 2}));
}

// Destroyed with jobs queued behind a running one: it waits for the running
// one, reports nothing and does not hang.
TEST(OrderedJobs, DestroyedWhileBusy) {
  std::atomic<int> worked{0};
  std::promise<void> started, gate;
  std::shared_future<void> gateF = gate.get_future().share();
  int reports = 0;
  std::thread open;
  {
    TOrderedJobs jobs(nullptr, 1, 16);
    jobs.Add(
        [&] {
          ++worked;
          started.set_value();
          gateF.wait();
        },
        [&] { ++reports; });
    for (int i = 0; i < 5; ++i) jobs.Add([&] { ++worked; }, [&] { ++reports; });
    started.get_future().wait();
    // Opened only once the destructor may be waiting.
    open = std::thread([&] { gate.set_value(); });
  }
  open.join();
  EXPECT_GE(worked.load(), 1);
  EXPECT_EQ(reports, 0);
}

}  // namespace
