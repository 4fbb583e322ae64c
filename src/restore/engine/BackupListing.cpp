/*
 * ListBackup lists what a restore of the options would take without restoring anything. It splits
 * a zip source into archive and inner folder, checks that the source exists and builds the restore
 * filter. It then walks the zip plan, the schedule scan's list or the directory scan's folders,
 * passing each file to the callback as a TListedFile. FileVersions walks the run folders, and
 * their drive folders when DriveID is set, and gathers every file whose name, mapped back to the
 * stored name, equals the wanted one. Each version carries the arguments that restore it, and the
 * list is sorted newest first.
 */
#include "restore/engine/BackupListing.h"

#include "common/TextFilter.h"
#include "common/base/Exceptions.h"
#include "common/base/SafeFormat.h"
#include "common/fs/DirListing.h"
#include "common/fs/FileUtils.h"
#include "common/fs/PathUtils.h"
#include "restore/DayNumbers.h"
#include "restore/RestoreFilter.h"
#include "restore/RestoreTranslate.h"
#include "restore/copy/GzHeader.h"
#include "restore/scan/DirectoryScan.h"
#include "restore/scan/ScheduleScan.h"
#include "restore/scan/SecurityCopies.h"
#include "restore/zip/ZipRead.h"
#include "restore/zip/ZipRestorePlan.h"
#include "restore/zip/ZipSource.h"

#include <algorithm>

namespace {

// The tests run in this order and the first match wins, so a name no test accepts counts as plain.
TBackupKind KindOfFile(const std::string& name) {
  if (IsGzFile(name)) return bkGz;
  if (IsGzeFile(name)) return bkGze;
  if (IsEncFile(name)) return bkEnc;
  if (IsZipFile(name)) return bkZip;
  return bkPlain;
}

// For a zip source only the archive file must exist; otherwise the directory in o.Source must. A
// failure is reported to query and gives false.
bool SourceFound(const TRestoreOptions& o, bool zip, const std::string& archive, TRestoreQuery& query) {
  if (zip ? FileExists(archive) : DirectoryExists(o.Source)) return true;
  query.Error(zip ? SafeFormat(TrRestore("File\r\n\"%s\"\r\nnot found!"), {archive})
                  : SafeFormat(TrRestore("Directory \"%s\" not found!"), {o.Source}));
  return false;
}

// Reads the archive's central directory and lists the files the restore plan takes below inner,
// with "/" as delimiter. A reader exception becomes a query error and false; a stop also gives
// false, after the entries already passed to each.
bool ListZip(const std::string& archive, const std::string& inner, const TTextFilter& filter,
             const std::function<bool()>& stopped, const std::function<void(const TListedFile&)>& each,
             TRestoreQuery& query) {
  try {
    TZipRead reader(archive, "", 0, ZipDefaultBufferSize);
    reader.ReadDirectory();
    // The restore's own plan of what it takes from the archive.
    const std::string prefix = inner.empty() ? std::string() : WithTrailingDelimiter(inner);
    for (const TZipSourceItem& item : PlanZipSourceDirectory(reader, inner, filter, "/").Files) {
      if (stopped()) return false;
      const TPkHeader* h = reader.Header(item.Index);
      TListedFile f;
      // Links come first, then AES-compressed entries; any other entry is a plain zip entry.
      f.Kind = h->IsLink() ? bkLink : h->CompMethod == cmAes ? bkAesEntry : bkZipEntry;
      f.Size = h->USize;
      f.Time = DosTimeToDateTime(h->TimeStamp);
      // The prefix is inner plus one delimiter, so inner "docs" and entry "docs/a/b.txt" give Path
      // "a/b.txt".
      f.Path = item.EntryPath.substr(prefix.size());
      // The full entry path follows the archive name, e.g. "x.zip:docs/a/b.txt".
      f.Source = archive + ":" + item.EntryPath;
      each(f);
    }
  } catch (const Exception& e) {
    query.Error(e.what());
    return false;
  }
  return true;
}

}  // namespace

// The table follows the order of TBackupKind, so kind must be one of its eight values.
const char* BackupKindName(TBackupKind kind) {
  static const char* const names[] = {"plain", "gz", "gze", "enc", "zip", "zip entry", "AES entry", "link"};
  return names[kind];
}

bool ListBackup(const TRestoreOptions& options, TRestoreQuery& query, const std::function<bool()>& stopped,
                const std::function<void(const TListedFile&)>& each) {
  std::string archive, inner;
  const bool zip = SplitZipSource(options.Source, archive, inner);
  if (!SourceFound(options, zip, archive, query)) return false;
  TTextFilter filter(true, true);
  if (!MakeRestoreFilter(options, filter, query)) return false;
  // A zip source is listed from the archive whatever options.Mode is.
  if (zip) return ListZip(archive, inner, filter, stopped, each, query);
  TScanCallbacks callbacks;
  callbacks.Stopped = stopped;
  if (options.Mode == rmSchedule) {
    TScheduleList list;
    if (!ScheduleScan(options, filter, callbacks, list)) return false;
    for (const TScheduleEntry& e : list.Items()) {
      TListedFile f;
      // A reparse point at the backed-up source counts as a link; otherwise the kind comes from
      // the key's name, which is also the listed path.
      f.Kind = IsReparsePoint(e.Info.Source) ? bkLink : KindOfFile(e.Key);
      f.Size = e.Info.FSize;
      f.Time = e.Info.FTimeStamp;
      f.Path = e.Key;
      f.Source = e.Info.Source;
      each(f);
    }
    // Stopped is consulted only by the scan; once the list is complete, every entry goes to each.
    return true;
  }
  std::vector<TScannedDirectory> dirs;
  if (!ScanDirectory(options, filter, callbacks, dirs)) return false;
  for (const TScannedDirectory& d : dirs)
    for (const TDirCopyEntry& e : d.Files) {
      TListedFile f;
      f.Kind = e.Info.Link ? bkLink : KindOfFile(e.Info.Source);
      f.Size = e.Info.FSize;
      f.Time = e.Info.FTimeStamp;
      // A top-level file (empty RelPath) keeps its bare name; otherwise RelPath is joined before
      // it, e.g. "sub" and "a.txt".
      f.Path = d.RelPath.empty() ? e.Info.Source : JoinPath(d.RelPath, e.Info.Source);
      f.Source = JoinPath(JoinPath(options.Source, d.RelPath), e.Info.Source);
      each(f);
    }
  return true;
}

