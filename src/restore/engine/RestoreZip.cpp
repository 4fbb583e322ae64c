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
#include "restore/RestoreTexts.h"
#include "restore/zip/ZipNames.h"
#include "restore/zip/ZipProbes.h"
#include "restore/zip/ZipRead.h"
#include "restore/zip/ZipRestorePlan.h"


namespace {
// A name that would leave the destination.
constexpr uint32_t ceZipUnsafeName = ceUnsafeName | ceOpZip;
// An entry path missing from the archive: "File not found".
constexpr uint32_t ceZipNoEntry = 14;
// An earlier entry was restored to the same name: "File already exists".
constexpr uint32_t ceZipCollision = ceSevError | 20 | ceOpZip;
constexpr uint32_t ceZipDestIsSource = ceDestIsSource | ceOpZip;

bool HasEncryptedNames(const TZipRead& reader) {
  for (int i = 0; i < reader.Count(); ++i)
    if (reader.Header(i)->GpFlag & gpEncryptedName) return true;
  return false;
}

// Whether any entry lies in the folder inner of the archive (or is it).
bool FolderInArchive(const TZipRead& reader, const std::string& inner) {
  if (inner.empty()) return true;
  for (int i = 0; i < reader.Count(); ++i) {
    const std::string name = reader.Filename(i);
    if (InZipFolder(name, inner) || SameText(ExcludeTrailingPathDelimiter(name), inner)) return true;
  }
  return false;
}

std::string EntryPath(const std::string& inner, const std::string& name) {
  return inner.empty() ? name : WithTrailingDelimiter(inner) + name;
}
}  // namespace

