/*
 * A flag guarded by a mutex, with waiters woken through a condition variable; a set flag lets
 * every waiter through until Reset.
 */
#include "common/fs/SyncEvent.h"

#include <chrono>

void TManualResetEvent::Set() {
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FSet = true;
  }
  FCond.notify_all();
}

void TManualResetEvent::Reset() {
  std::lock_guard<std::mutex> lock(FMutex);
  FSet = false;
}

bool TManualResetEvent::IsSet() const {
  std::lock_guard<std::mutex> lock(FMutex);
  return FSet;
}

void TManualResetEvent::Wait() {
  std::unique_lock<std::mutex> lock(FMutex);
  FCond.wait(lock, [this] { return FSet; });
}

bool TManualResetEvent::WaitFor(unsigned Milliseconds) {
  std::unique_lock<std::mutex> lock(FMutex);
  // wait_for returns the predicate, so a flag set at the moment of timeout still gives true.
  return FCond.wait_for(lock, std::chrono::milliseconds(Milliseconds), [this] { return FSet; });
}
