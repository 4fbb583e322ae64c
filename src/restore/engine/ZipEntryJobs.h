#pragma once
// State of the small zip entries a run restores on pool threads (see
// TRestoreRun::ZipExtractInOrder). Lives on the driver thread; the gates
// are shared with the pool threads.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Whether a pooled encrypted entry passed its password check. The entries
// after it are put in place only once it did: had it failed, the password
// question comes first, and its answer may end the run.
class TZipJobGate {
public:
  void Open(bool passed) {
    {
      std::lock_guard<std::mutex> lock(FLock);
      FOver = true;
      FPassed = passed;
    }
    FChanged.notify_all();
  }
  // Waits until the entry is over.
  bool WaitPassed() {
    std::unique_lock<std::mutex> lock(FLock);
    FChanged.wait(lock, [this] { return FOver; });
    return FPassed;
  }

private:
  std::mutex FLock;
  std::condition_variable FChanged;
  bool FOver = false;
  bool FPassed = false;
};

struct TZipEntryJobs {
  // False: every entry at its turn on the driver. True: small entries go
  // to the run's pool.
  bool Pooled = false;
  // Destinations of pooled entries the run ended before (Stop, or a
  // password question cancelled): nothing was written there.
  std::vector<std::string> Dropped;
  // The gate of the last pooled encrypted entry not yet reported.
  std::shared_ptr<TZipJobGate> LastEncrypted;
  // A report ended the loop (the password question was cancelled).
  bool Ended = false;
};
