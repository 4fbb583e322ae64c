#pragma once
// Manual-reset event: stays signalled until reset; waiters pass while it is set.
#include <condition_variable>
#include <mutex>

class TManualResetEvent {
public:
  explicit TManualResetEvent(bool InitialState = false) : FSet(InitialState) {}
  void Set();
  void Reset();
  bool IsSet() const;
  void Wait();
  // True when the event was signalled within Milliseconds.
  bool WaitFor(unsigned Milliseconds);

private:
  mutable std::mutex FMutex;
  std::condition_variable FCond;
  bool FSet;
};
