#include "restore/zip/ZipRestorePlan.h"

#include "restore/zip/ZipNames.h"
#include "common/fs/PathUtils.h"
#include "common/base/StrUtils.h"

#include <string_view>
#include <unordered_set>

namespace {
// A file entry named like a folder ("x/") has no file name to be written under.
bool NamesFolder(const std::string& EntryPath) { return !EntryPath.empty() && IsPathDelimiter(EntryPath.back()); }
// Destinations taken by earlier files of a plan.
class TTakenNames {
public:
  // False when path was taken before.
  bool Take(const std::string& path) { return FNames.insert(path).second; }

private:
  std::unordered_set<std::string_view> FNames;  // views of the plan's paths
};
}  // namespace

std::vector<TZipRestoreStep> PlanZipRestore(const TFileTransferList& List, const std::string& Target, bool EmptyDirs) {
  std::vector<TZipRestoreStep> steps;
  for (int i = 0; i < List.Count(); ++i) {
    const TFileTransferInfo& info = List.FileTransferInfo(i);
    TZipRestoreStep step;
    step.ListIndex = i;
    if (info.FType == ftZipName) {
      step.Kind = zsOpenArchive;
      step.Path = info.FSource;
    } else if (IsDirEntryType(info.FType, EmptyDirs) && info.IsSelected) {
      step.Kind = zsCreateDir;
      if (info.FDest.empty()) step.Path = Target;
      else if (!EntryDestination(Target, info.FDest, step.Path)) step.Kind = zsUnsafe;
    } else if (info.FType == ftFile && info.IsSelected) {
      step.Kind = !NamesFolder(info.FDest) && EntryDestination(Target, info.FDest, step.Path) ? zsExtract : zsUnsafe;
      step.DirIndex = info.DirIndex;
    } else {
      continue;
    }
    steps.push_back(std::move(step));
  }
  // After the vector is complete: the views stay valid.
  TTakenNames taken;
  for (TZipRestoreStep& step : steps)
    if (step.Kind == zsExtract && !taken.Take(step.Path)) step.Kind = zsCollision;
  return steps;
}

bool InZipFolder(const std::string& EntryPath, const std::string& Inner) {
  const std::string folder = ExcludeTrailingPathDelimiter(Inner);
  if (folder.empty()) return true;
  return EntryPath.size() > folder.size() && IsPathDelimiter(EntryPath[folder.size()]) &&
         EntryPath.compare(0, folder.size(), folder) == 0;
}

namespace {
TZipSourceItem SourceItem(int Index, const std::string& EntryPath, const std::string& Target) {
  TZipSourceItem item;
  item.Index = Index;
  item.EntryPath = EntryPath;
  item.Unsafe = NamesFolder(EntryPath) || !EntryDestination(Target, EntryPath, item.Dest);
  if (item.Unsafe) item.Dest.clear();
  return item;
}

void MarkCollisions(std::vector<TZipSourceItem>& Items) {
  TTakenNames taken;
  for (TZipSourceItem& item : Items)
    if (item.Index >= 0 && !item.Unsafe && !taken.Take(item.Dest)) item.Collision = true;
}
}  // namespace

TZipSourcePlan PlanZipSourceDirectory(const TZipRead& Zip, const std::string& Inner, const TTextFilter& Filter,
                                      const std::string& Target) {
  TZipSourcePlan plan;
  for (int i = 0; i < Zip.Count(); ++i) {
    const TPkHeader* h = Zip.Header(i);
    const std::string entry = Zip.Filename(i);
    if (!InZipFolder(entry, Inner)) continue;
    if (h->IsDir) {
      plan.Dirs.push_back(SourceItem(i, ExcludeTrailingPathDelimiter(entry), Target));
    } else if (Filter.MatchesFilter(ExtractFileName(entry))) {
      ++plan.Found;
      plan.Files.push_back(SourceItem(i, entry, Target));
    }
  }
  MarkCollisions(plan.Files);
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
  MarkCollisions(items);
  return items;
}
