#pragma once
// Small restore jobs on every core, their reports in the order they were
// given.
//
// The driver thread adds a job's work, which a pool thread runs, and its
// report, which runs later on the driver thread once the work (and every
// earlier job) is done. Log lines, counters and the query thus see the
// files one by one as before, while the next files are already being
// read and written. Once MayStart says no (the run stopped), every job
// not started is dropped, also those added later: their reports never
// run, as if the loop had ended before them. Jobs start in order, so the
// jobs that ran are always the first ones. A report without work is never
// dropped: it runs in its place. Work runs without any lock held, so jobs
// must not share mutable state; a report may touch anything the driver
// owns.
//
// The threads wake each other as seldom as they can: a full window lets
// the driver sleep until half of it is over, and a pool thread wakes it
// only then, so a small job costs no thread switch of its own.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TOrderedJobs {
public:
  // MayStart runs on a pool thread before it takes a job: it may block
  // (while paused) and returns false to drop the jobs not started (an
  // exception it raises does the same and is raised in the first dropped
  // job's place). Threads 0: one per core. Window: most jobs added and not
  // yet reported.
  explicit TOrderedJobs(std::function<bool()> MayStart, unsigned Threads = 0, size_t Window = 32);
  // Drops the jobs not started and waits for the running ones; runs no
  // report.
  ~TOrderedJobs();
  TOrderedJobs(const TOrderedJobs&) = delete;
  TOrderedJobs& operator=(const TOrderedJobs&) = delete;

  // Adds a job. Empty Work: a report that only keeps its place in the
  // order. While the window is full, waits and runs the reports that
  // become due. An exception Work raised is raised again here or by
  // Finish, in the order of the reports, instead of its report.
  void Add(std::function<void()> Work, std::function<void()> Report);
  // Runs the reports that are due without waiting.
  void ReportReady();
  // Waits for every job added and runs the reports (dropped jobs have
  // none).
  void Finish();
  // Jobs added and not yet reported.
  size_t Pending() const;
  // Threads of the pool (0 until the first job: they start on demand).
  size_t Threads() const { return FThreads.size(); }

  // One pool thread per core, at least one.
  static unsigned DefaultThreads();

private:
  enum TState { jsQueued, jsRunning, jsDone, jsDropped };
  struct TJob {
    std::function<void()> Work, Report;
    TState State = jsQueued;
    std::exception_ptr Error;
  };
  void Run();
  // Moves the head jobs that are over to FDue (FLock held).
  void TakeReports();
  // Runs the reports in FDue (driver, without the lock).
  void RunReports();
  // Blocks until the first Count jobs are over (FLock held by lock).
  void WaitHeadOver(std::unique_lock<std::mutex>& lock, size_t Count);
  // How many of the first jobs are over, counting up to Limit.
  size_t HeadOver(size_t Limit) const;
  // Drops every job not started (FLock held).
  void DropNotStarted(std::exception_ptr Error);
  void StartThreads();

  std::function<bool()> FMayStart;
  unsigned FWantedThreads;
  size_t FWindow;
  mutable std::mutex FLock;
  std::condition_variable FWork;  // pool threads: a job to start or stop
  std::condition_variable FOver;  // driver: the jobs it waits for are over
  std::deque<TJob> FJobs;         // not yet reported, in order
  std::vector<TJob> FDue;         // taken from FJobs, reports to run (driver only)
  size_t FDueNext = 0;            // the next of them
  size_t FNextToStart = 0;        // index into FJobs
  size_t FAwaited = 0;            // the driver waits for this many head jobs (0: not waiting)
  bool FStop = false;
  bool FDropped = false;          // MayStart said no: nothing starts any more
  std::exception_ptr FDropError;  // MayStart failed with no job left to raise it
  std::vector<std::thread> FThreads;
};
