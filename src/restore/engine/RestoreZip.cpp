// Restoring zip entries: the checked entries of the zip page, and zip
// sources of the directory page (selected files, whole directory, open).
#include "restore/RestoreTranslate.h"
#include "common/fs/FileUtils.h"
#include "common/fs/PathUtils.h"
#include "common/base/SafeFormat.h"
#include "common/base/StrUtils.h"
#include "common/TextFilter.h"
#include "common/base/Translate.h"
#include "restore/copy/CopyErrors.h"
#include "restore/zip/AvFileList.h"
#include "restore/copy/CopyThread.h"
#include "restore/engine/RestoreRun.h"
#include "restore/engine/ZipEntryJobs.h"
#include "restore/RestoreTexts.h"
#include "restore/zip/ZipNames.h"
#include "restore/zip/ZipProbes.h"
#include "restore/zip/ZipRead.h"
#include "restore/zip/ZipRestorePlan.h"


namespace {
// A name that would leave the destination.
constexpr uint32_t ceZipUnsafeName = ceUnsafeName | ceOpZip;
// An entry path missing from the archive: "File not found".
constexpr uint32_t ceZipNoEntry = ceMsgNotFound;
// An earlier entry was restored to the same name: "File already exists".
constexpr uint32_t ceZipCollision = ceFileExists | ceOpZip;
// The reader failed without a code of its own.
constexpr uint32_t ceZipExtract = ceExtract | ceOpZip;
// Used when an item's destination is the archive itself.
constexpr uint32_t ceZipDestIsSource = ceDestIsSource | ceOpZip;

bool HasEncryptedNames(const TZipRead& reader) {
  // One entry with the flag is enough to need a password for the directory.
  for (int i = 0; i < reader.Count(); ++i)
    if (reader.Header(i)->GpFlag & gpEncryptedName) return true;
  return false;
}

// Whether any entry lies in the folder inner of the archive (or is it).
bool FolderInArchive(const TZipRead& reader, const std::string& inner) {
  // An empty inner is the archive's root, which always exists.
  if (inner.empty()) return true;
  for (int i = 0; i < reader.Count(); ++i) {
    const std::string name = reader.Filename(i);
    // Example: for inner "docs", a stored folder entry "docs/" matches once the trailing
    // delimiters are removed from both. "docs/a.txt" matches through InZipFolder.
    if (InZipFolder(name, inner) || ExcludeTrailingPathDelimiter(name) == ExcludeTrailingPathDelimiter(inner))
      return true;
  }
  return false;
}

std::string EntryPath(const std::string& inner, const std::string& name) {
  // Example: an empty inner leaves "a.txt" as it is. For inner "docs" the result is "docs", a
  // delimiter and then "a.txt".
  return inner.empty() ? name : WithTrailingDelimiter(inner) + name;
}
}  // namespace

std::unique_ptr<TZipRead> TRestoreRun::OpenArchive(const std::string& archive, int64_t bufferSize,
                                                   uint32_t& code, std::string& message, bool withPassword) {
  code = 0;
  // The cached key is reset for every new reader. ExtractEntry then calls InitEncryption again
  // instead of trusting a key set on an earlier reader.
  FZipKeyPassword.clear();
  FZipKeyMode = -1;
  try {
    // The zip page reads archives with encrypted names with its password.
    auto reader = withPassword ? std::make_unique<TZipRead>(archive, FPasswords.Password().Bytes(),
                                                            FEngine.FZipKeyMode, static_cast<int>(bufferSize))
                               : std::make_unique<TZipRead>(archive, "", 0, static_cast<int>(bufferSize));
    reader->SetOnProgress([this](TFileAction, int64_t count, bool) { OnProgress(count); });
    reader->ReadDirectory();
    // Outside the zip page, encrypted names are read after a password is asked for. Failures other
    // than a wrong password leave through the catches below.
    if (!withPassword && HasEncryptedNames(*reader)) ReadEncryptedNames(*reader, archive);
    return reader;
  } catch (const EZipError& e) {
    // Returns null with code set, and with message taken from the system text or else from the
    // code.
    code = e.ZipError;
    message = e.SysErrorMsg.empty() ? CopyErrorMessage(code) : e.SysErrorMsg;
  } catch (const Exception& e) {
    code = ceOpenFile | ceOpZip;
    message = e.what();
  }
  return nullptr;
}

