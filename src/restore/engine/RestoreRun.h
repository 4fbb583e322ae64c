#pragma once
// One run of the restore driver (internal to the engine): the modes, the
// steps they share and the counters. Lives on the driver thread.
#include "common/fs/DestinationDirs.h"
#include "restore/copy/CopyErrors.h"
#include "restore/engine/OrderedJobs.h"
#include "restore/engine/Overwrite.h"
#include "restore/engine/PasswordLoop.h"
#include "restore/engine/RestoreEngine.h"
#include "restore/RestoreTexts.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class TCopyThread;
class TDirectoryScanner;
class TTextFilter;
class TZipRead;
class TScheduleList;
struct TZipEntryJobs;

// Which worker restores a backed-up file.
enum TWorkerKind { wkCopy, wkGunzip, wkUnzip };

// How one file ended: the worker ran (its code), the password question
// was cancelled or skipped, or the file was left alone on purpose (the
// overwrite rule kept the one there; nothing to open).
enum TEntryOutcome { eoDone, eoCancel, eoSkip, eoKept };

struct TEntryResult {
  TEntryOutcome Outcome = eoDone;
  uint32_t Code = 0;  // with eoDone: the worker's error code
  std::string Dest;   // the destination actually written
};

// Code of a file refused before any worker ran because a name stored in
// it would leave the destination ("Could not extract file").
inline constexpr uint32_t ceUnsafeName = ceExtract;
// Code of a file refused because its destination is the file (or archive)
// the run reads it from.
inline constexpr uint32_t ceDestIsSource = ceSevError | ceMsgDestIsSource;
// Whether dest names the file the run reads from: the same name in the
// same folder (however spelt). A restored file replaces a name, never the
// data behind it, so another name of that file is no harm.
bool ReplacesSource(const std::string& dest, const std::string& source);
// A .zip file that "zip files" cannot read as an archive ("Illegal zip
// signature"): neither unpacked nor copied over the file it stands for.
inline constexpr uint32_t ceDamagedZip = ceSevError | ceMsgSignature | ceOpGunzip;

class TRestoreRun {
public:
  TRestoreRun(TRestoreEngine& engine, const TRestoreOptions& options);

  // The modes; each fills Result.
  void SelectedFiles();
  void WholeDirectory();
  void Schedule();
  void ZipPage();
  void OpenSelectedFile(const std::string& name);
  void OpenZipPageEntry(int listIndex);

