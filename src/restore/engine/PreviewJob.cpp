/*
 * RunPreview refuses a zip source in schedule mode, checks that the source exists and builds the
 * restore filter. It then scans with status callbacks that show progress and honour both the
 * caller's stop and the status window's Cancel. A zip source is read entry by entry, a schedule
 * through ScheduleScan and a directory through ScanDirectory. The preview goes to ShowPreview only
 * when the scan completed; a directory scan always counts as complete and shows what it found.
 */
#include "restore/engine/PreviewJob.h"

#include "common/base/Exceptions.h"
#include "common/fs/FileTimes.h"
#include "common/fs/FileUtils.h"
#include "common/fs/PathUtils.h"
#include "common/base/SafeFormat.h"
#include "common/TextFilter.h"
#include "restore/RestoreFilter.h"
#include "restore/scan/DirectoryScan.h"
#include "restore/scan/PreviewList.h"
#include "restore/RestoreTranslate.h"
#include "restore/scan/ScheduleScan.h"
#include "restore/zip/ZipRead.h"
#include "restore/zip/ZipRestorePlan.h"
#include "restore/zip/ZipSource.h"

#include <map>

namespace {
// The entries below the folder inside the archive that pass the filter,
// one header per folder of the archive.
bool ZipPreview(const TRestoreOptions& O, const std::string& Archive, const std::string& Inner,
                const TTextFilter& Filter, TRestoreQuery& Query, const std::function<bool()>& Stopped,
                TRestorePreview& Preview) {
  // Collected per folder first, so each header line can state its file count.
  struct TFileLine {
    std::string Name;
    TDateTime Time;
    int64_t Size;
  };
  std::map<std::string, std::vector<TFileLine>> dirs;
  uint64_t files = 0, total = 0;
  try {
    TZipRead reader(Archive, "", 0, ZipDefaultBufferSize);
    reader.ReadDirectory();
    const std::string prefix = Inner.empty() ? std::string() : WithTrailingDelimiter(Inner);
    for (int i = 0; i < reader.Count(); ++i) {
      if (Stopped()) return false;
      const TPkHeader* h = reader.Header(i);
      const std::string path = reader.Filename(i);
      // Folder entries, missing headers and paths outside the inner folder are skipped.
      if (!h || h->IsDir || !InZipFolder(path, Inner)) continue;
      const std::string rel = path.substr(prefix.size());
      const std::string name = ExtractFileName(rel);
      // The filter sees only the file's name, not its folder.
      if (!Filter.MatchesFilter(name)) continue;
      const size_t slash = rel.rfind('/');
      const std::string dir = slash == std::string::npos ? std::string() : rel.substr(0, slash);
      // The map keeps folders sorted by name, so the top level ("") comes first.
      dirs[dir].push_back({name, DosTimeToDateTime(h->TimeStamp), h->USize});
      ++files;
      total += static_cast<uint64_t>(h->USize);
    }
  } catch (const Exception& e) {
    Query.Error(e.what());
    return false;
  }
  for (const auto& [dir, list] : dirs) {
    Preview.Lines.push_back(PreviewHeaderLine(dir, static_cast<int>(list.size())));
    for (const TFileLine& f : list) Preview.Lines.push_back(PreviewFileLine(f.Name, f.Time, f.Size));
  }
  Preview.Title = TrRestore("Files selected for restore");
  Preview.BaseDir = O.Source;
  Preview.Summary = PreviewSummary(files, total);
  // With EmptyDirs the dialog shows only selected entries; otherwise only non-empty folders.
  Preview.Show = O.EmptyDirs ? psOnlySelected : psOnlyNotEmpty;
  return true;
}
}  // namespace

TPreviewOutcome RunPreview(const TRestoreOptions& O, TRestoreQuery& Query, const std::function<bool()>& Stopped) {
  TPreviewOutcome outcome;
  std::string archive, inner;
  const bool zip = SplitZipSource(O.Source, archive, inner);
  if (zip && O.Mode == rmSchedule) {
    Query.Error(TrRestore("Zip archives are not supported to restore files from schedule!"));
    return outcome;
  }
  if (zip ? !FileExists(archive) : !DirectoryExists(O.Source)) {
    Query.Error(zip ? SafeFormat(TrRestore("File\r\n\"%s\"\r\nnot found!"), {archive})
                    : SafeFormat(TrRestore("Directory \"%s\" not found!"), {O.Source}));
    return outcome;
  }
  TTextFilter filter(true, true);
  if (!MakeRestoreFilter(O, filter, Query)) return outcome;

  Query.StatusShow(TrRestore("Scanning directories"), O.Source, true);
  TScanCallbacks callbacks;
  // Either the caller's stop or the status window's Cancel ends the scan.
  callbacks.Stopped = [&Query, &Stopped] { return Stopped() || Query.StatusStopped(); };
  callbacks.Status = [&Query](const std::string& text) { Query.StatusText(text); };
  callbacks.Counter = [&Query](size_t found) {
    Query.StatusInfo(TrRestore("Found: ") +
                     SafeFormat(TrRestore("%u files"), {static_cast<unsigned long long>(found)}));
  };
  TRestorePreview preview;
  bool complete;
  if (zip) {
    complete = ZipPreview(O, archive, inner, filter, Query, callbacks.Stopped, preview);
  } else if (O.Mode == rmSchedule) {
    TScheduleList list;
    complete = ScheduleScan(O, filter, callbacks, list);
    if (complete) preview = SchedulePreview(O, list);
  } else {
    // Cancelled, it shows the lines collected so far.
    std::vector<TScannedDirectory> dirs;
    outcome.Stopped = !ScanDirectory(O, filter, callbacks, dirs);
    preview = DirectoryPreview(O, dirs);
    // A stopped directory scan still counts as complete, so its partial list is shown and
    // outcome.Stopped records the stop.
    complete = true;
  }
  Query.StatusClose();
  if (!complete) {
    // An incomplete zip or schedule scan shows nothing. Stopped is asked again, so a failure
    // without a stop reports false.
    outcome.Stopped = callbacks.Stopped();
    return outcome;
  }
  Query.ShowPreview(preview);
  outcome.Shown = true;
  return outcome;
}