void TRestoreRun::ReadEncryptedNames(TZipRead& reader, const std::string& archive) {
  int keyMode = 0;
  // A negative key mode from IsZipEncrypted is treated as 0.
  IsZipEncrypted(archive, keyMode);
  if (keyMode < 0) keyMode = 0;
  for (bool afterFailure = false;; afterFailure = true) {
    // Refused: the names stay as stored.
    if (FPasswords.Obtain(archive, false, afterFailure) != krKey) return;
    reader.InitEncryption(FPasswords.Password().Bytes(), keyMode);
    try {
      reader.ReadDirectory();
      // The password and mode that decoded the names are cached. ExtractEntry then skips
      // InitEncryption when an entry uses the same ones.
      FZipKeyPassword = FPasswords.Password().Bytes();
      FZipKeyMode = keyMode;
      return;
    } catch (const EZipError& e) {
      // Only a wrong password is retried. Other zip errors go on to OpenArchive's catch.
      if (!IsDecryptionFailure(e.ZipError)) throw;
      FPasswords.Forget();
    }
  }
}

// Extracts or tests one entry under the password loop of WithPassword. The reader's encryption is
// set up again only when the password or mode differs from the cached one. While the entry runs,
// FControl can reach the reader.
TEntryResult TRestoreRun::ExtractEntry(TZipRead& reader, int index, const std::string& dest, bool allowSkip,
                                       std::string* sysMsg) {
  const TPkHeader* header = reader.Header(index);
  const bool encrypted = reader.IsEncrypted(index);
  bool untested = false;
  TEntryResult r = WithPassword(reader.Filename(index), encrypted, allowSkip, [&](TKeyResult key) {
    // A test cannot check what it cannot decrypt: no pass, no damage.
    if (Testing() && encrypted && key != krKey) {
      untested = true;
      return 0u;
    }
    if (encrypted && key == krNoKey) {
      // An encrypted entry with no password is read with encryption reset to none, and only when a
      // key was set before.
      if (!FZipKeyPassword.empty() || FZipKeyMode != 0) reader.InitEncryption("", 0);
      FZipKeyPassword.clear();
      FZipKeyMode = 0;
    } else if (key == krKey) {
      const int mode = header ? header->EncMode : 0;
      if (FZipKeyPassword != FPasswords.Password().Bytes() || FZipKeyMode != mode) {
        reader.InitEncryption(FPasswords.Password().Bytes(), mode);
        // The old password is wiped before it is replaced in the cache.
        WipeString(FZipKeyPassword);
        FZipKeyPassword = FPasswords.Password().Bytes();
        FZipKeyMode = mode;
      }
    }
    uint32_t code = 0;
    FControl.SetZipReader(&reader);
    try {
      if (Testing()) {
        reader.TestEntry(index);
      } else {
        reader.ExtractToFile(index, dest, FOpt.ArchiveBit);
        // A link's text was checked on the way; its target is not read.
        if (FOpt.Check == ckVerify && !(header && header->IsLink())) {
          if (FEngine.FBeforeVerify) FEngine.FBeforeVerify(dest);
          reader.CompareToFile(index, dest);
        }
      }
    } catch (const EZipError& e) {
      // A zip error without a code of its own still fails with ceZipExtract, so it is never taken
      // as success.
      code = e.ZipError ? e.ZipError : ceZipExtract;
      if (sysMsg) *sysMsg = e.SysErrorMsg;
    } catch (const Exception& e) {
      code = ceZipExtract;
      if (sysMsg) *sysMsg = e.what();
    }
    FControl.SetZipReader(nullptr);
    // Only a link actually written is handed to FDirs.
    if (code == 0 && header && header->IsLink() && !Testing()) FDirs.LinkMade(dest);
    return code;
  });
  if (untested) r.Outcome = eoSkip;
  r.Dest = dest;
  return r;
}

