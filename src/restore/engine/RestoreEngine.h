#pragma once
// The restore driver: runs one restore (selected files, whole directory,
// files from schedule, the zip page) or opens one file, on its own thread.
// It asks and reports through TRestoreQuery and waits for the answers; Stop
// and pause are honoured between files and inside a file. The log of the
// run is saved when the run ends; a log that cannot be written is reported
// and the engine is idle again all the same.
#include "restore/engine/RestoreLog.h"
#include "restore/RestoreOptions.h"
#include "restore/RestoreQuery.h"
#include "restore/zip/ZipLoad.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TCopyThread;
class TZipRead;
class TFileTransferList;
class TPasswordLoop;

struct TRestoreResult {
  uint64_t Restored = 0;
  uint64_t Total = 0;   // found (whole directory), processed (selected files), listed (schedule)
  uint64_t Errors = 0;
  // Encrypted files a test could not check for want of a password (also
  // counted in Errors).
  uint64_t Untested = 0;
  // Failures shown at once instead of being counted in Errors (the error of
  // a single selected file); the exit status counts them all the same.
  uint64_t ShownErrors = 0;
  bool Started = false;  // the checks passed and the running state was entered
  bool Stopped = false;  // Stop ended the run early
  bool LogSaved = true;
  std::string OpenedFile;  // Open selected file: the restored file
};

// Stop, pause and the running worker, shared by the driver thread and the
// thread that presses the buttons.
class TRunControl {
public:
  bool Restoring() const { return FRestoring.load(std::memory_order_acquire); }
  void SetRestoring(bool value) { FRestoring.store(value, std::memory_order_release); }
  bool Paused() const;
  void SetPaused(bool paused);
  // Clears Restoring, resumes and cancels the running worker or reader.
  void Stop();
  // Blocks while paused and still restoring.
  void WaitWhilePaused();
  // The worker (or zip reader, which pauses its running worker inside an
  // entry) that Stop and pause reach; nullptr detaches.
  void SetWorker(TCopyThread* worker);
  void SetZipReader(TZipRead* reader);

private:
  std::atomic<bool> FRestoring{false};
  mutable std::mutex FLock;
  std::condition_variable FCond;
  bool FPaused = false;
  // FPaused for a look without the lock: the driver and the pool threads
  // look before every file.
  std::atomic<bool> FPausedSeen{false};
  TCopyThread* FWorker = nullptr;
  TZipRead* FZip = nullptr;
};

class TRestoreEngine {
public:
  explicit TRestoreEngine(TRestoreQuery& query);
  ~TRestoreEngine();  // stops a running restore and waits for it
  TRestoreEngine(const TRestoreEngine&) = delete;
  TRestoreEngine& operator=(const TRestoreEngine&) = delete;

