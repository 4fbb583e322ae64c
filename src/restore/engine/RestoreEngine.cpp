/*
 * Runs each restore job on one driver thread while another thread stops or pauses it through
 * TRunControl. Launch joins any earlier thread, marks the engine busy, runs the work, then clears
 * the busy flag under FIdleLock before the optional after callback. That order lets WaitIdle
 * return before the callback runs. Each job clears FResult under FLock, sets the restoring flag,
 * does its work, clears restoring and pause, and then stores its result under FLock, where Wait
 * and the accessors read it. TRunControl guards the pause flag with its own lock, mirrors it in an
 * atomic for a check without the lock, and passes pause and cancel on to the attached copy worker
 * or zip reader.
 */
#include "restore/engine/RestoreEngine.h"
#include "restore/engine/RestoreLog.h"

#include "common/fs/FileUtils.h"
#include "common/fs/PathUtils.h"
#include "restore/copy/CopyThread.h"
#include "restore/engine/PasswordLoop.h"
#include "restore/engine/PreviewJob.h"
#include "restore/engine/RestoreRun.h"
#include "restore/engine/ZipLoadJob.h"
#include "restore/zip/ZipRead.h"

#include <chrono>

bool TRunControl::Paused() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FPaused;
}

void TRunControl::SetPaused(bool paused) {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FPaused = paused;
    // Written inside the lock together with FPaused, so the atomic and the guarded flag change as
    // one; WaitWhilePaused reads only the atomic before it decides to lock.
    FPausedSeen.store(paused, std::memory_order_release);
    if (FWorker) FWorker->SetPaused(paused);
    if (FZip) FZip->SetPaused(paused);
  }
  // Notified after the lock is released; waiters in WaitWhilePaused recheck their predicate under
  // the lock, so a resume wakes them.
  FCond.notify_all();
}

void TRunControl::Stop() {
  {
    std::lock_guard<std::mutex> lock(FLock);
    // Clearing the flag makes the WaitWhilePaused predicate (!FPaused || !Restoring()) true, so a
    // thread waiting there returns as well.
    FRestoring.store(false, std::memory_order_release);
    // A paused worker would wait for "Continue" before it sees the cancel.
    FPaused = false;
    FPausedSeen.store(false, std::memory_order_release);
    if (FWorker) {
      FWorker->SetPaused(false);
      FWorker->CancelThread();
    }
    if (FZip) {
      FZip->Cancel();
      FZip->SetPaused(false);
    }
  }
  FCond.notify_all();
}

void TRunControl::WaitWhilePaused() {
  // The fast path skips the lock when no pause is set, because the driver and the pool threads
  // call this before every file.
  if (!FPausedSeen.load(std::memory_order_acquire)) return;
  std::unique_lock<std::mutex> lock(FLock);
  // Returns on resume or once Stop clears Restoring; a spurious wakeup rechecks the predicate and
  // waits again.
  FCond.wait(lock, [this] { return !FPaused || !Restoring(); });
}

void TRunControl::SetWorker(TCopyThread* worker) {
  std::lock_guard<std::mutex> lock(FLock);
  FWorker = worker;
  if (!FWorker) return;
  // A worker attached during a pause or after Stop gets that state at once, because SetPaused and
  // Stop only reached the worker that was attached then.
  if (FPaused) FWorker->SetPaused(true);
  if (!Restoring()) FWorker->CancelThread();
}

void TRunControl::SetZipReader(TZipRead* reader) {
  std::lock_guard<std::mutex> lock(FLock);
  FZip = reader;
  if (!FZip) return;
  // Unlike the worker, the reader is always told the current pause state, including false.
  FZip->SetPaused(FPaused);
  if (!Restoring()) FZip->Cancel();
}

TRestoreEngine::TRestoreEngine(TRestoreQuery& query)
    : FQuery(query), FPasswords(std::make_unique<TPasswordLoop>(query)) {}

TRestoreEngine::~TRestoreEngine() {
  // Stop resumes a paused run and cancels its worker, so the join cannot stay blocked on a pause.
  Stop();
  if (FThread.joinable()) FThread.join();
}

