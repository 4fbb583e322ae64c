/*
 * Runs work on the GUI thread for callers on other threads and blocks each caller until the work
 * has run or Shutdown gives up on it. Each blocking call registers a pending record in FWaiting
 * under FLock and queues a lambda on this object's thread. Shutdown marks every registered record
 * abandoned and wakes its waiter, and a queued lambda that later finds its record abandoned skips
 * the work. On the GUI thread the work runs directly, without queueing.
 */
#include "common/ui/GuiThreadCall.h"

#include <QThread>

struct TGuiThreadCall::TPending {
  std::mutex Lock;
  std::condition_variable Cond;
  bool Done = false;
  bool Abandoned = false;
};

TGuiThreadCall::TGuiThreadCall(QObject* Parent) : QObject(Parent) {}

TGuiThreadCall::~TGuiThreadCall() { Shutdown(); }

bool TGuiThreadCall::OnGuiThread() const { return QThread::currentThread() == thread(); }

bool TGuiThreadCall::IsShutDown() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FShutdown;
}

void TGuiThreadCall::Shutdown() {
  std::lock_guard<std::mutex> lock(FLock);
  FShutdown = true;
  for (const auto& p : FWaiting) {
    std::lock_guard<std::mutex> plock(p->Lock);
    p->Abandoned = true;
    p->Cond.notify_all();
  }
  FWaiting.clear();
}

bool TGuiThreadCall::RunBlocking(const std::function<void()>& Work) {
  if (OnGuiThread()) {
    if (IsShutDown()) return false;
    Work();
    return true;
  }
  // Shared ownership, because the queued lambda can still run after the waiter has returned and
  // erased its entry.
  auto pending = std::make_shared<TPending>();
  {
    std::lock_guard<std::mutex> lock(FLock);
    if (FShutdown) return false;
    FWaiting.insert(pending);
  }
  // An abandoned call does not run; one that runs keeps its own copy.
  QMetaObject::invokeMethod(
      this,
      [pending, Work] {
        {
          std::lock_guard<std::mutex> plock(pending->Lock);
          if (pending->Abandoned) return;
        }
        Work();
        std::lock_guard<std::mutex> plock(pending->Lock);
        pending->Done = true;
        pending->Cond.notify_all();
      },
      Qt::QueuedConnection);
  bool done;
  {
    std::unique_lock<std::mutex> plock(pending->Lock);
    // The predicate covers a notify sent before the wait starts and spurious wake-ups. Done wins
    // over Abandoned when both are set.
    pending->Cond.wait(plock, [&] { return pending->Done || pending->Abandoned; });
    done = pending->Done;
  }
  std::lock_guard<std::mutex> lock(FLock);
  FWaiting.erase(pending);
  return done;
}
