// Steps shared by the restore modes: destination checks, overwrite rule,
// running one worker, the password loop around it, one file to a
// directory, errors and the summary.
#include "restore/RestoreTranslate.h"
#include "common/crypto/EncFileHeader.h"
#include "common/fs/ExtFileStream.h"
#include "common/fs/FileUtils.h"
#include "common/fs/PathUtils.h"
#include "common/base/SafeFormat.h"
#include "common/base/Translate.h"
#include "common/fs/WinError.h"
#include "restore/copy/CopyErrors.h"
#include "restore/copy/DecryptThread.h"
#include "restore/copy/GUnZipThread.h"
#include "restore/copy/GzHeader.h"
#include "restore/copy/RestoreLink.h"
#include "restore/engine/RestoreRun.h"
#include "restore/RestoreTexts.h"
#include "restore/zip/UnZipThread.h"
#include "restore/zip/ZipNames.h"
#include "restore/zip/ZipProbes.h"

#include <cmath>

namespace {
// Size of a source file, following links; 0 when it cannot be read (the
// worker then reports why).
int64_t SourceSize(const std::string& name) {
  // A failing GetFileMode yields 0 rather than an error. The size then only affects progress and
  // the choice of thread in RunWorker.
  TFileMode st;
  return GetFileMode(name, st) == 0 ? st.Size : 0;
}
}  // namespace

namespace {
std::string FolderOf(const std::string& path) {
  // A bare file name has an empty folder. "." stands in for it so that SameFile compares against
  // the current directory.
  std::string dir = ExtractFileDir(path);
  return dir.empty() ? std::string(".") : dir;
}
}  // namespace

// The destination of a test run: below a file, where nothing can be made,
// should a step not know the mode.
constexpr const char* NoDestination = "/dev/null/";

bool ReplacesSource(const std::string& dest, const std::string& source) {
  // True when both paths have the same file name and SameFile reports their folders as one.
  // Restoring onto this path would overwrite the file being read.
  return ExtractFileName(dest) == ExtractFileName(source) && SameFile(FolderOf(dest), FolderOf(source));
}

// FTarget is NoDestination in a test. It stays empty when no target is given, which CheckTarget
// then rejects. Otherwise it gets a trailing delimiter, so FTarget + name forms a path.
TRestoreRun::TRestoreRun(TRestoreEngine& engine, const TRestoreOptions& options)
    : FEngine(engine),
      FQuery(engine.FQuery),
      FControl(engine.FControl),
      FLog(engine.FLog),
      FPasswords(*engine.FPasswords),
      FOpt(options),
      FRule(TOverwriteRule::FromOptions(options)),
      FTarget(options.Check == ckTest     ? std::string(NoDestination)
              : options.Target.empty() ? std::string()
                                       : WithTrailingDelimiter(options.Target)),
      FDirs(FTarget) {
  // Reads the umask once per run. The folder modes set in WholeDirectoryFromZip are masked with
  // it.
  RefreshRestoreUmask();
}

void TRestoreRun::EnterRunning() {
  Result.Started = true;
  // The counters start at zero for each run. The error list is cleared under FEngine.FLock, the
  // lock AddError also takes.
  FFound = FRestored = FErrors = FUntested = 0;
  {
    std::lock_guard<std::mutex> lock(FEngine.FLock);
    FEngine.FErrorList.clear();
  }
  // Pause is offered only once the questions before the run are answered.
  FQuery.RunningChanged(true);
}

// A test writes nothing, so every check passes. A missing destination is created, recording each
// folder made, after a question when askCreate is set. Only an existing folder is checked for
// content, and then only when notEmptyCheck is set.
bool TRestoreRun::CheckTarget(bool notEmptyCheck, bool askCreate) {
  if (Testing()) return true;
  const std::string dir = ExcludeTrailingPathDelimiter(FTarget);
  if (dir.empty()) {
    FQuery.Error(SafeFormat(TrRestore("Directory \"%s\" not found!"), {dir}));
    return false;
  }
  if (!DirectoryExists(dir)) {
    if (askCreate && !FQuery.Confirm(TrRestore("Destination directory not found - create?"), true)) return false;
    if (!MakeDirectories(dir)) {
      FQuery.Error(CopyErrorMessage(ceCreateDir));
      return false;
    }
    return true;
  }
  if (notEmptyCheck && !IsDirectoryEmpty(dir))
    return FQuery.Confirm(TrRestore("Destination directory not empty - start restore anyway?"), true);
  return true;
}