void TRestoreEngine::Launch(std::function<void()> work, std::function<void()> after) {
  // The earlier job has already cleared FBusy but may still be running its after callback; joining
  // here replaces FThread only once that thread has ended.
  if (FThread.joinable()) FThread.join();
  // Set before the thread exists, so a second Start from the same caller is refused at once.
  FBusy.store(true, std::memory_order_release);
  FThread = std::thread([this, work = std::move(work), after = std::move(after)] {
    work();
    {
      // Cleared under FIdleLock so a WaitIdle between its predicate check and its wait cannot miss
      // the notify.
      std::lock_guard<std::mutex> lock(FIdleLock);
      FBusy.store(false, std::memory_order_release);
    }
    FIdle.notify_all();
    // Runs on the driver thread after the engine is idle; another thread's Start can already
    // succeed here, and its Launch joins this thread first.
    if (after) after();
  });
}

bool TRestoreEngine::WaitIdle(unsigned ms) {
  std::unique_lock<std::mutex> lock(FIdleLock);
  return FIdle.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !Busy(); });
}

bool TRestoreEngine::Start(const TRestoreOptions& options) {
  if (Busy()) return false;
  Launch([this, options] { RunMode(options); });
  return true;
}

bool TRestoreEngine::StartOpenFile(const TRestoreOptions& options, const std::string& name) {
  if (Busy()) return false;
  Launch([this, options, name] { OpenFile(options, name); });
  return true;
}

bool TRestoreEngine::StartOpenZipEntry(int listIndex) {
  if (Busy()) return false;
  Launch([this, listIndex] { OpenZipEntry(listIndex); });
  return true;
}

bool TRestoreEngine::StartPreview(const TRestoreOptions& options) {
  if (Busy()) return false;
  Launch([this, options] { Preview(options); });
  return true;
}

bool TRestoreEngine::StartZipLoad(const TZipLoadSettings& settings, TFileTransferList& list,
                                  std::function<void(const TZipLoadResult&)> done) {
  if (Busy()) return false;
  // Shared between the two lambdas: work fills it and after reads it. list is captured by
  // reference, so it must outlive the job.
  auto result = std::make_shared<TZipLoadResult>();
  Launch([this, settings, &list, result] { *result = LoadZip(settings, list); },
         [done = std::move(done), result] {
           if (done) done(*result);
         });
  return true;
}

TRestoreResult TRestoreEngine::Wait() {
  // Joining waits for the after callback too, not only the work.
  if (FThread.joinable()) FThread.join();
  std::lock_guard<std::mutex> lock(FLock);
  return FResult;
}

TRestoreResult TRestoreEngine::Run(const TRestoreOptions& options) {
  // Returns an empty result when a job is still active.
  if (!Start(options)) return {};
  return Wait();
}

void TRestoreEngine::RunMode(const TRestoreOptions& options) {
  {
    // Cleared under the lock because ErrorList and Wait read these from other threads.
    std::lock_guard<std::mutex> lock(FLock);
    FErrorList.clear();
    FResult = {};
  }
  FLog.Begin(NowDateTime());
  FControl.SetRestoring(true);
  TRestoreRun run(*this, options);
  switch (options.Mode) {
    case rmSelectedFiles:
      run.SelectedFiles();
      break;
    case rmWholeDirectory:
      run.WholeDirectory();
      break;
    case rmSchedule:
      run.Schedule();
      break;
    case rmZipSingle:
    case rmZipPerDirectory:
      run.ZipPage();
      break;
  }
  TRestoreResult result = run.Result;
  // The password of a directory-page run ends with it; the zip page keeps
  // its password until archives are loaded again.
  if (options.Mode != rmZipSingle && options.Mode != rmZipPerDirectory) FPasswords->Forget();

  // FLogFile takes this name even when a test run skips the save.
  const std::string logName = options.LogName.empty() ? RestoreLogFileName() : options.LogName;
  // A test writes nothing, its log neither.
  if (options.Check != ckTest) {
    try {
      FLog.Save(logName);
    } catch (const Exception& e) {
      // A failed save is reported and marked in the result; the run still ends normally below.
      result.LogSaved = false;
      FQuery.Error(e.what());
    }
  }
  FControl.SetRestoring(false);
  // Pause is cleared as well, so a pause left over from this run does not hold the next one.
  FControl.SetPaused(false);
  FQuery.CurrentFile("");
  FQuery.Progress(0);
  FQuery.RunningChanged(false);
  std::lock_guard<std::mutex> lock(FLock);
  // Published only at the end, under the lock; Wait reads it after the join.
  FResult = result;
  FLogFile = logName;
}

