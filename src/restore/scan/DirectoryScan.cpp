#include "restore/scan/DirectoryScan.h"

#include "common/fs/DirListing.h"
#include "restore/copy/GzHeader.h"
#include "common/fs/FileUtils.h"
#include "common/fs/PathUtils.h"
#include "common/base/SafeFormat.h"
#include "common/base/Translate.h"

TBackupName MapBackupName(const std::string& M, bool UnpackGz, bool UnpackZip) {
  TBackupName b;
  if (UnpackGz && (IsGzFile(M) || IsGzeFile(M))) {
    b.Name = RemoveExtension(M);
    b.Compressed = true;
    b.Encrypted = IsGzeFile(M);
  } else if (UnpackZip && IsZipFile(M)) {
    b.Name = RemoveExtension(M);
    b.Compressed = b.ZipCompressed = true;
  } else if (IsEncFile(M)) {
    b.Name = RemoveExtension(M);
    b.Encrypted = true;
  } else {
    b.Name = M;
  }
  return b;
}

TDirectoryScanner::TDirectoryScanner(const TRestoreOptions& Options, const TTextFilter& Filter)
    : FOptions(Options), FFilter(Filter), FCopies(Options) {}

bool TDirectoryScanner::ScanLevel(const std::string& Root, const std::string& Rel, const TScanCallbacks& Callbacks,
                                  TDirectoryLevel& Level) const {
  Level = TDirectoryLevel();
  const std::string dir = Rel.empty() ? Root : JoinPath(Root, Rel);
  // Links are not followed: a linked tree may lie anywhere, even above.
  if (IsReparsePoint(ExcludeTrailingPathDelimiter(dir))) {
    Level.Skipped = true;
    return true;
  }
  // Files are described by kind, size and time here; their attributes are
  // read by the worker from the open file.
  const std::vector<TFindData> entries = ListDirectory(dir, "*", 0x01FF, false, &Level.Unreadable);
  for (const TFindData& e : entries) {
    if (Callbacks.Stop()) return false;
    if (IsDirectoryEntry(e) && !IsLinkEntry(e)) continue;
    // A link is restored as a link under its own name: nothing it points
    // to is read.
    const bool link = IsLinkEntry(e);
    TBackupName b;
    if (link)
      b.Name = e.Name;
    else
      b = MapBackupName(e.Name, FOptions.UnpackGz, FOptions.UnpackZip);
    if (!FFilter.MatchesFilter(b.Name)) continue;
    ++Level.Found;
    TDateTime time = 0;
    FileTimeToLocalDateTime(e.LastWriteTime, time);
    TFileCopyInfo info(e.Name, time, b.Compressed, b.ZipCompressed, b.Encrypted);
    info.Link = link;
    info.FSize = static_cast<int64_t>(e.Size);
    FCopies.Apply(b.Name, info, Level.Files);
  }
  if (FOptions.SubDirs)
    for (const TFindData& e : entries) {
      if (!IsDirectoryEntry(e) || IsLinkEntry(e)) continue;
      // A destination inside the source is not part of the backup: restoring
      // it into itself would nest without end.
      if (!FOptions.Target.empty() && SameFile(JoinPath(dir, e.Name), ExcludeTrailingPathDelimiter(FOptions.Target)))
        continue;
      Level.SubDirs.push_back(e);
    }
  return true;
}

namespace {
bool ScanTree(const TDirectoryScanner& Scanner, const std::string& Root, const std::string& Rel,
              const TScanCallbacks& Callbacks, std::vector<TScannedDirectory>& Out, size_t& Files) {
  Callbacks.ShowStatus(Rel.empty() ? Root : JoinPath(Root, Rel));
  TDirectoryLevel level;
  const bool complete = Scanner.ScanLevel(Root, Rel, Callbacks, level);
  if (level.Skipped) return true;
  Files += level.Files.size();
  Callbacks.ShowCount(Files);
  Out.push_back({Rel, std::move(level.Files), level.Found});
  if (!complete) return false;
  for (const TFindData& sub : level.SubDirs)
    if (!ScanTree(Scanner, Root, Rel.empty() ? sub.Name : JoinPath(Rel, sub.Name), Callbacks, Out, Files))
      return false;
  return true;
}
}  // namespace

bool ScanDirectory(const TRestoreOptions& Options, const TTextFilter& Filter, const TScanCallbacks& Callbacks,
                   std::vector<TScannedDirectory>& Out) {
  Out.clear();
  TDirectoryScanner scanner(Options, Filter);
  size_t files = 0;
  return ScanTree(scanner, ExcludeTrailingPathDelimiter(Options.Source), "", Callbacks, Out, files);
}