std::unique_ptr<TZipRead> TRestoreRun::OpenArchive(const std::string& archive, int64_t bufferSize,
                                                   uint32_t& code, std::string& message, bool withPassword) {
  code = 0;
  FZipKeyPassword.clear();
  FZipKeyMode = -1;
  try {
    // The zip page reads archives with encrypted names with its password.
    auto reader = withPassword ? std::make_unique<TZipRead>(archive, FPasswords.Password().Bytes(),
                                                            FEngine.FZipKeyMode, static_cast<int>(bufferSize))
                               : std::make_unique<TZipRead>(archive, "", 0, static_cast<int>(bufferSize));
    reader->SetOnProgress([this](TFileAction, int64_t count, bool) { OnProgress(count); });
    reader->ReadDirectory();
    if (!withPassword && HasEncryptedNames(*reader)) ReadEncryptedNames(*reader, archive);
    return reader;
  } catch (const EZipError& e) {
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
  IsZipEncrypted(archive, keyMode);
  if (keyMode < 0) keyMode = 0;
  for (bool afterFailure = false;; afterFailure = true) {
    // Refused: the names stay as stored.
    if (FPasswords.Obtain(archive, false, afterFailure) != krKey) return;
    reader.InitEncryption(FPasswords.Password().Bytes(), keyMode);
    try {
      reader.ReadDirectory();
      FZipKeyPassword = FPasswords.Password().Bytes();
      FZipKeyMode = keyMode;
      return;
    } catch (const EZipError& e) {
      if (!IsDecryptionFailure(e.ZipError)) throw;
      FPasswords.Forget();
    }
  }
}

TEntryResult TRestoreRun::ExtractEntry(TZipRead& reader, int index, const std::string& dest, bool allowSkip,
                                       std::string* sysMsg) {
  TEntryResult r;
  r.Dest = dest;
  const TPkHeader* header = reader.Header(index);
  const bool encrypted = reader.IsEncrypted(index);
  bool afterFailure = false;
  for (;;) {
    bool decrypting = false;
    if (encrypted) {
      switch (FPasswords.Obtain(reader.Filename(index), allowSkip, afterFailure)) {
        case krCancel:
          r.Outcome = eoCancel;
          return r;
        case krSkip:
          r.Outcome = eoSkip;
          return r;
        case krNoKey:
          if (!FZipKeyPassword.empty() || FZipKeyMode != 0) reader.InitEncryption("", 0);
          FZipKeyPassword.clear();
          FZipKeyMode = 0;
          break;
        case krKey: {
          decrypting = true;
          const int mode = header ? header->EncMode : 0;
          if (FZipKeyPassword != FPasswords.Password().Bytes() || FZipKeyMode != mode) {
            reader.InitEncryption(FPasswords.Password().Bytes(), mode);
            WipeString(FZipKeyPassword);
            FZipKeyPassword = FPasswords.Password().Bytes();
            FZipKeyMode = mode;
          }
          break;
        }
      }
    }
    r.Outcome = eoDone;
    r.Code = 0;
    FControl.SetZipReader(&reader);
    try {
      reader.ExtractToFile(index, dest, FOpt.ArchiveBit);
    } catch (const EZipError& e) {
      r.Code = e.ZipError ? e.ZipError : (ceSevError | 33 | ceOpZip);
      if (sysMsg) *sysMsg = e.SysErrorMsg;
    } catch (const Exception& e) {
      r.Code = ceSevError | 33 | ceOpZip;
      if (sysMsg) *sysMsg = e.what();
    }
    FControl.SetZipReader(nullptr);
    if (r.Code == 0 && header && header->IsLink()) FDirs.LinkMade(dest);
    if (!decrypting || !IsDecryptionFailure(r.Code) || !Restoring()) return r;
    FPasswords.Forget();
    afterFailure = true;
  }
}

void TRestoreRun::SelectedFromZip(const std::string& archive, const std::string& inner) {
  const uint64_t selected = FOpt.SelectedNames.size();
  uint64_t processed = 0;
  FLog.ZipArchive(archive);
  uint32_t openCode;
  std::string openMessage;
  std::unique_ptr<TZipRead> reader = OpenArchive(archive, DefaultRestoreBufSize, openCode, openMessage);
  std::vector<TZipSourceItem> items;
  if (reader) items = PlanZipSourceSelection(*reader, inner, FOpt.SelectedNames, FTarget);
  for (size_t i = 0; i < FOpt.SelectedNames.size(); ++i) {
    if (!Restoring()) break;
    FControl.WaitWhilePaused();
    if (!Restoring()) break;
    const std::string entry = reader ? items[i].EntryPath : EntryPath(inner, FOpt.SelectedNames[i]);
    ++processed;
    FQuery.CurrentFile(entry);
    FLog.ZipEntry(entry, FTarget);
    int code;
    if (!reader) {
      code = static_cast<int>(openCode);
    } else if (items[i].Index < 0) {
      code = static_cast<int>(ceZipNoEntry);
    } else if (items[i].Unsafe) {
      code = static_cast<int>(ceZipUnsafeName);
    } else if (items[i].Collision) {
      code = static_cast<int>(ceZipCollision);
    } else if (ReplacesSource(items[i].Dest, archive)) {
      code = static_cast<int>(ceZipDestIsSource);
    } else if (const std::string refused = MakeDestinationDir(ExtractFileDir(items[i].Dest)); !refused.empty()) {
      FileFailed(entry, refused);
      continue;
    } else if (!MayReplace(items[i].Dest, DosTimeToUnixTime(reader->Header(items[i].Index)->TimeStamp))) {
      code = -3;
    } else {
      const TEntryResult r = ExtractEntry(*reader, items[i].Index, items[i].Dest, false);
      code = r.Outcome == eoDone ? static_cast<int>(r.Code) : -2;
    }
    if (!Restoring()) break;
    if (code == -2) {
      CountRefused(entry, selected);
      break;
    }
    CountSelected(code, entry, selected);
  }
  Summary(FRestored, processed, FErrors);
}

void TRestoreRun::WholeDirectoryFromZip(const std::string& archive, const std::string& inner,
                                        const TTextFilter& filter) {
  FLog.ZipArchive(archive);
  uint32_t code;
  std::string message;
  std::unique_ptr<TZipRead> reader = OpenArchive(archive, DefaultRestoreBufSize, code, message);
  if (!reader) {
    FLog.Error(CopyErrorMessage(code));
    ++FErrors;
    AddError(TrRestore("Error restoring file: ") + archive, message);
    return;
  }
  const TZipSourcePlan plan = PlanZipSourceDirectory(*reader, inner, filter, FTarget);
  if (!FolderInArchive(*reader, inner)) {
    const std::string msg = SafeFormat(TrRestore("Directory \"%s\" not found!"), {inner});
    FLog.Error(msg);
    ++FErrors;
    AddError(TrRestore("Error restoring directory: ") + archive + ":" + inner, msg);
    return;
  }
  for (const TZipSourceItem& item : plan.Files) {
    if (!Restoring()) break;
    FControl.WaitWhilePaused();
    if (!Restoring()) break;
    ++FFound;
    FLog.ZipEntry(item.EntryPath, FTarget);
    std::string sysMsg;
    uint32_t rc = 0;
    if (item.Unsafe) {
      rc = ceZipUnsafeName;
    } else if (item.Collision) {
      rc = ceZipCollision;
    } else if (ReplacesSource(item.Dest, archive)) {
      rc = ceZipDestIsSource;
    } else {
      if (const std::string refused = MakeDestinationDir(ExtractFileDir(item.Dest)); !refused.empty()) {
        FileFailed(archive + ":" + item.EntryPath, refused);
        continue;
      }
      if (!MayReplace(item.Dest, DosTimeToUnixTime(reader->Header(item.Index)->TimeStamp))) {
        FLog.NotOverwritten();
        continue;
      }
      FQuery.CurrentFile(item.Dest);
      const TEntryResult r = ExtractEntry(*reader, item.Index, item.Dest, true, &sysMsg);
      if (r.Outcome != eoDone && Restoring()) PasswordRefused(archive + ":" + item.EntryPath, FErrors);
      if (r.Outcome == eoSkip) continue;
      if (r.Outcome == eoCancel) break;
      rc = r.Code;
    }
    if (rc == 0) {
      ++FRestored;
      FQuery.CounterLine(FCounter(FRestored));
    } else {
      const std::string msg = CopyErrorMessage(rc);
      FLog.Error(msg);
      ++FErrors;
      AddError(TrRestore("Error restoring file: ") + archive + ":" + item.EntryPath, msg);
    }
  }
  if (!Restoring()) return;
  // Directory entries: created with their stored time and attributes.
  for (const TZipSourceItem& item : plan.Dirs) {
    if (!Restoring()) break;
    const TPkHeader* h = reader->Header(item.Index);
    uint32_t msgNo = 0;
    const std::string dest = ExcludeTrailingPathDelimiter(item.Dest);
    bool created = false;
    if (item.Unsafe || !h)
      msgNo = 33;
    else if (!MakeDestinationDir(dest, &created).empty())
      msgNo = 23;
    else if (SetFileDosTime(dest, h->TimeStamp, true) != 0)
      msgNo = 15;
    else if (h->Attr != 0 && FileSetAttr(dest, h->Attr | faDirectory, true) != 0)
      msgNo = 6;
    // A folder made here takes the entry's mode as unzip does: less the
    // umask, without set-id bits.
    else if (created && h->UnixMode() && SetFileMode(dest, h->UnixMode() & 01777 & ~RestoreUmask()) != 0)
      msgNo = 6;
    if (msgNo) {
      const std::string msg = CopyErrorMessage(msgNo);
      FLog.Error(msg);
      ++FErrors;
      AddError(TrRestore("Error restoring directory: ") + archive + ":" + item.EntryPath, msg);
    }
  }
}

int TRestoreRun::OpenFromZip(const std::string& archive, const std::string& inner, const std::string& name,
                             const std::string& dir, std::string& dest) {
  uint32_t code;
  std::string message;
  std::unique_ptr<TZipRead> reader = OpenArchive(archive, DefaultRestoreBufSize, code, message);
  if (!reader) return static_cast<int>(code);
  int index;
  if (name.empty()) {
    // The archive itself: only a one-entry archive is opened.
    if (reader->Count() != 1) {
      FQuery.Information(archive + ": " + FileCountText(static_cast<uint64_t>(reader->Count())));
      return -3;
    }
    index = 0;
  } else {
    index = reader->IndexOf(EntryPath(inner, name));
    if (index < 0) return static_cast<int>(ceZipNoEntry);
  }
  dest = WithTrailingDelimiter(dir) + ExtractFileName(reader->Filename(index));
  const TEntryResult r = ExtractEntry(*reader, index, dest, false);
  if (r.Outcome != eoDone) return -2;
  return static_cast<int>(r.Code);
}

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
  uint64_t copied = 0, errors = 0;
  // Archives were loaded with their empty directories shown.
  for (const TZipRestoreStep& step : PlanZipRestore(*list, FTarget, true)) {
    if (!Restoring()) break;
    FControl.WaitWhilePaused();
    if (!Restoring()) break;
    const TFileTransferInfo& info = list->GetFileTransferInfo(step.ListIndex);
    if (step.Kind == zsOpenArchive) {
      reader.reset();
      FLog.ZipArchive(step.Path);
      uint32_t code;
      std::string message;
      reader = OpenArchive(step.Path, FOpt.BufferSize, code, message, true);
      if (!reader) {
        FLog.Error(CopyErrorMessage(code));
        ++errors;
        AddError(TrRestore("Error restoring file: ") + step.Path, message);
      }
      continue;
    }
    if (step.Kind == zsCreateDir) {
      if (const std::string refused = MakeDestinationDir(step.Path); !refused.empty()) {
        FLog.Error(refused);
        ++errors;
        AddError(TrRestore("Error restoring directory: ") + step.Path, refused);
      }
      continue;
    }
    if (!reader) continue;  // its archive could not be read (reported)
    FQuery.CurrentFile(info.FSource);
    FLog.ZipEntry(info.FSource, FTarget);
    std::string sysMsg;
    uint32_t rc;
    const TPkHeader* h = reader->Header(step.DirIndex);
    if (step.Kind == zsUnsafe) {
      rc = ceZipUnsafeName;
    } else if (step.Kind == zsCollision) {
      rc = ceZipCollision;
    } else if (ReplacesSource(step.Path, reader->ZipName())) {
      rc = ceZipDestIsSource;
    } else if (!h) {
      rc = ceZipNoEntry;
    } else if (const std::string refused = MakeDestinationDir(ExtractFileDir(step.Path)); !refused.empty()) {
      rc = ceSevError | 23 | ceOpZip;
      sysMsg = refused;
    } else if (!MayReplace(step.Path, DosTimeToUnixTime(h->TimeStamp))) {
      FLog.NotOverwritten();
      continue;
    } else {
      const TEntryResult r = ExtractEntry(*reader, step.DirIndex, step.Path, true, &sysMsg);
      if (r.Outcome != eoDone && Restoring()) PasswordRefused(info.FName, errors);
      if (r.Outcome == eoSkip) continue;
      if (r.Outcome == eoCancel) break;
      rc = r.Code;
    }
    if (rc == 0) {
      ++copied;
      FQuery.CounterLine(FCounter(copied));
    } else {
      const std::string msg = CopyErrorMessage(rc);
      FLog.Error(msg);
      ++errors;
      AddError(TrRestore("Error restoring file: ") + info.FName, sysMsg.empty() ? msg : sysMsg);
    }
  }
  reader.reset();
  Result.Restored = copied;
  Result.Total = copied + errors;
  Result.Errors = errors;
  Result.Stopped = !Restoring();
  if (errors == 0)
    FQuery.Information(FilesCopiedText(copied));
  else
    FQuery.ErrorListSummary(CopiedWithErrorsText(copied, errors), FEngine.ErrorList());
}

