// Small files restored on pool threads beside the driver. Two files are
// read and written at once (the kernel's work per file is most of the
// time and scales with the cores), while the log, the counters and the
// query see each file at its report, in the order of the files, as if it
// had been restored on the driver.
#include "restore/copy/CopyThread.h"
#include "restore/engine/RestoreRun.h"

#include <memory>
#include <vector>

namespace {
// What a pooled worker leaves for its report.
struct TPooledFile {
  uint32_t Code = 0;
  std::vector<int64_t> Progress;  // the counts it reported, in order
};
}  // namespace

bool TRestoreRun::PoolTakes(TWorkerKind kind, bool encrypted, int64_t sourceSize) const {
  return PoolOn() && !encrypted && (kind == wkCopy || kind == wkGunzip) &&
         sourceSize <= static_cast<int64_t>(DefaultRestoreBufSize) && FOpt.Check != ckVerify;
}

bool TRestoreRun::PoolOn() const { return FEngine.FPoolThreads != 0; }

void TRestoreRun::StartPool(size_t window) {
  if (FPool || !PoolOn()) return;
  // Stop drops the jobs not started; a pause holds them.
  const unsigned threads = FEngine.FPoolThreads < 0 ? 0u : static_cast<unsigned>(FEngine.FPoolThreads);
  FPool = std::make_unique<TOrderedJobs>(
      [this] {
        FControl.WaitWhilePaused();
        return Restoring();
      },
      threads, window);
}

void TRestoreRun::PoolRestore(const std::string& source, const std::string& dest, TWorkerKind kind,
                              std::function<void()> before, std::function<void(uint32_t)> after) {
  StartPool();
  auto file = std::make_shared<TPooledFile>();
  FPoolDests.insert(dest);
  FPool->Add(
      [this, file, source, dest, kind] {
        const std::unique_ptr<TCopyThread> worker = MakeWorker(kind, source, dest, nullptr);
        SetUpWorker(*worker);
        TCopyThread* w = worker.get();
        // The query is the driver's: the counts wait for the report. Pause
        // and Stop reach the worker here, after each block, as they reach
        // the driver's worker through the run control.
        worker->SetOnProgress([this, file, w](TFileAction, int64_t count, bool) {
          file->Progress.push_back(count);
          FControl.WaitWhilePaused();
          if (!Restoring()) w->CancelThread();
        });
        worker->RunHere();
        file->Code = worker->ErrorCode();
      },
      [this, file, dest, before = std::move(before), after = std::move(after)] {
        FPoolDests.erase(dest);
        before();
        for (const int64_t count : file->Progress) OnProgress(count);
        after(file->Code);
      });
}

void TRestoreRun::PoolReport(std::function<void()> report) {
  if (FPool && FPool->Pending() != 0)
    FPool->Add(nullptr, std::move(report));
  else
    report();
}

std::vector<std::string> TRestoreRun::PoolFinish() {
  if (FPool) FPool->Finish();
  // What is left was dropped: never written, never reported.
  std::vector<std::string> dropped(FPoolDests.begin(), FPoolDests.end());
  FPoolDests.clear();
  return dropped;
}

void TRestoreRun::PoolDrop() {
  FPool.reset();
  FPoolDests.clear();
}
