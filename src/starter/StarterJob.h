#pragma once
// A run of the starter (a group, editing a task) on a thread of its own,
// so that a window stays responsive while it waits for the main program;
// questions reach the window through TStarterQuery. One job at a time.
#include <atomic>
#include <functional>
#include <thread>

class TStarterJob {
public:
  TStarterJob() = default;
  ~TStarterJob();  // waits for a running job
  TStarterJob(const TStarterJob&) = delete;
  TStarterJob& operator=(const TStarterJob&) = delete;

  // Runs Work on the job's thread, then Done (also on that thread; a window
  // hands it on to its GUI thread). False, and nothing runs, while a job
  // is still busy.
  bool Start(std::function<void()> Work, std::function<void()> Done = {});
  bool Busy() const { return FBusy.load(std::memory_order_acquire); }
  // Blocks until the job has ended.
  void Wait();

private:
  std::thread FThread;
  std::atomic<bool> FBusy{false};
};