void TRestoreRun::SelectedFromZip(const std::string& archive, const std::string& inner) {
  // Each selected name is handled once and in order. items is built to match SelectedNames index
  // for index and is read only when the archive opened.
  const uint64_t selected = FOpt.SelectedNames.size();
  uint64_t processed = 0;
  FLog.ZipArchive(archive);
  uint32_t openCode;
  std::string openMessage;
  std::unique_ptr<TZipRead> reader = OpenArchive(archive, DefaultRestoreBufSize, openCode, openMessage);
  std::vector<TZipSourceItem> items;
  // Without a reader, items stays empty, and each selected name then fails with the open error.
  if (reader) items = PlanZipSourceSelection(*reader, inner, FOpt.SelectedNames, FTarget);
  for (size_t i = 0; i < FOpt.SelectedNames.size(); ++i) {
    if (!Restoring()) break;
    FControl.WaitWhilePaused();
    if (!Restoring()) break;
    const std::string entry = reader ? items[i].EntryPath : EntryPath(inner, FOpt.SelectedNames[i]);
    ++processed;
    FQuery.CurrentFile(entry);
    FLog.ZipEntry(entry, FTarget);
    TEntryResult r;
    if (!reader) {
      r.Code = openCode;
    } else if (items[i].Index < 0) {
      r.Code = ceZipNoEntry;
    } else if (items[i].Unsafe) {
      r.Code = ceZipUnsafeName;
    } else if (items[i].Collision) {
      r.Code = ceZipCollision;
    } else if (ReplacesSource(items[i].Dest, archive)) {
      r.Code = ceZipDestIsSource;
    } else if (const std::string refused = MakeDestinationDir(ExtractFileDir(items[i].Dest)); !refused.empty()) {
      // A refused folder is reported directly and goes past CountSelected, so even a single file
      // gets no dialog here.
      FileFailed(entry, refused);
      continue;
    } else if (!MayReplace(items[i].Dest, DosTimeToUnixTime(reader->Header(items[i].Index)->TimeStamp))) {
      r.Outcome = eoKept;
    } else {
      r = ExtractEntry(*reader, items[i].Index, items[i].Dest, false);
    }
    if (!Restoring() || !CountSelected(r, entry, selected)) break;
  }
  Summary(processed);
}

