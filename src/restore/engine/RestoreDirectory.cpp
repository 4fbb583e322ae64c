// "Whole directory": each directory is scanned and its files restored
// before its subdirectories; a subdirectory gets its time and attributes
// after its whole subtree, so that restoring into it does not change them
// again. Empty directories that the run made are removed at the end
// unless asked to keep them (not after Stop).
#include "restore/RestoreTranslate.h"
#include "common/fs/DirListing.h"
#include "common/fs/FileUtils.h"
#include "common/fs/FindFile.h"
#include "common/fs/PathUtils.h"
#include "common/base/SafeFormat.h"
#include "common/TextFilter.h"
#include "common/base/Translate.h"
#include "restore/copy/CopyErrors.h"
#include "restore/RestoreFilter.h"
#include "restore/scan/DirectoryScan.h"
#include "restore/copy/GzHeader.h"
#include "common/fs/WinError.h"
#include "restore/copy/RestoreLink.h"
#include "restore/engine/RestoreRun.h"
#include "restore/RestoreTexts.h"
#include "restore/zip/ZipProbes.h"
#include "restore/zip/ZipSource.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {
// With "Always" only a file that is there already can need anything of the
// overwrite rule (its read-only bit cleared). The names in the destination
// directory, read once, spare a lookup of every destination; a directory
// made just now holds none. A name taken twice (a.txt, a.txt.gz) meets its
// first file, and an encrypted file kept as it is gets a name of its own.
class TPresentNames {
public:
  TPresentNames(const std::string& dir, bool made, const TDirCopyList& files) {
    if (!made && !files.empty())
      ForEachDirectoryName(dir, false, [this](const char* name, bool) { FNames.emplace(name); });
    std::vector<std::string_view> names;
    names.reserve(files.size());
    for (const TDirCopyEntry& entry : files) names.emplace_back(entry.Name);
    std::sort(names.begin(), names.end());
    for (size_t i = 1; i < names.size(); ++i)
      if (names[i] == names[i - 1] && (FTwice.empty() || FTwice.back() != names[i])) FTwice.push_back(names[i]);
  }
  bool MayExist(const std::string& name) const { return !FNames.empty() && FNames.count(name) != 0; }
  // The file for name was restored as written (name, or name + ".enc").
  void Restored(const std::string& name, const std::string& written) {
    if (written != name || std::binary_search(FTwice.begin(), FTwice.end(), std::string_view(name)))
      FNames.insert(written);
  }

private:
  std::unordered_set<std::string> FNames;
  std::vector<std::string_view> FTwice;  // sorted; views of the file list
};

// A directory's files and names, kept by the reports of its pooled files
// once its step has moved on to the next directory.
struct TDirectoryFiles {
  TDirectoryLevel Level;
  std::optional<TPresentNames> Present;
  std::string DestPrefix;
};
}  // namespace

void TRestoreRun::WholeDirectory() {
  std::string archive, inner;
  const bool zip = SplitZipSource(FOpt.Source, archive, inner);
  if (zip ? !FileExists(archive) : !DirectoryExists(FOpt.Source)) {
    if (zip)
      FQuery.Error(SafeFormat(TrRestore("File\r\n\"%s\"\r\nnot found!"), {archive}));
    else
      FQuery.Error(SafeFormat(TrRestore("Directory \"%s\" not found!"), {FOpt.Source}));
    return;
  }
  if (!CheckTarget(true)) return;
  TTextFilter filter(true, true);
  if (!MakeRestoreFilter(FOpt, filter, FQuery)) return;
  EnterRunning();
  if (zip) {
    WholeDirectoryFromZip(archive, inner, filter);
  } else {
    TDirectoryScanner scanner(FOpt, filter);
    DirectoryStep(scanner, "");
    PoolFinish();
  }
  if (!FOpt.EmptyDirs && Restoring()) DeleteEmptyDirectories(FTarget, "");
  Summary(FFound);
}

