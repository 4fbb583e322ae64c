/*
 * Builds the lists of zip entries a restore handles. Each list keeps only small picks, made of
 * indices plus a kind or flags, and builds every path when operator[] reaches the item.
 * PlanZipRestore sorts transfer-list rows into open, create-directory, extract and unsafe steps.
 * The two source-folder planners pick archive entries that lie inside an inner folder. Each
 * planner then runs MarkRepeats over the entries that would be written, so the first entry with a
 * given destination key keeps it and each later one is flagged as a collision.
 */
#include "restore/zip/ZipRestorePlan.h"

#include "restore/zip/ZipNames.h"
#include "common/fs/PathUtils.h"
#include "common/base/StrUtils.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

namespace {
// A file entry named like a folder ("x/") has no file name to be written under.
bool NamesFolder(std::string_view EntryPath) { return !EntryPath.empty() && IsPathDelimiter(EntryPath.back()); }

// Calls Repeat(i) for each i whose key (KeyOf(i); none: not taking part)
// an earlier one has. Keys are sorted by their hashes, so only the few
// that share a hash are made a second time, and nothing of the size of
// the keys is kept.
void MarkRepeats(size_t Count, const std::function<std::optional<std::string>(size_t)>& KeyOf,
                 const std::function<void(size_t)>& Repeat) {
  std::vector<std::pair<size_t, uint32_t>> hashes;
  for (size_t i = 0; i < Count; ++i)
    if (const std::optional<std::string> key = KeyOf(i)) hashes.emplace_back(std::hash<std::string>{}(*key), i);
  std::sort(hashes.begin(), hashes.end());
  for (size_t run = 0; run < hashes.size();) {
    size_t next = run + 1;
    while (next < hashes.size() && hashes[next].first == hashes[run].first) ++next;
    // A hash seen once cannot repeat; longer runs rebuild their keys, so distinct keys that share
    // a hash are told apart by the string sort.
    if (next - run > 1) {
      std::vector<std::pair<std::string, uint32_t>> keys;
      for (size_t j = run; j < next; ++j) keys.emplace_back(*KeyOf(hashes[j].second), hashes[j].second);
      // Sorting by key and then index puts the lowest index first: indices 0, 3 and 5 all keyed
      // "a/b" give Repeat(3) and Repeat(5).
      std::sort(keys.begin(), keys.end());
      for (size_t j = 1; j < keys.size(); ++j)
        if (keys[j].first == keys[j - 1].first) Repeat(keys[j].second);
    }
    run = next;
  }
}

// Whether EntryPath lies in folder, a path without a trailing delimiter.
bool InFolder(std::string_view EntryPath, std::string_view Folder) {
  // Whole components only: with Folder "dir", "dir/a" matches while "dir" and "dirx/a" do not; the
  // size test runs first so the index is in range.
  return Folder.empty() || (EntryPath.size() > Folder.size() && IsPathDelimiter(EntryPath[Folder.size()]) &&
                            EntryPath.substr(0, Folder.size()) == Folder);
}
}  // namespace

TZipRestoreStep TZipRestoreSteps::operator[](size_t Pos) const {
  const TPick& pick = FPicks[Pos];
  TZipRestoreStep step;
  step.Kind = pick.Kind;
  step.ListIndex = pick.ListIndex;
  if (pick.Kind == zsOpenArchive) {
    step.Path = FList->Source(pick.ListIndex);
    return step;
  }
  const bool file = FList->FileType(pick.ListIndex) == ftFile;
  if (file) step.DirIndex = FList->FileTransferInfo(pick.ListIndex).DirIndex;
  // Unsafe steps keep an empty Path, so no destination is formed for them.
  if (pick.Kind == zsUnsafe) return step;
  const std::string dest = FList->Dest(pick.ListIndex);
  // The result is not checked because PlanZipRestore already classified the row, so only rows it
  // accepted reach this point.
  if (dest.empty()) step.Path = FTarget;
  else EntryDestination(FTarget, dest, step.Path);
  return step;
}

TZipRestoreSteps PlanZipRestore(const TFileTransferList& List, const std::string& Target, bool EmptyDirs) {
  TZipRestoreSteps steps;
  // Set before the picks because the MarkRepeats key below calls steps[i], which builds paths from
  // FList and FTarget.
  steps.FList = &List;
  steps.FTarget = Target;
  std::string path;
  for (int i = 0; i < List.Count(); ++i) {
    const TFileTransferInfo& info = List.FileTransferInfo(i);
    TZipStepKind kind;
    if (info.FType == ftZipName) {
      kind = zsOpenArchive;
    } else if (IsDirEntryType(info.FType, EmptyDirs) && info.IsSelected) {
      const std::string dest = List.Dest(i);
      // A directory row with an empty destination is the target itself and is planned as
      // zsCreateDir.
      kind = dest.empty() || EntryDestination(Target, dest, path) ? zsCreateDir : zsUnsafe;
    } else if (info.FType == ftFile && info.IsSelected) {
      const std::string dest = List.Dest(i);
      kind = !NamesFolder(dest) && EntryDestination(Target, dest, path) ? zsExtract : zsUnsafe;
    } else {
      continue;
    }
    steps.FPicks.push_back({i, kind});
  }
  std::vector<TZipRestoreSteps::TPick>& picks = steps.FPicks;
  // Only extract steps take part, keyed by their full path; a later extract to the same path
  // becomes zsCollision, and directories never collide.
  MarkRepeats(
      picks.size(),
      [&](size_t i) { return picks[i].Kind == zsExtract ? std::optional<std::string>(steps[i].Path) : std::nullopt; },
      [&](size_t i) { picks[i].Kind = zsCollision; });
  return steps;
}