void TRestoreRun::WholeDirectoryFromZip(const std::string& archive, const std::string& inner,
                                        const TTextFilter& filter) {
  FLog.ZipArchive(archive);
  uint32_t code;
  std::string message;
  std::unique_ptr<TZipRead> reader = OpenArchive(archive, DefaultRestoreBufSize, code, message);
  if (!reader) {
    CountFailure(TrRestore("Error restoring file: ") + archive, CopyErrorMessage(code), message);
    return;
  }
  // The plan is made before the folder check, but it is used only when inner exists in the
  // archive.
  const TZipSourcePlan plan = PlanZipSourceDirectory(*reader, inner, filter, FTarget);
  if (!FolderInArchive(*reader, inner)) {
    DirFailed(archive + ":" + inner, SafeFormat(TrRestore("Directory \"%s\" not found!"), {inner}));
    return;
  }
  // Declared after the reader: the pool's jobs read through it, so a step
  // left by an exception drops them before the reader goes.
  const std::unique_ptr<TZipEntryJobs> jobs = StartZipJobs();
  const TPoolScope poolScope(*this);
  for (const TZipSourceItem& item : plan.Files) {
    // ZipJobsGoOn lets a job that was cancelled end the loop.
    if (!Restoring() || !ZipJobsGoOn(*jobs)) break;
    FControl.WaitWhilePaused();
    if (!Restoring()) break;
    const std::string name = archive + ":" + item.EntryPath;
    // What the log sees first of every entry, at its turn.
    const auto found = [this, entry = item.EntryPath] {
      ++FFound;
      FLog.ZipEntry(entry, FTarget);
    };
    TEntryResult r;
    std::string refused;
    // ZipBeforeFolder is called before the folder of item.Dest is made.
    ZipBeforeFolder(*jobs, item.Dest);
    if (item.Unsafe) {
      r.Code = ceZipUnsafeName;
    } else if (item.Collision) {
      r.Code = ceZipCollision;
    } else if (ReplacesSource(item.Dest, archive)) {
      r.Code = ceZipDestIsSource;
    } else if (!(refused = MakeDestinationDir(ExtractFileDir(item.Dest))).empty()) {
      // The failure is reported at this entry's turn among the jobs, so the log keeps archive
      // order.
      ZipInOrder(*jobs, [this, found, name, refused] {
        found();
        FileFailed(name, refused);
        return true;
      });
      continue;
    } else if (!MayReplace(item.Dest, DosTimeToUnixTime(reader->Header(item.Index)->TimeStamp))) {
      r.Outcome = eoKept;
    } else {
      ZipExtractInOrder(
          *jobs, *reader, item.Index, item.Dest, true,
          [this, found, dest = item.Dest] {
            found();
            FQuery.CurrentFile(dest);
          },
          [this, name](const TEntryResult& result, const std::string&) { return CountEntry(result, name); });
      continue;
    }
    ZipInOrder(*jobs, [this, found, r, name] {
      found();
      return CountEntry(r, name);
    });
  }
  // All pending jobs end here, while reader is still alive.
  FinishZipJobs(*jobs);
  // A test leaves no folders, and a stopped run makes none.
  if (!Restoring() || Testing()) return;
  // Directory entries: created with their stored time and attributes.
  for (const TZipSourceItem& item : plan.Dirs) {
    if (!Restoring()) break;
    const TPkHeader* h = reader->Header(item.Index);
    uint32_t msgNo = 0;
    const std::string dest = ExcludeTrailingPathDelimiter(item.Dest);
    bool created = false;
    if (item.Unsafe || !h)
      msgNo = ceMsgExtract;
    else if (!MakeDestinationDir(dest, &created).empty())
      msgNo = ceMsgCreateDir;
    else if (SetFileDosTime(dest, h->TimeStamp, true) != 0)
      msgNo = ceMsgTimestamp;
    else if (h->Attr != 0 && FileSetAttr(dest, h->Attr | faDirectory, true) != 0)
      msgNo = ceMsgAttributes;
    // A folder made here takes the entry's mode as unzip does: less the
    // umask, without set-id bits.
    else if (created && h->UnixMode() && SetFileMode(dest, h->UnixMode() & 01777 & ~RestoreUmask()) != 0)
      msgNo = ceMsgAttributes;
    if (msgNo) DirFailed(archive + ":" + item.EntryPath, CopyErrorMessage(msgNo));
  }
}

TEntryResult TRestoreRun::OpenFromZip(const std::string& archive, const std::string& inner, const std::string& name,
                                      const std::string& dir) {
  TEntryResult r;
  std::string message;
  std::unique_ptr<TZipRead> reader = OpenArchive(archive, DefaultRestoreBufSize, r.Code, message);
  // When the archive does not open, r carries the open code.
  if (!reader) return r;
  int index;
  if (name.empty()) {
    // The archive itself: only a one-entry archive is opened.
    if (reader->Count() != 1) {
      // A multi-entry archive shows only its entry count. eoKept makes the caller return without
      // an error.
      FQuery.Information(archive + ": " + FileCountText(static_cast<uint64_t>(reader->Count())));
      r.Outcome = eoKept;
      return r;
    }
    index = 0;
  } else {
    index = reader->IndexOf(EntryPath(inner, name));
    if (index < 0) {
      r.Code = ceZipNoEntry;
      return r;
    }
  }
  // Only the entry's file name is used, so the entry lands directly in dir whatever its folders.
  return ExtractEntry(*reader, index, WithTrailingDelimiter(dir) + ExtractFileName(reader->Filename(index)), false);
}

