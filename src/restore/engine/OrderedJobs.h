#pragma once
// Small restore jobs on every core, their reports in the order they were
// given.
//
// The driver thread adds a job's work, which a pool thread runs, and its
// report, which runs later on the driver thread once the work (and every
// earlier job) is done. Log lines, counters and the query thus see the
// files one by one as before, while the next files are already being
// read and written. A job not started when MayStart says no (the run
// stopped) is dropped: its report never runs, as if the loop had ended
// before it. MayStart is asked in the order of the jobs, one at a time, so
// once it has said no no later job starts: the jobs that ran are always
// the first ones, as in a loop that stopped. Work runs without any lock held, so jobs must not share
// mutable state; a report may touch anything the driver owns.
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
  // MayStart runs on a pool thread before each job: it may block (while
  // paused) and returns false to drop the job. Threads 0: one per core.
  // Window: most jobs added and not yet reported.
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
  // Reports the head jobs that are over; with Wait, blocks until the head
  // is over first. False when nothing is queued.
  bool ReportHead(bool Wait);
  void StartThreads();

  std::function<bool()> FMayStart;
  unsigned FWantedThreads;
  size_t FWindow;
  mutable std::mutex FLock;
  // Held by the pool thread that takes the next job until MayStart has
  // answered for it (taken before FLock).
  std::mutex FStartLock;
  std::condition_variable FWork;  // pool threads: a job to start or stop
  std::condition_variable FOver;  // driver: a job ended
  std::deque<TJob> FJobs;         // not yet reported, in order
  size_t FNextToStart = 0;        // index into FJobs
  bool FStop = false;
  std::vector<std::thread> FThreads;
};