bool TRestoreRun::MakeDirectories(const std::string& dir) {
  if (Testing()) return true;
  std::vector<std::string> made;
  // Folders made before a failure are recorded too, since ok alone does not say which folders
  // exist.
  const bool ok = ForceDirectoriesRecorded(dir, made);
  for (std::string& m : made) FMadeDirs.insert(std::move(m));
  return ok;
}

bool TRestoreRun::MayReplace(const std::string& dest, int64_t sourceTime) const {
  return MayOverwrite(dest, sourceTime, FRule);
}

// Gives the time MayReplace compares. A gzip header time or an encrypted header time wins over the
// source's own write time when it is nonzero. For a failed header read, the write time of the
// source is used.
int64_t TRestoreRun::RestoredTime(const std::string& source, TWorkerKind kind) const {
  // Only "Only older" compares times; the files are read only then.
  if (FRule.Mode != omOnlyOlder) return 0;
  const int64_t own = FileTimeToUnixTime(GetFileLastWriteTime(source));
  if (kind == wkGunzip) {
    TGzFileInfo info;
    if (GetGzFileInfo(source, info) && info.UnixTime != 0) return info.UnixTime;
  } else if (kind == wkCopy && IsEncFile(source)) {
    try {
      TExtFileStream s(ExtendedPath(source), fmOpenRead | fmShareDenyNone);
      TEncFileHeader h;
      if (h.Read(s) && h.Time != 0) return h.Time;
    } catch (const Exception&) {
      // The worker reports the unreadable file.
    }
  }
  return own;
}

std::unique_ptr<TCopyThread> TRestoreRun::MakeWorker(TWorkerKind kind, const std::string& source,
                                                     const std::string& dest, TEncryption* key) const {
  // wkCopy falls to the default case. A plain or encrypted file goes through TDecryptThread, with
  // key null when there is no password.
  switch (kind) {
    case wkGunzip:
      return std::make_unique<TGUnZipThread>(source, dest, key, DefaultRestoreBufSize);
    case wkUnzip:
      return std::make_unique<TUnZipThread>(source, dest, key, DefaultRestoreBufSize);
    default:
      return std::make_unique<TDecryptThread>(source, dest, key, DefaultRestoreBufSize);
  }
}

void TRestoreRun::OnProgress(int64_t count) {
  // A negative count announces the file size. For example, -2000 sets FSize to 2000 and shows 0%.
  // A later count of 500 shows lround(500 / 2000 * 100) = 25%. A zero size always shows 0%.
  if (count < 0) {
    FSize = -count;
    FQuery.Progress(0);
    FQuery.FileBytes(0, FSize);
  } else {
    FQuery.Progress(FSize > 0 ? static_cast<int>(std::lround(static_cast<double>(count) / FSize * 100.0)) : 0);
    FQuery.FileBytes(count, FSize);
  }
}

void TRestoreRun::SetUpWorker(TCopyThread& worker) const {
  worker.SetCopyCreationTime(FOpt.CreationTime);
  // The worker always overwrites. Whether the destination may be replaced was already settled by
  // MayReplace before the worker is made.
  worker.SetOverwrite(true);
  worker.SetResetArchiveBit(FOpt.ArchiveBit);
  if (Testing()) worker.SetCheckOnly();
}

// Takes ownership: the worker ends with this call. FControl holds it only while it runs, so Stop
// and Pause can reach it and never reach a freed worker. Sources up to SmallJobBytes run on the
// calling thread. Larger ones run on their own thread and are waited for.
uint32_t TRestoreRun::RunWorker(std::unique_ptr<TCopyThread> worker, int64_t sourceSize) {
  SetUpWorker(*worker);
  worker->SetOnProgress([this](TFileAction, int64_t count, bool) { OnProgress(count); });
  FControl.SetWorker(worker.get());
  if (sourceSize <= SmallJobBytes) {
    worker->RunHere();
  } else {
    worker->Start();
    // Wakes when the worker ends, takes its progress meanwhile.
    worker->WaitFor(INFINITE_WAIT);
  }
  FControl.SetWorker(nullptr);
  return worker->ErrorCode();
}