// Follows the steps of PlanZipRestore over the zip page's list. It opens each archive in turn,
// makes folders, and hands extractions to the job pool. Counting is done in order through
// CountEntry.
void TRestoreRun::ZipPage() {
  TFileTransferList* list = FEngine.FZipFileList;
  if (!list) {
    FQuery.Error(TrRestore("No files selected!"));
    return;
  }
  // The zip page creates a missing destination without asking.
  if (!CheckTarget(false, false)) return;
  EnterRunning();
  std::unique_ptr<TZipRead> reader;
  // Declared after the reader: the pool's jobs read through it, so a step
  // left by an exception drops them before the reader goes.
  const std::unique_ptr<TZipEntryJobs> jobs = StartZipJobs();
  const TPoolScope poolScope(*this);
  // Archives were loaded with their empty directories shown.
  for (const TZipRestoreStep& step : PlanZipRestore(*list, FTarget, true)) {
    if (!Restoring() || !ZipJobsGoOn(*jobs)) break;
    FControl.WaitWhilePaused();
    if (!Restoring()) break;
    if (step.Kind == zsOpenArchive) {
      // The entries pending still read from the reader that goes.
      FinishZipJobs(*jobs);
      if (!ZipJobsGoOn(*jobs)) break;
      reader.reset();
      FLog.ZipArchive(step.Path);
      uint32_t code;
      std::string message;
      // The zip page's own buffer size and password are used.
      reader = OpenArchive(step.Path, FOpt.BufferSize, code, message, true);
      // The failure is counted once. The entries that follow are skipped at the null reader below.
      if (!reader) CountFailure(TrRestore("Error restoring file: ") + step.Path, CopyErrorMessage(code), message);
      continue;
    }
    if (step.Kind == zsCreateDir) {
      ZipBeforeFolder(*jobs, WithTrailingDelimiter(step.Path));
      if (const std::string refused = MakeDestinationDir(step.Path); !refused.empty())
        ZipInOrder(*jobs, [this, path = step.Path, refused] {
          DirFailed(path, refused);
          return true;
        });
      continue;
    }
    if (!reader) continue;  // its archive could not be read (reported)
    // Runs at the entry's turn, so the current file and the log follow list order even when
    // extraction overlaps.
    const auto begin = [this, source = list->Source(step.ListIndex)] {
      FQuery.CurrentFile(source);
      FLog.ZipEntry(source, FTarget);
    };
    std::string sysMsg;
    TEntryResult r;
    const TPkHeader* h = reader->Header(step.DirIndex);
    ZipBeforeFolder(*jobs, step.Path);
    if (step.Kind == zsUnsafe) {
      r.Code = ceZipUnsafeName;
    } else if (step.Kind == zsCollision) {
      r.Code = ceZipCollision;
    } else if (ReplacesSource(step.Path, reader->ZipName())) {
      r.Code = ceZipDestIsSource;
    } else if (!h) {
      r.Code = ceZipNoEntry;
    } else if (!(sysMsg = MakeDestinationDir(ExtractFileDir(step.Path))).empty()) {
      // The refusal text goes to CountEntry as its detail.
      r.Code = ceCreateDir | ceOpZip;
    } else if (!MayReplace(step.Path, DosTimeToUnixTime(h->TimeStamp))) {
      r.Outcome = eoKept;
    } else {
      ZipExtractInOrder(*jobs, *reader, step.DirIndex, step.Path, true, begin,
                        [this, name = list->DestName(step.ListIndex)](const TEntryResult& result, const std::string& detail) {
                          return CountEntry(result, name, detail);
                        });
      continue;
    }
    ZipInOrder(*jobs, [this, begin, r, sysMsg, name = list->DestName(step.ListIndex)] {
      begin();
      return CountEntry(r, name, sysMsg);
    });
  }
  FinishZipJobs(*jobs);
  reader.reset();
  if (Testing())
    Summary(FRestored + FErrors);
  else
    Finish(FRestored + FErrors, FilesCopiedText(FRestored), CopiedWithErrorsText(FRestored, FErrors));
}

