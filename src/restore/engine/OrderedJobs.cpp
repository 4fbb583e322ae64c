#include "restore/engine/OrderedJobs.h"

#include <algorithm>

TOrderedJobs::TOrderedJobs(std::function<bool()> MayStart, unsigned Threads, size_t Window)
    : FMayStart(std::move(MayStart)),
      FWantedThreads(Threads ? Threads : DefaultThreads()),
      FWindow(std::max<size_t>(Window, 1)) {}

TOrderedJobs::~TOrderedJobs() {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FStop = true;
  }
  FWork.notify_all();
  for (std::thread& t : FThreads) t.join();
}

unsigned TOrderedJobs::DefaultThreads() { return std::max(1u, std::thread::hardware_concurrency()); }

void TOrderedJobs::StartThreads() {
  // Started with the first job: most runs restore a file or two.
  if (!FThreads.empty()) return;
  FThreads.reserve(FWantedThreads);
  for (unsigned i = 0; i < FWantedThreads; ++i) FThreads.emplace_back([this] { Run(); });
}

void TOrderedJobs::Add(std::function<void()> Work, std::function<void()> Report) {
  const bool work = static_cast<bool>(Work);
  {
    std::unique_lock<std::mutex> lock(FLock);
    // A full window: sleeps until half of it is over, not for each job.
    if (FJobs.size() >= FWindow) WaitHeadOver(lock, std::max<size_t>(FWindow / 2, 1));
    TJob& job = FJobs.emplace_back();
    job.Work = std::move(Work);
    job.Report = std::move(Report);
    if (FDropped && work) {
      job.State = FDropError ? jsDone : jsDropped;
      job.Error = FDropError;
      FDropError = nullptr;
      job.Work = nullptr;
      FNextToStart = FJobs.size();
    } else if (!work) {
      // Nothing to run; it only waits for its turn to report.
      job.State = jsDone;
      if (FNextToStart == FJobs.size() - 1) ++FNextToStart;
    }
    TakeReports();
  }
  if (work) {
    StartThreads();
    FWork.notify_one();
  }
  RunReports();
}

void TOrderedJobs::ReportReady() {
  {
    std::lock_guard<std::mutex> lock(FLock);
    TakeReports();
  }
  RunReports();
}

void TOrderedJobs::Finish() {
  for (;;) {
    RunReports();
    std::unique_lock<std::mutex> lock(FLock);
    if (FJobs.empty()) return;
    WaitHeadOver(lock, 1);
    TakeReports();
  }
}

void TOrderedJobs::TakeReports() {
  // Up to the first failed job: what follows it stays queued, so that
  // nothing is lost when its exception is raised.
  while (!FJobs.empty() && (FJobs.front().State == jsDone || FJobs.front().State == jsDropped)) {
    const bool failed = static_cast<bool>(FJobs.front().Error);
    FDue.push_back(std::move(FJobs.front()));
    FJobs.pop_front();
    // Indices count from the head.
    if (FNextToStart > 0) --FNextToStart;
    if (failed) break;
  }
}

void TOrderedJobs::RunReports() {
  // One at a time from FDue, so that the reports after one that raises
  // stay for the next call.
  while (FDueNext < FDue.size()) {
    TJob job = std::move(FDue[FDueNext++]);
    if (FDueNext == FDue.size()) {
      FDue.clear();
      FDueNext = 0;
    }
    if (job.State == jsDropped) continue;
    if (job.Error) std::rethrow_exception(job.Error);
    if (job.Report) job.Report();
  }
}

size_t TOrderedJobs::Pending() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FJobs.size() + (FDue.size() - FDueNext);
}

size_t TOrderedJobs::HeadOver(size_t Limit) const {
  size_t n = 0;
  while (n < Limit && n < FJobs.size() && (FJobs[n].State == jsDone || FJobs[n].State == jsDropped)) ++n;
  return n;
}

void TOrderedJobs::WaitHeadOver(std::unique_lock<std::mutex>& lock, size_t Count) {
  Count = std::min(Count, FJobs.size());
  if (HeadOver(Count) >= Count) return;
  FAwaited = Count;
  FOver.wait(lock, [this, Count] { return HeadOver(Count) >= Count; });
  FAwaited = 0;
}

void TOrderedJobs::DropNotStarted(std::exception_ptr Error) {
  FDropped = true;
  // A failed MayStart is raised in the place of the first job dropped (or
  // of the next one added).
  for (size_t i = FNextToStart; i < FJobs.size(); ++i) {
    if (FJobs[i].State != jsQueued) continue;
    FJobs[i].State = Error ? jsDone : jsDropped;
    FJobs[i].Error = Error;
    FJobs[i].Work = nullptr;
    Error = nullptr;
  }
  FDropError = Error;
  FNextToStart = FJobs.size();
}

void TOrderedJobs::Run() {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(FLock);
      FWork.wait(lock, [this] { return FStop || FNextToStart < FJobs.size(); });
      if (FStop) return;
    }
    // Asked before a job is taken, outside the lock: MayStart may wait
    // while the run is paused. A no drops every job not taken yet, and jobs
    // are taken in order, so no job runs after one that was dropped.
    bool run = true;
    std::exception_ptr error;
    try {
      run = !FMayStart || FMayStart();
    } catch (...) {
      run = false;
      error = std::current_exception();
    }
    TJob* job = nullptr;
    bool wake = false;
    {
      std::lock_guard<std::mutex> lock(FLock);
      if (!run) {
        DropNotStarted(error);
        wake = FAwaited != 0;
      } else {
        // Skips jobs that need no work (added as done).
        while (FNextToStart < FJobs.size() && FJobs[FNextToStart].State != jsQueued) ++FNextToStart;
        if (FNextToStart < FJobs.size()) {
          job = &FJobs[FNextToStart++];
          job->State = jsRunning;
        }
      }
    }
    if (wake) FOver.notify_all();
    if (!job) continue;
    try {
      job->Work();
    } catch (...) {
      // Raised again on the driver thread, in its report's place.
      error = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(FLock);
      job->State = jsDone;
      job->Error = error;
      job->Work = nullptr;
      // The driver is woken only once what it waits for is over.
      wake = FAwaited != 0 && HeadOver(FAwaited) >= FAwaited;
    }
    if (wake) FOver.notify_all();
  }
}