bool InZipFolder(std::string_view EntryPath, std::string_view Inner) {
  // "dir/" and "dir" select the same entries.
  return InFolder(EntryPath, ExcludeTrailingPathDelimiter(Inner));
}

TZipSourceItem TZipSourceItems::operator[](size_t Pos) const {
  const TPick& pick = FPicks[Pos];
  TZipSourceItem item;
  item.Index = pick.Index;
  const std::string_view name = FZip->EntryName(pick.Index);
  // Folder entries lose their trailing delimiter, so "dir/" gives the paths of "dir".
  item.EntryPath = FFolders ? ExcludeTrailingPathDelimiter(name) : std::string(name);
  item.Unsafe = pick.Unsafe;
  item.Collision = pick.Collision;
  if (!item.Unsafe) EntryDestination(FTarget, item.EntryPath, item.Dest);
  return item;
}

namespace {
TZipSourceItem SourceItem(int Index, const std::string& EntryPath, const std::string& Target) {
  TZipSourceItem item;
  item.Index = Index;
  item.EntryPath = EntryPath;
  item.Unsafe = NamesFolder(EntryPath) || !EntryDestination(Target, EntryPath, item.Dest);
  // Drops anything EntryDestination wrote before refusing.
  if (item.Unsafe) item.Dest.clear();
  return item;
}

// The entry's name as its destination below the target takes it; none
// when it has no safe one.
std::optional<std::string> DestinationName(std::string_view EntryPath) {
  bool unsafe = false;
  std::string name = NativeEntryName(EntryPath, unsafe);
  // An empty native name also counts as unsafe.
  if (NamesFolder(EntryPath) || unsafe || name.empty()) return std::nullopt;
  return name;
}
}  // namespace

TZipSourcePlan PlanZipSourceDirectory(const TZipRead& Zip, const std::string& Inner, const TTextFilter& Filter,
                                      const std::string& Target) {
  TZipSourcePlan plan;
  for (TZipSourceItems* items : {&plan.Files, &plan.Dirs}) {
    items->FZip = &Zip;
    items->FTarget = Target;
  }
  plan.Dirs.FFolders = true;
  const std::string folder = ExcludeTrailingPathDelimiter(Inner);
  for (int i = 0; i < Zip.Count(); ++i) {
    const std::string_view entry = Zip.EntryName(i);
    if (!InFolder(entry, folder)) continue;
    if (Zip.Header(i)->IsDir) {
      // Directory entries are kept whatever the filter says, and their safety is judged on the
      // name without its trailing delimiter.
      plan.Dirs.FPicks.push_back({i, !DestinationName(ExcludeTrailingPathDelimiter(entry)), false});
    } else if (Filter.MatchesFilter(ExtractFileName(entry))) {
      // Found counts every file that passes the filter, unsafe ones included.
      ++plan.Found;
      plan.Files.FPicks.push_back({i, !DestinationName(entry), false});
    }
  }
  // Destinations are the target joined with these names: equal names,
  // equal destinations.
  std::vector<TZipSourceItems::TPick>& files = plan.Files.FPicks;
  MarkRepeats(
      files.size(),
      [&](size_t i) { return files[i].Unsafe ? std::nullopt : DestinationName(Zip.EntryName(files[i].Index)); },
      [&](size_t i) { files[i].Collision = true; });
  return plan;
}

std::vector<TZipSourceItem> PlanZipSourceSelection(const TZipRead& Zip, const std::string& Inner,
                                                   const std::vector<std::string>& Names, const std::string& Target) {
  std::vector<TZipSourceItem> items;
  const std::string folder = ExcludeTrailingPathDelimiter(Inner);
  for (const std::string& name : Names) {
    const std::string entry = JoinPath(folder, name);
    items.push_back(SourceItem(Zip.IndexOf(entry), entry, Target));
  }
  MarkRepeats(
      items.size(),
      [&](size_t i) {
        // Names that are missing from the archive (Index < 0) or unsafe take no part, so only
        // items that would be written can collide.
        return items[i].Index >= 0 && !items[i].Unsafe ? std::optional<std::string>(items[i].Dest) : std::nullopt;
      },
      [&](size_t i) { items[i].Collision = true; });
  return items;
}
