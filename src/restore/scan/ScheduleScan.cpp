/*
 * Collects, from every run folder of a schedule, the latest version of each relative path, and
 * plans how each chosen version is restored. ScheduleScan walks the run folders (or the drive
 * folders in them), and TScheduleScanner::ScanTree offers each accepted file to a TScheduleList,
 * whose map from key to position keeps one entry per key. PlanScheduleEntry then reads a version's
 * gzip or zip header.
 */
#include "restore/RestoreTranslate.h"
#include "restore/scan/ScheduleScan.h"

#include "common/fs/DirListing.h"
#include "restore/copy/GzHeader.h"
#include "restore/zip/ZipProbes.h"
#include "common/fs/FileUtils.h"
#include "common/fs/PathUtils.h"
#include "common/base/SafeFormat.h"
#include "common/base/Translate.h"

#include <algorithm>

int TScheduleList::IndexOf(const std::string& Key) const {
  auto it = FIndex.find(Key);
  return it == FIndex.end() ? -1 : it->second;
}

// A new key's index is Count() before the push, which is its position once pushed. A known key
// keeps its place and only takes the source, size and time of a strictly later version: at equal
// times the version offered first stays, and other Info fields stay those of the first.
void TScheduleList::Offer(const std::string& Key, const TFileCopyInfo& Info) {
  auto [it, added] = FIndex.emplace(Key, Count());
  if (added) {
    FItems.push_back({Key, Info});
    return;
  }
  TScheduleEntry& e = FItems[it->second];
  if (Info.FTimeStamp > e.Info.FTimeStamp) {
    e.Info.Source = Info.Source;
    e.Info.FSize = Info.FSize;
    e.Info.FTimeStamp = Info.FTimeStamp;
  }
}

void TScheduleList::Clear() {
  FItems.clear();
  FIndex.clear();
}

namespace {
struct TScheduleScanner {
  const TTextFilter& Filter;
  const TScanCallbacks& Callbacks;
  TDateTime Limit;  // start of the day after the chosen date
  TScheduleList& List;

  bool ScanTree(const std::string& Root, const std::string& Rel) {
    const std::string dir = Rel.empty() ? Root : JoinPath(Root, Rel);
    // Reparse points are not entered, a run or drive folder included; that counts as done, not
    // stopped.
    if (IsReparsePoint(dir)) return true;
    Callbacks.ShowCount(List.Count());
    const std::vector<TFindData> entries = ListDirectory(dir);
    for (const TFindData& e : entries) {
      if (Callbacks.Stop()) return false;
      if (IsDirectoryEntry(e) || !Filter.MatchesFilter(e.Name)) continue;
      TFileAttributeData data;
      data.LastWriteTime = e.LastWriteTime;
      data.Size = e.Size;
      // For a link, the time and size are read again from its path; when that fails, the link is
      // left out.
      if (IsLinkEntry(e) && GetFileAttributeData(JoinPath(dir, e.Name), data, true) != 0) continue;
      TDateTime time = 0;
      // Files whose time cannot be converted are left out too.
      if (!FileTimeToLocalDateTime(data.LastWriteTime, time) || time >= Limit) continue;
      List.Offer(JoinPath(Rel, e.Name), TFileCopyInfo(JoinPath(dir, e.Name), time, static_cast<int64_t>(data.Size)));
    }
    // Subdirectories come after all files of the directory; a stop below ends every level above.
    for (const TFindData& e : entries)
      if (IsDirectoryEntry(e) && !IsLinkEntry(e) && !ScanTree(Root, JoinPath(Rel, e.Name))) return false;
    return true;
  }
};
}  // namespace

bool ScheduleScan(const TRestoreOptions& Options, const TTextFilter& Filter, const TScanCallbacks& Callbacks,
                  TScheduleList& List) {
  List.Clear();
  // Limit is the start of the next day: RestoreDate 45000 gives 45001.0, so a file written at
  // 23:59 of day 45000 is kept and one written at the following midnight is not.
  TScheduleScanner scanner{Filter, Callbacks, static_cast<TDateTime>(Options.RestoreDate) + 1.0, List};
  const std::string root = ExcludeTrailingPathDelimiter(Options.Source);
  for (const TFindData& run : ListDirectory(root, Options.SubDirMask)) {
    if (Callbacks.Stop()) return false;
    if (!IsDirectoryEntry(run)) continue;
    const std::string runDir = JoinPath(root, run.Name);
    Callbacks.ShowStatus(SafeFormat(TrRestore("Scan for files in \"%s\""), {runDir}));
    if (Options.DriveID.empty()) {
      if (!scanner.ScanTree(runDir, "")) return false;
      continue;
    }
    // Each drive folder is a root of its own with Rel "", so C/a.txt and D/a.txt both get the key
    // a.txt and only the later of them stays.
    for (const TFindData& drive : ListDirectory(runDir, Options.DriveID)) {
      if (Callbacks.Stop()) return false;
      if (IsDirectoryEntry(drive) && !scanner.ScanTree(JoinPath(runDir, drive.Name), "")) return false;
    }
  }
  Callbacks.ShowCount(List.Count());
  return true;
}

// Header and check data of an .enc container around the encrypted bytes.
static constexpr int64_t EncOverhead = 30;

// A gz header that cannot be read gives ErrorCode 8 with the path. A zip of kind 0 is unpacked as
// one file; kind 1 with at least one entry falls through to the plain-file case and is copied.
TSchedulePlanItem PlanScheduleEntry(const TScheduleEntry& Entry, bool UnpackGz, bool UnpackZip) {
  TSchedulePlanItem p;
  p.Key = Entry.Key;
  const std::string& source = Entry.Info.Source;
  TGzFileInfo info;
  if (UnpackGz && (IsGzFile(source) || IsGzeFile(source))) {
    if (!GetGzFileInfo(source, info)) {
      p.ErrorCode = 8;
      p.ErrorText = TrRestore("Error reading gz-header: ") + source;
      return p;
    }
    p.Key = RemoveExtension(p.Key);
    p.Compressed = true;
    p.Encrypted = info.Encrypted;
    p.Size = info.USize;
    return p;
  }
  if (UnpackZip && IsZipFile(source)) {
    const int kind = GetZipFileInfo(source, info);
    if (kind == 0) {
      p.Key = RemoveExtension(p.Key);
      p.Compressed = p.ZipCompressed = true;
      p.Encrypted = info.Encrypted;
      p.Size = info.USize;
      return p;
    }
    if (kind != 1 || info.Count < 1) {
      p.ErrorCode = 8;
      p.ErrorText = TrRestore("Error reading zip-header: ") + source;
      return p;
    }
  }
  // The size comes from the listing; an .enc key loses its extension and 30 bytes, so 1030 becomes
  // 1000 and anything under 30 becomes 0.
  p.Size = Entry.Info.FSize;
  if (IsEncFile(p.Key)) {
    p.Encrypted = true;
    p.Key = RemoveExtension(p.Key);
    p.Size = std::max<int64_t>(p.Size - EncOverhead, 0);
  }
  return p;
}
