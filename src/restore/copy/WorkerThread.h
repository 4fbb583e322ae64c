#pragma once
// Thread, pause gate, cancel flag, completion and coalesced progress shared
// by the copy workers.
//
// The worker never waits for its owner: it publishes its latest progress
// into a slot, and the owner's thread receives it through OnProgress while
// it waits in WaitFor (every 50 ms) or calls Poll. Consecutive counts of
// one action replace each other; a negative count (the size announcement
// of a phase) is never dropped. WaitFor wakes at once when the worker
// finishes; progress alone does not wake it, so short files cost no thread
// switches beyond start and end.
#include "common/fs/FileProgress.h"
#include "common/fs/SyncEvent.h"

#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

inline constexpr unsigned INFINITE_WAIT = UINT_MAX;

// Jobs on up to this many bytes run on the owner's thread (RunHere): a
// thread start and the switches back to the owner cost more than the work,
// most of all on a busy machine, where every switch waits for a core.
inline constexpr int64_t SmallJobBytes = 1 << 20;

class TWorkerThread {
public:
  TWorkerThread();
  virtual ~TWorkerThread();
  TWorkerThread(const TWorkerThread&) = delete;
  TWorkerThread& operator=(const TWorkerThread&) = delete;

  // Starts Execute on a new thread (workers are created suspended); once.
  void Start();
  // Instead of Start: runs Execute on the calling thread, which is the
  // owner; progress is delivered from inside as it comes. Pause and cancel
  // from other threads work as with Start. For short jobs.
  void RunHere();
  // The worker has ended (set as the last step of its work).
  bool Done() const { return FDone.load(std::memory_order_acquire); }

  // Pausing resets the gate the worker waits on before each block and
  // before it ends; resuming sets it. No effect once done or unchanged.
  bool Paused() const { return FPaused; }
  void SetPaused(bool Value);

  // Called on the owner's thread from WaitFor and Poll.
  const TFileProgressEvent& OnProgress() const { return FOnProgress; }
  virtual void SetOnProgress(TFileProgressEvent Value) { FOnProgress = std::move(Value); }

  // Delivers pending progress; returns Done.
  bool Poll();
  // Waits up to TimeoutMs (INFINITE_WAIT: no limit) for the worker to end,
  // delivering progress meanwhile; true when it is done.
  bool WaitFor(unsigned TimeoutMs = INFINITE_WAIT);

protected:
  // The work; ends by calling SetDone (workers do it in FinishThread).
  virtual void Execute() = 0;
  // Publishes a progress report for the owner; never blocks on the owner.
  void PublishProgress(TFileAction Action, int64_t Count, bool SpeedLimit);
  // Blocks while paused.
  void WaitWhilePaused() { FEvent.Wait(); }
  void SetDone();
  // Resumes and waits for the thread to leave Execute. A class that
  // overrides Execute calls it first in its destructor, so that its members
  // outlive the work.
  void JoinThread();

  TManualResetEvent FEvent{true};
  bool FPaused = false;
  TFileProgressEvent FOnProgress;

private:
  struct TProgressItem {
    TFileAction Action;
    int64_t Count;
    bool SpeedLimit;
  };
  void Deliver();

  std::thread FThread;
  std::atomic<bool> FDone{false};
  std::mutex FMutex;  // guards FPending
  std::condition_variable FCond;
  std::vector<TProgressItem> FPending;
  std::vector<TProgressItem> FDelivering;
  bool FRunningHere = false;
};
