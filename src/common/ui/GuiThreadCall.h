#pragma once
// Calls from an engine thread into the GUI thread. A blocking call waits
// until the GUI thread has run the work, or until Shutdown releases it, so
// a window can go away while an engine waits for an answer; the GUI thread
// itself never waits. Calls made on the GUI thread run at once.
#include <QObject>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

class TGuiThreadCall : public QObject {
public:
  // Lives on the thread of Parent (the GUI thread).
  explicit TGuiThreadCall(QObject* Parent);
  ~TGuiThreadCall() override;

  // Runs Work on the GUI thread and waits for it; false when it did not run
  // (shut down) and the caller's fallback answer stands.
  bool RunBlocking(const std::function<void()>& Work);
  // Releases every waiting caller and refuses later calls.
  void Shutdown();
  bool IsShutDown() const;
  bool OnGuiThread() const;

private:
  struct TPending;
  mutable std::mutex FLock;
  bool FShutdown = false;
  std::set<std::shared_ptr<TPending>> FWaiting;
};