namespace {

// The arguments that restore the version at rel (a path in the run folder
// runDir) into TARGET under the file's name, and nothing else.
std::vector<std::string> RestoreArguments(const TRestoreOptions& options, const std::string& runDir,
                                          const std::string& rel, bool copy, TDateTime time) {
  std::vector<std::string> args;
  const TBackupKind kind = KindOfFile(rel);
  // Both gz and gze get --gz, and zip gets --zip; enc and plain files get neither flag.
  if (kind == bkGz || kind == bkGze) args.push_back("--gz");
  if (kind == bkZip) args.push_back("--zip");
  // The folder is the run folder plus rel's own directory.
  const std::string folder = ExtractFileDir(rel).empty() ? runDir : JoinPath(runDir, ExtractFileDir(rel));
  if (!copy) {
    args.insert(args.end(), {"--select", ExtractFileName(rel), folder});
    return args;
  }
  // A copy is restored under the file's name by the whole-directory mode
  // that takes security copies up to a day; the filter, which sees the
  // copy's own name, leaves the file and the other copies out.
  const std::string own = MapBackupName(ExtractFileName(rel), kind == bkGz || kind == bkGze, kind == bkZip).Name;
  // The integer part of time gives the copies date, so security copies up to that day are taken.
  args.insert(args.end(), {"--security-copies", "include", "--suffix", options.BakSuffix, "--copies-date",
                           IsoDateText(static_cast<int>(time)), "--no-subdirs", "--include", own, folder});
  return args;
}

}  // namespace

bool FileVersions(const TRestoreOptions& options, const std::string& name, TRestoreQuery& query,
                  std::vector<TFileVersion>& versions) {
  // Cleared first, so a false return leaves no versions.
  versions.clear();
  const std::string root = ExcludeTrailingPathDelimiter(options.Source);
  if (!DirectoryExists(root)) {
    query.Error(SafeFormat(TrRestore("Directory \"%s\" not found!"), {options.Source}));
    return false;
  }
  const std::string dir = ExtractFileDir(name), base = ExtractFileName(name);
  const std::string mask = SecurityCopyMask(options.BakSuffix);
  // The runs and their drive folders, as the schedule scan takes them.
  std::vector<std::string> runs;
  for (const TFindData& run : ListDirectory(root, options.SubDirMask)) {
    if (!IsDirectoryEntry(run)) continue;
    // Without DriveID each run folder is a run; with it, only its subfolders matching DriveID are,
    // and Run becomes run joined with drive.
    if (options.DriveID.empty()) {
      runs.push_back(run.Name);
      continue;
    }
    for (const TFindData& drive : ListDirectory(JoinPath(root, run.Name), options.DriveID))
      if (IsDirectoryEntry(drive)) runs.push_back(JoinPath(run.Name, drive.Name));
  }
  for (const std::string& run : runs) {
    const std::string runDir = JoinPath(root, run);
    const std::string folder = dir.empty() ? runDir : JoinPath(runDir, dir);
    for (const TFindData& e : ListDirectory(folder)) {
      if (IsDirectoryEntry(e)) continue;
      // A security copy loses its suffix first. Mapping with both gz and zip naming lets every
      // stored form of the file match base.
      const bool copy = MatchesSecurityMask(e.Name, mask);
      const std::string stored = copy ? RemoveCopySuffix(e.Name, options.BakSuffix) : e.Name;
      if (MapBackupName(stored, true, true).Name != base) continue;
      TFileVersion v;
      v.Run = run;
      v.SecurityCopy = copy;
      v.File.Kind = IsLinkEntry(e) ? bkLink : KindOfFile(e.Name);
      v.File.Size = static_cast<int64_t>(e.Size);
      FileTimeToLocalDateTime(e.LastWriteTime, v.File.Time);
      v.File.Path = dir.empty() ? e.Name : JoinPath(dir, e.Name);
      v.File.Source = JoinPath(folder, e.Name);
      // The path relative to the run and the version's local time give the arguments; the time
      // sets the copies date.
      v.Arguments = RestoreArguments(options, runDir, v.File.Path, copy, v.File.Time);
      versions.push_back(std::move(v));
    }
  }
  // A stable sort by descending time gives newest first, and equal times keep the run and listing
  // order.
  std::stable_sort(versions.begin(), versions.end(),
                   [](const TFileVersion& a, const TFileVersion& b) { return a.File.Time > b.File.Time; });
  return true;
}