void TRestoreRun::OpenZipPageEntry(int listIndex) {
  TFileTransferList* list = FEngine.FZipFileList;
  if (!list || !IsFileEntryType(list->FileType(listIndex))) {
    FQuery.Error(TrRestore("No files selected!"));
    return;
  }
  const TFileTransferInfo& info = list->GetFileTransferInfo(listIndex);
  std::string archive;
  for (int i = listIndex - 1; i >= 0 && archive.empty(); --i)
    if (list->FileType(i) == ftZipName) archive = list->GetFileTransferInfo(i).FSource;
  const std::string dir = FEngine.AvTempDir();
  if (dir.empty() || !ForceDirectories(dir)) {
    FQuery.Error(CopyErrorMessage(ceSevError | 23));
    return;
  }
  if (info.Encrypted) {
    const TKeyResult key = FPasswords.Obtain(info.FSource, false, false, true);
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
    if (code == 0) code = ceZipNoEntry;
  } else if (reader->Filename(info.DirIndex) != info.FSource) {
    // The archive changed since it was loaded.
    code = ceZipNoEntry;
  } else if (!EntryDestination(dir, ExtractFileName(info.FSource), dest)) {
    code = ceZipUnsafeName;
  } else {
    const TPkHeader* h = reader->Header(info.DirIndex);
    if (info.Encrypted && FPasswords.Known())
      reader->InitEncryption(FPasswords.Password().Bytes(), h ? h->EncMode : 0);
    FControl.SetZipReader(reader.get());
    try {
      reader->ExtractToFile(info.DirIndex, dest, false);
    } catch (const EZipError& e) {
      code = e.ZipError ? e.ZipError : (ceSevError | 33 | ceOpZip);
    } catch (const Exception&) {
      code = ceSevError | 33 | ceOpZip;
    }
    FControl.SetZipReader(nullptr);
  }
  reader.reset();
  if (code != 0) {
    Result.Errors = 1;
    if (info.Encrypted && IsDecryptionFailure(code)) {
      FPasswords.Forget();
      FQuery.Error(SafeFormat(TrRestore("The password entered for file:\r\n%s\r\nis invalid!"), {info.FSource}));
    } else {
      FQuery.Error(CopyErrorMessage(code));
    }
    return;
  }
  Result.Restored = 1;
  Result.OpenedFile = dest;
  if (!FQuery.OpenFile(dest)) FQuery.Error(TrRestore("File name association not found or invalid!"));
}