void TRestoreRun::DirectoryStep(const TDirectoryScanner& scanner, const std::string& rel) {
  const std::string sourceDir = rel.empty() ? ExcludeTrailingPathDelimiter(FOpt.Source) : JoinPath(FOpt.Source, rel);
  // Links are not followed.
  if (IsReparsePoint(sourceDir)) return;
  const std::string destDir = FTarget + rel;
  bool created = false;
  const std::string refused = MakeDestinationDir(destDir, &created);

  TScanCallbacks callbacks;
  callbacks.Stopped = [this] {
    FControl.WaitWhilePaused();
    return !Restoring();
  };
  const auto files = std::make_shared<TDirectoryFiles>();
  TDirectoryLevel& level = files->Level;
  scanner.ScanLevel(FOpt.Source, rel, callbacks, level);
  if (level.Skipped) return;
  if (level.Unreadable) {
    // Whatever it holds is not restored.
    PoolFinish();
    DirFailed(rel.empty() ? sourceDir : rel, SystemErrorText(static_cast<uint32_t>(level.Unreadable)));
    return;
  }
  FFound += static_cast<uint64_t>(level.Found);

  bool cancelled = false;
  const std::string sourcePrefix = WithTrailingDelimiter(sourceDir);
  const std::string& destPrefix = files->DestPrefix = WithTrailingDelimiter(destDir);
  // The log names each source relative to the target, which is the same
  // for all files of the directory (a longer target could only lie below
  // one of them).
  const bool perFile = FTarget.size() > sourcePrefix.size();
  const std::string relDir = perFile ? std::string() : RelativePath(FTarget, sourcePrefix);
  // Restoring a folder into itself would replace each file by its copy.
  const bool intoSource = SameFile(ExcludeTrailingPathDelimiter(destDir), sourceDir);
  std::optional<TPresentNames>& present = files->Present;
  if (FRule.Mode == omAlways) present.emplace(destDir, created, level.Files);
  // How a file whose worker ran (or that was refused) ended; false when
  // Cancel at the password question ends the directory. Pooled files call
  // it at their reports, perhaps after the step.
  const auto fileDone = [this, files](const std::string& source, const TDirCopyEntry& entry, const TEntryResult& r,
                                      bool refusedFile) {
    if (files->Present && r.Outcome == eoDone && !refusedFile)
      files->Present->Restored(entry.Name, r.Dest.substr(files->DestPrefix.size()));
    if (r.Outcome != eoDone && Restoring()) PasswordRefused(source);
    if (r.Outcome == eoSkip) return true;
    if (r.Outcome == eoCancel) return false;
    if (r.Code == 0) {
      CountRestored(source);
    } else if ((r.Code & 0xFF) == ceMsgUserBreak) {
      // The file Stop interrupted counts as an error; its log line lets the
      // viewer find what the summary counts.
      FileFailed(source, CopyErrorMessage(r.Code));
    } else {
      // Not in the log: the error list alone names it.
      ++FErrors;
      AddError(TrRestore("Error restoring file: ") + source, CopyErrorMessage(r.Code));
      Outcome(fsFailed, source, CopyErrorMessage(r.Code));
    }
    return true;
  };
  for (const TDirCopyEntry& entry : level.Files) {
    if (!Restoring()) break;
    FControl.WaitWhilePaused();
    if (!Restoring()) break;
    const std::string source = sourcePrefix + entry.Info.Source;
    std::string logName =
        perFile ? ExcludeTrailingPathDelimiter(RelativePath(FTarget, source)) : relDir + entry.Info.Source;
    if (!refused.empty() || entry.Info.Link) {
      PoolFinish();
      FLog.Restore(logName, FTarget);
      if (!refused.empty())
        FileFailed(source, refused);
      else
        RestoreLinkEntry(source, destPrefix + entry.Name, present ? present->MayExist(entry.Name) : true);
      continue;
    }
    const std::string* name = &entry.Name;
    TWorkerKind kind = wkCopy;
    bool encrypted = entry.Info.Encrypted;
    uint32_t refusedCode = 0;
    if (entry.Info.Compressed && entry.Info.ZipCompressed) {
      TGzFileInfo info;
      switch (ClassifyZipFile(source, info)) {
        case zkUnpack:
          kind = wkUnzip;
          encrypted = info.Encrypted;
          break;
        case zkCopy:
          // Not a one-file archive: copied unchanged under its own name.
          encrypted = false;
          name = &entry.Info.Source;
          break;
        case zkDamaged:
          // Neither unpacked nor copied over the file it stands for.
          refusedCode = ceDamagedZip;
          break;
      }
    } else if (entry.Info.Compressed) {
      kind = wkGunzip;
    }
    std::string dest = destPrefix + *name;
    // Checked before the overwrite rule, which may change the file's attributes.
    if (!refusedCode && intoSource && *name == entry.Info.Source) refusedCode = ceDestIsSource | ceOpCopy;
    bool pooled = !refusedCode && PoolTakes(kind, encrypted, entry.Info.FSize);
    // Files before it are reported first; so is one going to the same name
    // (a.txt, a.txt.gz), which the overwrite rule must find there.
    if (!pooled || PoolPending(dest)) PoolFinish();
    const bool mayExist = !present || present->MayExist(*name);
    const bool keep = !refusedCode && mayExist && !MayReplace(dest, RestoredTime(source, kind));
    if (pooled && keep) {
      // Left alone, on the driver: a file kept is never reported after a
      // file Stop dropped from the pool.
      PoolFinish();
      pooled = false;
    }
    if (pooled) {
      const std::string target = dest;
      PoolRestore(
          source, target, kind,
          [this, logName = std::move(logName), dest = std::move(dest)] {
            FLog.Restore(logName, FTarget);
            FQuery.CurrentFile(dest);
          },
          [fileDone, &entry, source, target](uint32_t code) {
            TEntryResult r;
            r.Code = code;
            r.Dest = target;
            fileDone(source, entry, r, false);
          });
      continue;
    }
    FLog.Restore(logName, FTarget);
    if (keep) {
      FLog.NotOverwritten();
      Outcome(fsKept, source);
      continue;
    }
    FQuery.CurrentFile(dest);
    TEntryResult r;
    if (refusedCode)
      r.Code = refusedCode;
    else
      r = RestoreEntry(source, dest, kind, encrypted, true, entry.Info.FSize);
    if (!fileDone(source, entry, r, refusedCode != 0)) {
      cancelled = true;
      break;
    }
  }
  if (cancelled || !Restoring() || !refused.empty()) return;

  // Pooled files of this directory may still be on their way: what must
  // come after a folder's content (its time, attributes and mode) waits
  // for its turn among their reports.
  for (const TFindData& sub : level.SubDirs) {
    if (!Restoring()) break;
    const std::string subRel = rel.empty() ? sub.Name : WithTrailingDelimiter(rel) + sub.Name;
    DirectoryStep(scanner, subRel);
    if (Testing()) continue;
    PoolReport([this, subRel, sub] {
      const int rc = SetTimeAndAttributes(FTarget + subRel, sub);
      if (rc != 0) DirFailed(subRel, CopyErrorMessage(rc > 0 ? ceMsgTimestamp : ceMsgAttributes));
    });
  }
  // A folder this run made takes the backed-up folder's permission bits
  // (without set-id) once its content is in.
  if (created)
    PoolReport([this, rel, sourceDir, destDir] {
      TFileMode source;
      if (Restoring() && GetFileMode(sourceDir, source) == 0 && SetFileMode(destDir, source.Mode & 01777) != 0)
        DirFailed(rel, CopyErrorMessage(ceMsgAttributes));
    });
}