void TRestoreEngine::OpenFile(const TRestoreOptions& options, const std::string& name) {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FResult = {};
  }
  FControl.SetRestoring(true);
  TRestoreRun run(*this, options);
  run.OpenSelectedFile(name);
  // Each open forgets its password, whatever its outcome.
  FPasswords->Forget();
  FControl.SetRestoring(false);
  FControl.SetPaused(false);
  std::lock_guard<std::mutex> lock(FLock);
  FResult = run.Result;
}

void TRestoreEngine::OpenZipEntry(int listIndex) {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FResult = {};
  }
  FControl.SetRestoring(true);
  TRestoreRun run(*this, TRestoreOptions());
  // The zip page keeps its password (the run forgets it only on failure).
  run.OpenZipPageEntry(listIndex);
  FControl.SetRestoring(false);
  FControl.SetPaused(false);
  std::lock_guard<std::mutex> lock(FLock);
  FResult = run.Result;
}

void TRestoreEngine::Preview(const TRestoreOptions& options) {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FResult = {};
  }
  FControl.SetRestoring(true);
  // This stop check only reads Restoring; unlike LoadZip's, it does not wait on a pause.
  const TPreviewOutcome outcome = RunPreview(options, FQuery, [this] { return !FControl.Restoring(); });
  FControl.SetRestoring(false);
  FControl.SetPaused(false);
  std::lock_guard<std::mutex> lock(FLock);
  FResult.Started = outcome.Shown;
  FResult.Stopped = outcome.Stopped;
}

TZipLoadResult TRestoreEngine::LoadZip(const TZipLoadSettings& settings, TFileTransferList& list) {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FResult = {};
  }
  FControl.SetRestoring(true);
  TSecretBytes password;
  const TZipLoadResult r = RunZipLoad(settings, list, FQuery, [this] {
    FControl.WaitWhilePaused();
    return !FControl.Restoring();
  }, password);
  // The load's password and key mode replace the zip page's whatever the load's status, even after
  // Stop.
  FPasswords->SetPassword(password);
  FZipKeyMode = r.KeyMode;
  FControl.SetRestoring(false);
  FControl.SetPaused(false);
  std::lock_guard<std::mutex> lock(FLock);
  FResult.Started = r.Status == zlLoaded;
  FResult.Stopped = r.Status == zlStopped;
  return r;
}

void TRestoreEngine::ZipArchivesLoaded(const TSecretBytes& password, int keyMode) {
  // Ignored while a job runs, so that job keeps the password and key mode it started with.
  if (Busy()) return;
  FPasswords->SetPassword(password);
  FZipKeyMode = keyMode;
}

std::string TRestoreEngine::AvTempDir() const {
  if (!FAvTempDir.empty()) return FAvTempDir;
  const std::string tmp = GetTempDirectory();
  // Empty when no temporary folder is known; otherwise the name is appended to the folder exactly
  // as returned.
  return tmp.empty() ? std::string() : tmp + "AvRest";
}

void TRestoreEngine::ClearTempDir() {
  const std::string dir = AvTempDir();
  if (!dir.empty() && DirectoryExists(dir, false)) DeleteDirectoryTree(dir, false);
}

std::vector<std::string> TRestoreEngine::ErrorList() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FErrorList;
}

std::string TRestoreEngine::LogFileName() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FLogFile;
}