TEntryResult TRestoreRun::WithPassword(const std::string& name, bool encrypted, bool allowSkip,
                                       const std::function<uint32_t(TKeyResult)>& attempt) {
  TEntryResult r;
  // afterFailure is false only on the first pass, so the password prompt can tell a retry from a
  // first request.
  for (bool afterFailure = false;; afterFailure = true) {
    TKeyResult key = krNoKey;
    if (encrypted) {
      key = FPasswords.Obtain(name, allowSkip, afterFailure);
      if (key == krCancel || key == krSkip) {
        r.Outcome = key == krCancel ? eoCancel : eoSkip;
        return r;
      }
    }
    r.Code = attempt(key);
    // A retry happens only when a key was used, the code is a decryption failure and the run goes
    // on. The wrong password is forgotten before asking again. Any other result, including an
    // unencrypted source, returns after one attempt.
    if (key != krKey || !IsDecryptionFailure(r.Code) || !Restoring()) return r;
    FPasswords.Forget();
  }
}

TEntryResult TRestoreRun::RestoreEntry(const std::string& source, const std::string& dest, TWorkerKind kind,
                                       bool encrypted, bool allowSkip, int64_t sourceSize) {
  // A negative sourceSize means the size is not known yet and is read from the file.
  const int64_t size = sourceSize >= 0 ? sourceSize : SourceSize(source);
  std::string written = dest;
  bool untested = false;
  TEntryResult r = WithPassword(source, encrypted, allowSkip, [&](TKeyResult key) {
    // Without a password the file is kept as it was backed up.
    written = encrypted && key == krNoKey ? dest + ".enc" : dest;
    TEncryption* crypt = key == krKey ? FPasswords.Key() : nullptr;
    // A test cannot check what it cannot decrypt: no pass, no damage.
    if (Testing() && encrypted && !crypt) {
      untested = true;
      // Code 0 together with untested set becomes eoSkip below. Callers then report it as not
      // tested, not as restored.
      return 0u;
    }
    const uint32_t code = RunWorker(MakeWorker(kind, source, written, crypt), size);
    // Verification runs only after a successful write. Its code replaces the write's code.
    return code == 0 && FOpt.Check == ckVerify ? VerifyWritten(source, written, kind, crypt, size) : code;
  });
  if (untested) r.Outcome = eoSkip;
  r.Dest = written;
  return r;
}

uint32_t TRestoreRun::VerifyWritten(const std::string& source, const std::string& dest, TWorkerKind kind,
                                    TEncryption* key, int64_t size) {
  // FBeforeVerify is called with the written path before a second worker reads it back in
  // check-only mode against the source.
  if (FEngine.FBeforeVerify) FEngine.FBeforeVerify(dest);
  std::unique_ptr<TCopyThread> worker = MakeWorker(kind, source, dest, key);
  worker->SetCheckOnly(dest);
  return RunWorker(std::move(worker), size);
}