// Extracts one zip page entry into the engine's AvTempDir and opens it. It checks first that the
// archive still holds the same entry at its index.
void TRestoreRun::OpenZipPageEntry(int listIndex) {
  TFileTransferList* list = FEngine.FZipFileList;
  if (!list || !IsFileEntryType(list->FileType(listIndex))) {
    FQuery.Error(TrRestore("No files selected!"));
    return;
  }
  const TFileTransferInfo& info = list->GetFileTransferInfo(listIndex);
  const std::string source = list->Source(listIndex);
  std::string archive;
  // The archive is the nearest ftZipName row above the entry. With none found, archive stays empty
  // and the entry fails as not found.
  for (int i = listIndex - 1; i >= 0 && archive.empty(); --i)
    if (list->FileType(i) == ftZipName) archive = list->Source(i);
  const std::string dir = FEngine.AvTempDir();
  if (dir.empty() || !ForceDirectories(dir)) {
    FQuery.Error(CopyErrorMessage(ceCreateDir));
    return;
  }
  if (info.Encrypted) {
    const TKeyResult key = FPasswords.Obtain(source, false, false, true);
    if (key == krCancel || key == krSkip) return;
  } else if (FEngine.FZipKeyMode == 0) {
    // Archives with encrypted names still need it to read their directory.
    FPasswords.Forget();
  }

  uint32_t code = 0;
  std::string message, dest;
  std::unique_ptr<TZipRead> reader;
  if (!archive.empty()) reader = OpenArchive(archive, DefaultRestoreBufSize, code, message, true);
  if (!reader) {
    // A missing archive row leaves code at 0, so not found is set here.
    if (code == 0) code = ceZipNoEntry;
  } else if (reader->EntryName(info.DirIndex) != source) {
    // The archive changed since it was loaded.
    code = ceZipNoEntry;
  } else if (!EntryDestination(dir, ExtractFileName(source), dest)) {
    code = ceZipUnsafeName;
  } else {
    const TPkHeader* h = reader->Header(info.DirIndex);
    if (info.Encrypted && FPasswords.Known())
      reader->InitEncryption(FPasswords.Password().Bytes(), h ? h->EncMode : 0);
    FControl.SetZipReader(reader.get());
    try {
      reader->ExtractToFile(info.DirIndex, dest, false);
    } catch (const EZipError& e) {
      code = e.ZipError ? e.ZipError : ceZipExtract;
    } catch (const Exception&) {
      code = ceZipExtract;
    }
    FControl.SetZipReader(nullptr);
  }
  // The reader is closed before the file is opened.
  reader.reset();
  if (code != 0) {
    Result.Errors = 1;
    // A wrong password is forgotten, so the next attempt asks again.
    if (info.Encrypted && IsDecryptionFailure(code)) {
      FPasswords.Forget();
      FQuery.Error(SafeFormat(TrRestore("The password entered for file:\r\n%s\r\nis invalid!"), {source}));
    } else {
      FQuery.Error(CopyErrorMessage(code));
    }
    return;
  }
  Result.Restored = 1;
  Result.OpenedFile = dest;
  if (!FQuery.OpenFile(dest)) FQuery.Error(TrRestore("File name association not found or invalid!"));
}