  TRestoreResult Result;

private:
  // Shared steps.
  bool Restoring() const { return FControl.Restoring(); }
  // A test run: files are read and checked, nothing is written.
  bool Testing() const { return FOpt.Check == ckTest; }
  void EnterRunning();
  // "Destination directory not found - create?"; with notEmptyCheck also
  // "Destination directory not empty - start restore anyway?". Without
  // askCreate a missing destination is created unasked. False: end.
  bool CheckTarget(bool notEmptyCheck, bool askCreate = true);
  // The overwrite rule on dest with the source's time (Unix seconds).
  bool MayReplace(const std::string& dest, int64_t sourceTime) const;
  // Time the restored file will carry, for the overwrite rule; 0 when the
  // rule compares no times.
  int64_t RestoredTime(const std::string& source, TWorkerKind kind) const;
  // Creates the worker of kind (suspended).
  std::unique_ptr<TCopyThread> MakeWorker(TWorkerKind kind, const std::string& source, const std::string& dest,
                                          TEncryption* key) const;
  // Runs a worker to its end with progress, pause and stop; one on a small
  // source runs on the driver thread itself.
  uint32_t RunWorker(std::unique_ptr<TCopyThread> worker, int64_t sourceSize);
  // The password loop around one attempt on name: the key asked for when
  // encrypted (Cancel and Skip end it), attempt run with krKey (the loop's
  // key), or krNoKey (none: not encrypted, or kept as backed up); a
  // decryption failure with a key asks again. The attempt returns its code.
  TEntryResult WithPassword(const std::string& name, bool encrypted, bool allowSkip,
                            const std::function<uint32_t(TKeyResult)>& attempt);
  // The password loop around one worker; sourceSize -1: not known yet.
  TEntryResult RestoreEntry(const std::string& source, const std::string& dest, TWorkerKind kind,
                            bool encrypted, bool allowSkip, int64_t sourceSize = -1);
  // One file to a directory: the destination name by kind, the overwrite
  // decision unless skipCheck, the key, the worker.
  TEntryResult RestoreToDirectory(const std::string& source, const std::string& dir, bool skipCheck);
  void AddError(const std::string& first, const std::string& message);
  // An encrypted file left unrestored at the password question (skipped,
  // cancelled, no password to be had): an error like any other.
  void PasswordRefused(const std::string& name);
  // Makes the folder dir of a destination, following only the user's own
  // links (DestinationDirs.h). Empty, or the error text for the files
  // that go there.
  std::string MakeDestinationDir(const std::string& dir, bool* created = nullptr);
  // Counts a failure: "  *** " + message in the log, first and "   " +
  // detail (empty: message) in the error list.
  void CountFailure(const std::string& first, const std::string& message, const std::string& detail = {});
  // Counts and reports a file or a directory that could not be restored
  // for message.
  void FileFailed(const std::string& source, const std::string& message);
  void DirFailed(const std::string& name, const std::string& message);
  // Counts a restored (tested) file; the counter line shows it (of total
  // when given).
  void CountRestored(const std::string& name, uint64_t total = 0);
  // Tells the query how the file name ended.
  void Outcome(TFileStatus status, const std::string& name, const std::string& message = {});
  // A verifying run compares the file written at dest with source, decoded
  // again by a worker of kind with key: 0 or the comparison's code.
  uint32_t VerifyWritten(const std::string& source, const std::string& dest, TWorkerKind kind, TEncryption* key,
                         int64_t size);
  // Counts how one file of a run that goes on after failures ended:
  // restored, kept by the overwrite rule, failed (the code's message in
  // the log, detail or that message in the error list), refused at the
  // password question. False when Cancel there ends the run.
  bool CountEntry(const TEntryResult& r, const std::string& name, const std::string& detail = {});
  // Counts and reports the outcome of one selected file or entry: a single
  // selection shows its error at once, several go to the error list. False
  // when the password question was refused: that ends the selection.
  bool CountSelected(const TEntryResult& r, const std::string& name, uint64_t selected);
  // Result of a run of total files; the final message: information
  // without errors, the error list otherwise.
  void Finish(uint64_t total, const std::string& information, const std::string& withErrors);
  // Finish with the texts of the directory modes and the summary line.
  void Summary(uint64_t total);
  // Creates dir with its missing parents and remembers the ones it made:
  // only those may be removed as empty at the end.
  bool MakeDirectories(const std::string& dir);
  // Removes the empty directories below base (rel "": base itself too)
  // that this run made.
  bool DeleteEmptyDirectories(const std::string& base, const std::string& rel);
  // A backed-up symbolic link at source restored as a link at dest
  // (mayExist: dest may be there already, the overwrite rule decides).
  void RestoreLinkEntry(const std::string& source, const std::string& dest, bool mayExist);
  // The directory step of the whole-directory mode.
  void DirectoryStep(const TDirectoryScanner& scanner, const std::string& rel);
  // Zip sources of the directory page.
  void SelectedFromZip(const std::string& archive, const std::string& inner);
  void WholeDirectoryFromZip(const std::string& archive, const std::string& inner, const TTextFilter& filter);
  TEntryResult OpenFromZip(const std::string& archive, const std::string& inner, const std::string& name,
                           const std::string& dir);
  // Opens and reads an archive; nullptr (reported as code and message) on failure.
  std::unique_ptr<TZipRead> OpenArchive(const std::string& archive, int64_t bufferSize, uint32_t& code,
                                        std::string& message, bool withPassword = false);
  // Reads the directory again with the password (asked when unknown, again
  // after a failure) so that encrypted names are restored as named.
  void ReadEncryptedNames(TZipRead& reader, const std::string& archive);
  // Extracts entry index of reader to dest with the password loop: as
  // RestoreEntry, the code of the reader (0 done).
  TEntryResult ExtractEntry(TZipRead& reader, int index, const std::string& dest, bool allowSkip,
                            std::string* sysMsg = nullptr);
  // The key last handed to the open reader.
  std::string FZipKeyPassword;
  int FZipKeyMode = -1;
  // The schedule scan with its status window; false when it ended (stopped: by the user).
  bool ScanSchedule(TScheduleList& list, bool& stopped);
  void OnProgress(int64_t count);

  TRestoreEngine& FEngine;
  TRestoreQuery& FQuery;
  TRunControl& FControl;
  TRestoreLog& FLog;
  TPasswordLoop& FPasswords;
  TRestoreOptions FOpt;
  TOverwriteRule FRule;
  std::string FTarget;  // with a trailing delimiter
  TDestinationDirs FDirs;
  int64_t FSize = 0;    // total announced by the current worker
  bool FCancelled = false;
  uint64_t FFound = 0, FRestored = 0, FErrors = 0, FUntested = 0;
  std::unordered_set<std::string> FMadeDirs;  // without a trailing delimiter
  std::unordered_set<std::string> FWritten;   // destinations of the selected files restored
  TCounterText FCounter;