// Picks the worker from the source's content: gzip, zip, encrypted or plain. It also picks the
// destination name, rejects unsafe or clashing names, and applies the overwrite rule unless
// skipCheck is set. Only a successful write is remembered in FWritten.
TEntryResult TRestoreRun::RestoreToDirectory(const std::string& source, const std::string& dir, bool skipCheck) {
  TEntryResult r;
  const auto failed = [&r](uint32_t code) {
    r.Code = code;
    return r;
  };
  const auto kept = [&r] {
    r.Outcome = eoKept;
    return r;
  };
  if (IsReparsePoint(source)) {
    // A link is restored as a link: what it points to is not read.
    r.Dest = WithTrailingDelimiter(dir) + ExtractFileName(source);
    // Links are compared with time 0, since their target is not read.
    if (!skipCheck && !MayReplace(r.Dest, 0)) return kept();
    if (Testing()) return r;
    if (CopyLink(source, r.Dest) != 0) return failed(ceCreateFile | ceOpCopy);
    FDirs.LinkMade(r.Dest);
    return r;
  }
  if (!FileExists(source, true)) return failed(ceFileNotFound | ceOpCopy);
  std::string name;
  bool encrypted = false;
  TWorkerKind kind = wkCopy;
  bool stored = false;  // name taken from a header: untrusted
  TGzFileInfo info;
  TZipFileKind zip = zkCopy;
  if (FOpt.UnpackGz && (IsGzFile(source) || IsGzeFile(source)) && GetGzFileInfo(source, info)) {
    // With no stored name, the source's own name less its extension is used, and it is not treated
    // as untrusted.
    name = info.Filename.empty() ? RemoveExtension(ExtractFileName(source)) : info.Filename;
    stored = !info.Filename.empty();
    encrypted = info.Encrypted;
    kind = wkGunzip;
  } else if (FOpt.UnpackZip && IsZipFile(source) && (zip = ClassifyZipFile(source, info)) != zkCopy) {
    if (zip == zkDamaged) return failed(ceDamagedZip);
    name = info.Filename;
    stored = true;
    encrypted = info.Encrypted;
    kind = wkUnzip;
  } else {
    name = ExtractFileName(source);
    // An encrypted file loses its extension. RestoreEntry adds ".enc" back when no password is
    // given.
    if (IsEncFile(source)) {
      encrypted = true;
      name = RemoveExtension(name);
    }
  }
  if (stored) {
    // A stored name may hold folders but must stay inside dir.
    bool unsafe = false;
    const std::string native = NativeEntryName(name, unsafe);
    // A stored name that is empty or ends in '/' names a folder, not a file, and is refused like
    // an unsafe one.
    if (unsafe || native.empty() || native.back() == '/')
      return failed(ceUnsafeName | (kind == wkUnzip ? ceOpUnzip : ceOpGunzip));
    name = native;
  }
  const std::string path = WithTrailingDelimiter(dir) + name;
  // Folders in the name are made through MakeDestinationDir, which records them and refuses links
  // owned by others.
  if (name.find('/') != std::string::npos && !MakeDestinationDir(ExtractFileDir(path)).empty())
    return failed(ceCreateDir | (kind == wkUnzip ? ceOpUnzip : ceOpGunzip));
  r.Dest = path;
  // Two selected files on one name: the second does not replace the first.
  if (FWritten.count(path)) return failed(ceFileExists | ceOpCopy);
  if (ReplacesSource(path, source)) return failed(ceDestIsSource | ceOpCopy);
  if (!skipCheck && !MayReplace(path, RestoredTime(source, kind))) return kept();
  // allowSkip false: the password prompt offers no skip for a single file here.
  r = RestoreEntry(source, path, kind, encrypted, false);
  if (r.Outcome == eoDone && r.Code == 0) FWritten.insert(path);
  return r;
}

// Returns an empty string on success, otherwise the message to report. A test never creates
// folders. Each folder made is added to FMadeDirs even when a later one fails.
std::string TRestoreRun::MakeDestinationDir(const std::string& dir, bool* created) {
  if (Testing()) return {};
  std::string link;
  std::vector<std::string> made;
  const TDirResult result = FDirs.Make(dir, link, created, &made);
  for (std::string& m : made) FMadeDirs.insert(std::move(m));
  switch (result) {
    case drOk: return std::string();
    case drForeignLink:
      return SafeFormat(TrRestore("Symbolic link \"%s\" not followed: it does not belong to the user running the restore"),
                        {link});
    default: {
      // LastWinError is read right after the failing Make, before any other call can change it.
      const int err = LastWinError();
      return CopyErrorMessage(ceCreateDir) + " (" + WinErrorText(err) + ")";
    }
  }
}

void TRestoreRun::CountFailure(const std::string& first, const std::string& message, const std::string& detail) {
  // The log and the counter always get message. detail, when given, replaces it only in the error
  // list.
  FLog.Error(message);
  ++FErrors;
  AddError(first, detail.empty() ? message : detail);
}