  // The Restore button while idle: starts the run of options.Mode on the
  // driver thread. False when a run is still active. The zip-page modes
  // use the transfer list given by SetZipFileList.
  bool Start(const TRestoreOptions& options);
  // "Open selected file": restores options.Source + "/" + name (or the
  // entry of a zip source) into the private folder and opens it through
  // the query. False when a run is active.
  bool StartOpenFile(const TRestoreOptions& options, const std::string& name);
  // "Open selected file" of the zip page: extracts file entry listIndex of
  // the zip file list (SetZipFileList) from the archive above it into the
  // private folder and opens it through the query. The zip page's password
  // serves (asked when unknown); a failed decryption forgets it without a
  // second question. False when a run is active.
  bool StartOpenZipEntry(int listIndex);
  // "Preview": the list of what options (whole directory or schedule, a
  // zip source too) would restore goes to the query's ShowPreview; nothing
  // is restored. The result's Started: the list was shown; Stopped: Stop or
  // the status window's Cancel ended the scan. False when a job is active.
  bool StartPreview(const TRestoreOptions& options);
  // Loads the archives Settings names into list (the zip page's list): the
  // zip page's password and key mode become those of the load. Questions
  // and the status window go through the query; Stop and the status
  // window's Cancel end the load; pause holds it between entries. Done gets
  // the result on the driver thread once the engine is idle again (it hands
  // it to another thread; a job started from it would wait for itself).
  // False when a job is active.
  bool StartZipLoad(const TZipLoadSettings& settings, TFileTransferList& list,
                    std::function<void(const TZipLoadResult&)> done);
  // The Stop button: the run ends by itself soon after.
  void Stop() { FControl.Stop(); }
  void SetPaused(bool paused) { FControl.SetPaused(paused); }
  bool Paused() const { return FControl.Paused(); }
  bool Restoring() const { return FControl.Restoring(); }
  // A run (or open) is active on the driver thread.
  bool Busy() const { return FBusy.load(std::memory_order_acquire); }
  // Waits up to ms milliseconds for the active run to end; !Busy().
  bool WaitIdle(unsigned ms);
  // Waits for the driver thread; the result of the last run.
  TRestoreResult Wait();
  // Runs synchronously on the calling thread (command line, tests).
  TRestoreResult Run(const TRestoreOptions& options);

  // The checked entries of the zip page (loaded by the zip loader); not
  // owned, must outlive the runs that use it.
  void SetZipFileList(TFileTransferList* list) { FZipFileList = list; }
  // Archives were loaded: the zip page's password becomes the one typed
  // while loading (or none), keyMode that of encrypted names (0 without).
  void ZipArchivesLoaded(const TSecretBytes& password = TSecretBytes(), int keyMode = 0);

  // The private folder for opened files (default: temporary folder +
  // "AvRest"); emptied by ClearTempDir.
  std::string AvTempDir() const;
  void SetAvTempDir(const std::string& dir) { FAvTempDir = dir; }
  void ClearTempDir();

  // Called with each restored file before a verifying run compares it
  // (tests change the file here, as a program behind the run's back would).
  void SetBeforeVerify(std::function<void(const std::string& dest)> hook) { FBeforeVerify = std::move(hook); }

  // Threads that restore small files (of a backup directory, or entries of
  // a zip archive) beside the driver thread: -1 (the default) one per
  // core, 0 none (each file on the driver, one after the other). Tests
  // compare the two.
  void SetPoolThreads(int threads) { FPoolThreads = threads; }

  // Lines of the last run's log and error list (two lines per failure).
  std::vector<std::string> LogLines() const { return FLog.Lines(); }
  const TRestoreLog& Log() const { return FLog; }
  std::vector<std::string> ErrorList() const;
  // Where the log was saved last.
  std::string LogFileName() const;

private:
  friend class TRestoreRun;
  // Runs work on the driver thread; then, once idle, after.
  void Launch(std::function<void()> work, std::function<void()> after = {});
  void RunMode(const TRestoreOptions& options);
  void OpenFile(const TRestoreOptions& options, const std::string& name);
  void OpenZipEntry(int listIndex);
  void Preview(const TRestoreOptions& options);
  TZipLoadResult LoadZip(const TZipLoadSettings& settings, TFileTransferList& list);

  TRestoreQuery& FQuery;
  TRunControl FControl;
  TRestoreLog FLog;
  std::unique_ptr<TPasswordLoop> FPasswords;
  TFileTransferList* FZipFileList = nullptr;
  std::function<void(const std::string&)> FBeforeVerify;
  int FZipKeyMode = 0;
  int FPoolThreads = -1;
  std::string FAvTempDir;
  mutable std::mutex FLock;  // FErrorList, FResult, FLogFile
  std::vector<std::string> FErrorList;
  TRestoreResult FResult;
  std::string FLogFile;
  std::thread FThread;
  std::atomic<bool> FBusy{false};
  std::mutex FIdleLock;  // with FIdle: the end of a run
  std::condition_variable FIdle;
};