  // Small files on pool threads beside the driver (RestorePool.cpp). The
  // worker of such a file runs on a pool thread; what the log and the
  // query see of it runs in its report on the driver, in the order of the
  // files.
  //
  // Whether a file may go to the pool: nothing about it can ask (not
  // encrypted), it needs no worker slot of its own (a copy or gunzip of at
  // most one block, so pause and Stop still act within a block), and the
  // run does not verify. False with the pool off.
  bool PoolTakes(TWorkerKind kind, bool encrypted, int64_t sourceSize) const;
  // Whether the run may use pool threads at all.
  bool PoolOn() const;
  // The run's pool (one for all its modes), made on first use: at most
  // window jobs ahead of their reports. Nothing with the pool off.
  void StartPool(size_t window = 32);
  // Restores source (not encrypted) to dest on a pool thread. At its turn
  // on the driver: before, the worker's progress, then after with the
  // worker's code.
  void PoolRestore(const std::string& source, const std::string& dest, TWorkerKind kind,
                   std::function<void()> before, std::function<void(uint32_t)> after);
  // Runs report at its turn, also after a Stop (at once when nothing is
  // pending).
  void PoolReport(std::function<void()> report);
  // A pooled file not yet reported goes to dest; pooled jobs register
  // their destination in FPoolDests and take it out in their report.
  bool PoolPending(const std::string& dest) const { return FPoolDests.count(dest) != 0; }
  // Waits for the pooled files and runs their reports; returns the
  // destinations of the jobs a Stop dropped (never written).
  std::vector<std::string> PoolFinish();
  // Drops what is pending without reports.
  void PoolDrop();
  // Pooled reports use the locals of the step that added them: a step left
  // by an exception drops them unreported.
  class TPoolScope {
  public:
    explicit TPoolScope(TRestoreRun& run) : FRun(run) {}
    ~TPoolScope() {
      if (std::uncaught_exceptions() > FUncaught) FRun.PoolDrop();
    }
    TPoolScope(const TPoolScope&) = delete;
    TPoolScope& operator=(const TPoolScope&) = delete;

  private:
    TRestoreRun& FRun;
    const int FUncaught = std::uncaught_exceptions();
  };
  // The options a worker of this run gets, wherever it runs.
  void SetUpWorker(TCopyThread& worker) const;
  std::unordered_set<std::string> FPoolDests;
  // Last: destroyed first, while the members its jobs use are there.
  std::unique_ptr<TOrderedJobs> FPool;

  // Small zip entries on pool threads beside the driver (RestoreZipJobs.cpp).
  // The driver reads an entry (local header and data) into memory, a pool
  // thread writes it; everything the log and the query see of the entry
  // runs in its report on the driver, in the order of the entries. An
  // entry that may ask (password not known, or wrong) is extracted on the
  // driver once the entries before it are reported.
  //
  // The entry jobs of a zip run, on the run's pool; without pool threads
  // (or in a test or verifying run) every entry is extracted at its turn
  // on the driver.
  std::unique_ptr<TZipEntryJobs> StartZipJobs();
  // Runs report at its turn: after the entries before it (at once when
  // none is pending). A false result ends the loop.
  void ZipInOrder(TZipEntryJobs& jobs, std::function<bool()> report);
  // Before the folder of dest is made: entries still pending that are
  // written where that folder goes are finished first, as they would be.
  void ZipBeforeFolder(TZipEntryJobs& jobs, const std::string& dest);
  // Extracts entry index of reader to dest: on a pool thread when it
  // qualifies, else at its turn by ExtractEntry. At its turn on the driver
  // begin runs (log line, current file), then done with the result (false
  // ends the loop).
  void ZipExtractInOrder(TZipEntryJobs& jobs, TZipRead& reader, int index, const std::string& dest,
                         bool allowSkip, std::function<void()> begin,
                         std::function<bool(const TEntryResult&, const std::string&)> done);
  // Finishes the run's pool; what a Stop dropped joins jobs.Dropped.
  void FinishZipPool(TZipEntryJobs& jobs);
  // Whether the loop goes on (no report ended it).
  bool ZipJobsGoOn(const TZipEntryJobs& jobs) const;
  // Waits for the pending entries and reports them. After a Stop the
  // entries not started are dropped, and so are the empty folders this
  // run made for them.
  void FinishZipJobs(TZipEntryJobs& jobs);
};