void TRestoreRun::FileFailed(const std::string& source, const std::string& message) {
  CountFailure(TrRestore("Error restoring file: ") + source, message);
  Outcome(fsFailed, source, message);
}

void TRestoreRun::DirFailed(const std::string& name, const std::string& message) {
  CountFailure(TrRestore("Error restoring directory: ") + name, message);
}

void TRestoreRun::CountRestored(const std::string& name, uint64_t total) {
  ++FRestored;
  // Example for a test: FRestored 3, FErrors 2 and FUntested 1 give 4 files tested, 1 damaged and
  // 1 untested.
  FQuery.CounterLine(Testing() ? TestSummaryText(FRestored + FErrors - FUntested, FErrors - FUntested, FUntested)
                               : FCounter(FRestored, total));
  Outcome(Testing() ? fsTested : fsRestored, name);
}

void TRestoreRun::Outcome(TFileStatus status, const std::string& name, const std::string& message) {
  TFileOutcome o;
  o.Status = status;
  o.Name = name;
  o.Message = message;
  FQuery.FileDone(o);
}

// Returns false only for eoCancel, which tells the caller to stop. A refusal is reported only
// while the run goes on, so entries cut short by Stop add no errors.
bool TRestoreRun::CountEntry(const TEntryResult& r, const std::string& name, const std::string& detail) {
  switch (r.Outcome) {
    case eoKept:
      FLog.NotOverwritten();
      Outcome(fsKept, name);
      break;
    case eoCancel:
    case eoSkip:
      if (Restoring()) PasswordRefused(name);
      break;
    case eoDone:
      if (r.Code == 0) {
        CountRestored(name);
      } else {
        CountFailure(TrRestore("Error restoring file: ") + name, CopyErrorMessage(r.Code), detail);
        Outcome(fsFailed, name, detail.empty() ? CopyErrorMessage(r.Code) : detail);
      }
      break;
  }
  return r.Outcome != eoCancel;
}

void TRestoreRun::AddError(const std::string& first, const std::string& message) {
  std::lock_guard<std::mutex> lock(FEngine.FLock);
  // Two lines per failure, whatever the name holds.
  FEngine.FErrorList.push_back(EscapeControls(first));
  FEngine.FErrorList.push_back("   " + message);
}

void TRestoreRun::PasswordRefused(const std::string& name) {
  // In a restore, a refusal is an ordinary failure. In a test, it counts in FErrors and also in
  // FUntested, so FErrors - FUntested is the number of damaged files.
  if (!Testing()) {
    FileFailed(name, TrRestore("No password: the file was not restored"));
    return;
  }
  const std::string message = TrRestore("No password: the file was not tested");
  CountFailure(TrRestore("Error restoring file: ") + name, message);
  ++FUntested;
  Outcome(fsUntested, name, message);
}

void TRestoreRun::Finish(uint64_t total, const std::string& information, const std::string& withErrors) {
  Result.Restored = FRestored;
  Result.Total = total;
  Result.Errors = FErrors;
  Result.Untested = FUntested;
  // Stopped is taken from Restoring() at the end, so a Stop pressed during the last file also
  // counts.
  Result.Stopped = !Restoring();
  // When both texts are empty, only the results are filled in and no message is shown.
  if (information.empty() && withErrors.empty()) return;
  if (FErrors == 0)
    FQuery.Information(information);
  else
    FQuery.ErrorListSummary(withErrors, FEngine.ErrorList());
}

void TRestoreRun::Summary(uint64_t total) {
  if (Testing()) {
    // Each damaged file was reported as it was found: the summary alone.
    const uint64_t damaged = FErrors - FUntested;
    Finish(total, {}, {});
    FQuery.Information(TestSummaryText(FRestored + damaged, damaged, FUntested));
    return;
  }
  // The success text is shown only without errors. Otherwise the error list is shown under the
  // second text.
  Finish(total, FilesRestoredText(FRestored, total), CopiedWithErrorsText(FRestored, FErrors));
  FLog.Summary(FRestored, total, FErrors);
}
