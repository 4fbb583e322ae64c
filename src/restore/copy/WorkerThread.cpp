#include "restore/copy/WorkerThread.h"

#include <chrono>

namespace {
// Announcements are few per file; the bound only guards against a worker
// that alternates actions without end.
constexpr size_t MaxPending = 256;
// How often a waiting owner takes the progress.
constexpr std::chrono::milliseconds ProgressInterval{50};
}  // namespace

TWorkerThread::TWorkerThread() { FPending.reserve(8); }

TWorkerThread::~TWorkerThread() { JoinThread(); }

void TWorkerThread::Start() {
  if (FThread.joinable() || Done()) return;
  FThread = std::thread([this] { Execute(); });
}

void TWorkerThread::RunHere() {
  if (FThread.joinable() || Done()) return;
  FRunningHere = true;
  Execute();
  Deliver();
}

void TWorkerThread::JoinThread() {
  if (!FThread.joinable()) return;
  FEvent.Set();
  FThread.join();
}

void TWorkerThread::SetPaused(bool Value) {
  if (Value == FPaused || Done()) return;
  FPaused = Value;
  if (Value)
    FEvent.Reset();
  else
    FEvent.Set();
}

void TWorkerThread::PublishProgress(TFileAction Action, int64_t Count, bool SpeedLimit) {
  if (FRunningHere) {
    // On the owner's thread: delivered at once, nothing to coalesce.
    if (FOnProgress) FOnProgress(Action, Count, SpeedLimit);
    return;
  }
  {
    // The owner is not woken: it collects progress at its own pace, so a
    // file of a few blocks costs no thread switches beyond start and end.
    std::lock_guard<std::mutex> lock(FMutex);
    if (!FPending.empty() && FPending.back().Action == Action && FPending.back().Count >= 0 && Count >= 0) {
      FPending.back().Count = Count;
      FPending.back().SpeedLimit = SpeedLimit;
    } else {
      if (FPending.size() >= MaxPending) FPending.erase(FPending.begin());
      FPending.push_back({Action, Count, SpeedLimit});
    }
  }
}

void TWorkerThread::SetDone() {
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FDone.store(true, std::memory_order_release);
  }
  FCond.notify_all();
}

void TWorkerThread::Deliver() {
  {
    std::lock_guard<std::mutex> lock(FMutex);
    if (FPending.empty()) return;
    FDelivering.swap(FPending);
  }
  // Outside the lock: the callback may take its time without holding up
  // the worker.
  for (const TProgressItem& p : FDelivering)
    if (FOnProgress) FOnProgress(p.Action, p.Count, p.SpeedLimit);
  FDelivering.clear();
}

bool TWorkerThread::Poll() {
  const bool done = Done();
  Deliver();
  return done;
}

bool TWorkerThread::WaitFor(unsigned TimeoutMs) {
  using Clock = std::chrono::steady_clock;
  const bool infinite = TimeoutMs == INFINITE_WAIT;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(infinite ? 0 : TimeoutMs);
  const auto done = [this] { return FDone.load(std::memory_order_acquire); };
  for (;;) {
    Deliver();
    const Clock::time_point now = Clock::now();
    if (!infinite && now >= deadline) {
      if (!Done()) return false;
      Deliver();
      return true;
    }
    Clock::time_point until = now + ProgressInterval;
    if (!infinite && deadline < until) until = deadline;
    std::unique_lock<std::mutex> lock(FMutex);
    if (FCond.wait_until(lock, until, done)) {
      lock.unlock();
      Deliver();
      return true;
    }
  }
}
