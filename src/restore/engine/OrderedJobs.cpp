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
  while (Pending() >= FWindow) ReportHead(true);
  const bool work = static_cast<bool>(Work);
  {
    std::lock_guard<std::mutex> lock(FLock);
    TJob& job = FJobs.emplace_back();
    job.Work = std::move(Work);
    job.Report = std::move(Report);
    if (!work) {
      // Nothing to run; it only waits for its turn to report.
      job.State = jsDone;
      if (FNextToStart == FJobs.size() - 1) ++FNextToStart;
    }
  }
  if (work) {
    StartThreads();
    FWork.notify_one();
  }
  ReportReady();
}

void TOrderedJobs::ReportReady() {
  while (ReportHead(false)) {
  }
}

void TOrderedJobs::Finish() {
  while (ReportHead(true)) {
  }
}

size_t TOrderedJobs::Pending() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FJobs.size();
}

bool TOrderedJobs::ReportHead(bool Wait) {
  TJob job;
  {
    std::unique_lock<std::mutex> lock(FLock);
    if (FJobs.empty()) return false;
    const auto over = [this] { return FJobs.front().State == jsDone || FJobs.front().State == jsDropped; };
    if (!over()) {
      if (!Wait) return false;
      FOver.wait(lock, over);
    }
    job = std::move(FJobs.front());
    FJobs.pop_front();
    // Indices count from the head.
    if (FNextToStart > 0) --FNextToStart;
  }
  if (job.State == jsDropped) return true;
  if (job.Error) std::rethrow_exception(job.Error);
  if (job.Report) job.Report();
  return true;
}

void TOrderedJobs::Run() {
  for (;;) {
    TJob* job = nullptr;
    // One thread at a time takes a job and asks MayStart: the answers come
    // in the order of the jobs.
    std::unique_lock<std::mutex> start(FStartLock);
    {
      std::unique_lock<std::mutex> lock(FLock);
      FWork.wait(lock, [this] { return FStop || FNextToStart < FJobs.size(); });
      if (FStop) return;
      job = &FJobs[FNextToStart++];
      // Skips jobs that need no work (added as done).
      while (job->State != jsQueued) {
        if (FNextToStart >= FJobs.size()) {
          job = nullptr;
          break;
        }
        job = &FJobs[FNextToStart++];
      }
      if (!job) continue;
      job->State = jsRunning;
    }
    // Outside the lock: MayStart may wait while the run is paused.
    bool run = false;
    std::exception_ptr error;
    try {
      run = !FMayStart || FMayStart();
      start.unlock();
      if (run) job->Work();
    } catch (...) {
      // Raised again on the driver thread, in its report's place.
      error = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(FLock);
      job->State = run || error ? jsDone : jsDropped;
      job->Error = error;
      job->Work = nullptr;
    }
    FOver.notify_all();
  }
}