void TRestoreRun::RestoreLinkEntry(const std::string& source, const std::string& dest, bool mayExist) {
  if (mayExist && !MayReplace(dest, 0)) {
    FLog.NotOverwritten();
    Outcome(fsKept, source);
    return;
  }
  FQuery.CurrentFile(dest);
  // A link has no data to check.
  const int rc = Testing() ? 0 : CopyLink(source, dest);
  if (rc == 0) {
    if (!Testing()) FDirs.LinkMade(dest);
    CountRestored(source);
  } else {
    FileFailed(source, CopyErrorMessage(ceCreateFile | ceOpCopy) + " (" + WinErrorText(rc) + ")");
  }
}

namespace {
// The real subdirectories of dir (links excluded); whether anything else is
// in it goes to other. Only the kind of each entry is read, not its
// attributes: the walk passes every restored file.
bool SubDirectories(const std::string& dir, std::vector<std::string>& subDirs, bool& other) {
  return ForEachDirectoryName(dir, true, [&](const char* name, bool isDirectory) {
           if (isDirectory)
             subDirs.emplace_back(name);
           else
             other = true;
         }) == 0;
}
}  // namespace

bool TRestoreRun::DeleteEmptyDirectories(const std::string& base, const std::string& rel) {
  const std::string dir = rel.empty() ? ExcludeTrailingPathDelimiter(base) : WithTrailingDelimiter(base) + rel;
  if (rel.empty()) FQuery.CurrentFile(TrRestore("Delete empty directories"));
  // A link is neither entered nor removed.
  if (IsReparsePoint(dir) || !DirectoryExists(dir, false)) return true;
  bool content = false;
  std::vector<std::string> subDirs;
  if (!SubDirectories(dir, subDirs, content)) return false;
  for (const std::string& sub : subDirs) {
    if (!Restoring()) break;
    if (!DeleteEmptyDirectories(base, rel.empty() ? sub : WithTrailingDelimiter(rel) + sub)) content = true;
  }
  if (!Restoring()) return false;
  // An empty directory that was there before the run is the user's.
  if (content || FMadeDirs.count(dir) == 0) return false;
  return RemoveDir(dir, true) == 0;
}
