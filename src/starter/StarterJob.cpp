/*
 * Runs one piece of work at a time on a thread of its own; Start refuses while busy and joins the
 * ended thread before starting another.
 */
#include "starter/StarterJob.h"

#include <utility>

TStarterJob::~TStarterJob() { Wait(); }

bool TStarterJob::Start(std::function<void()> Work, std::function<void()> Done) {
  if (Busy()) return false;
  if (FThread.joinable()) FThread.join();  // the previous job has ended
  FBusy.store(true, std::memory_order_release);
  FThread = std::thread([this, work = std::move(Work), done = std::move(Done)] {
    work();
    // Busy turns false before Done runs.
    FBusy.store(false, std::memory_order_release);
    if (done) done();
  });
  return true;
}

void TStarterJob::Wait() {
  if (FThread.joinable()) FThread.join();
}
