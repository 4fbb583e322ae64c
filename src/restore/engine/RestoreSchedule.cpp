// "Files from schedule": the scan of the dated runs, then the restore of
// the latest version of each file found.
#include "restore/RestoreTranslate.h"
#include "common/fs/FileUtils.h"
#include "common/fs/PathUtils.h"
#include "common/base/SafeFormat.h"
#include "common/base/StrUtils.h"
#include "common/TextFilter.h"
#include "common/base/Translate.h"
#include "restore/copy/CopyErrors.h"
#include "restore/RestoreFilter.h"
#include "restore/copy/RestoreLink.h"
#include "restore/engine/RestoreRun.h"
#include "restore/RestoreTexts.h"
#include "restore/scan/ScheduleScan.h"
#include "restore/zip/ZipSource.h"

#include <algorithm>
#include <cmath>

// Scans the schedule source for the files that match the filter, then restores the entry found for
// each of them into the target. ScanSchedule refuses zip sources and missing directories, builds
// the filter and runs ScheduleScan behind a status window whose stop test also waits out a pause
// and ends with the run. Schedule plans each entry (worker kind, size, key, header error) and
// sends small, unencrypted, non-link files to the pool. Every other file first waits until the
// pool's pending reports have run, so the log, the counters and the query see the files in list
// order. A test run ends with the summary, any other with the finish message and the restored and
// planned sizes.
bool TRestoreRun::ScanSchedule(TScheduleList& list, bool& stopped) {
  stopped = false;
  if (IsZipSource(FOpt.Source)) {
    FQuery.Error(TrRestore("Zip archives are not supported to restore files from schedule!"));
    return false;
  }
  if (!DirectoryExists(FOpt.Source)) {
    FQuery.Error(SafeFormat(TrRestore("Directory \"%s\" not found!"), {FOpt.Source}));
    return false;
  }
  TTextFilter filter(true, true);
  if (!MakeRestoreFilter(FOpt, filter, FQuery)) return false;
  FQuery.StatusShow(TrRestore("Scanning directories"), "", true);
  FQuery.CurrentFile(TrRestore("Searching for files"));
  FQuery.ProgressMoving(true);
  TScanCallbacks callbacks;
  callbacks.Stopped = [this] {
    FControl.WaitWhilePaused();
    return FQuery.StatusStopped() || !Restoring();
  };
  callbacks.Status = [this](const std::string& text) { FQuery.StatusText(text); };
  callbacks.Counter = [this](size_t found) {
    FQuery.StatusInfo(TrRestore("Found: ") + SafeFormat(TrRestore("%u files"), {static_cast<unsigned long long>(found)}));
  };
  const bool complete = ScheduleScan(FOpt, filter, callbacks, list);
  FQuery.ProgressMoving(false);
  FQuery.StatusClose();
  FQuery.CurrentFile("");
  // ScheduleScan returns false only when its Stopped callback ended it, so an incomplete scan
  // counts as the user's stop.
  stopped = !complete;
  return complete;
}

void TRestoreRun::Schedule() {
  TScheduleList list;
  bool stopped;
  // The scan has already shown any error; only a stop is passed on in the result.
  if (!ScanSchedule(list, stopped)) {
    Result.Stopped = stopped;
    return;
  }
  const uint64_t count = static_cast<uint64_t>(list.Count());
  if (count == 0) {
    FQuery.Error(TrRestore("No matching files for Restore found!"));
    return;
  }
  if (!CheckTarget(true)) return;
  // A test writes nothing: nothing to confirm.
  if (!Testing() && !FQuery.Confirm(TrRestore("Restore files") + "\r\n" +
                          SafeFormat(TrRestore("%s found - start restore?"), {FileCountText(count)}),
                      true))
    return;
  EnterRunning();
  uint64_t plannedSize = 0, restoredSize = 0;
  bool cancelled = false;
  // The end of a file whose worker ran, or that failed before (code):
  // the failure reported once, with the header's line when there is one.
  const auto ended = [&](const std::string& source, uint32_t code, const std::string& failure) {
    // Code 0 needs nothing here: restored and kept files are counted where they end. A header
    // failure puts its own first line in the error list instead of the source name.
    if (code != 0 && failure.empty())
      FileFailed(source, CopyErrorMessage(code));
    else if (code != 0) {
      CountFailure(failure, CopyErrorMessage(code));
      Outcome(fsFailed, source, CopyErrorMessage(code));
    }
  };
  // What the query and the log see first of each file.
  const auto started = [this, &list](int m) {
    FQuery.CurrentFile(list[m].Key);
    FLog.Restore(list[m].Key, FTarget);
  };
  const TPoolScope poolScope(*this);
  // Cancel at the password question sets cancelled and ends the loop like a Stop.
  for (int m = 0; m < list.Count() && Restoring() && !cancelled; ++m) {
    const TScheduleEntry& e = list[m];
    const std::string& source = e.Info.Source;
    const TSchedulePlanItem plan = PlanScheduleEntry(e, FOpt.UnpackGz, FOpt.UnpackZip);
    const TWorkerKind kind = !plan.Compressed ? wkCopy : plan.ZipCompressed ? wkUnzip : wkGunzip;
    const bool encrypted = plan.Encrypted;
    const int64_t size = plan.Size;
    const std::string key = plan.Key;
    uint32_t code = plan.ErrorCode;
    const std::string failure = plan.ErrorText;  // first error-list line of a header failure
    plannedSize += static_cast<uint64_t>(size);
    const std::string dest = FTarget + key;
    // A destination naming the source file fails before any folder is made or worker runs.
    if (code == 0 && ReplacesSource(dest, source)) code = ceDestIsSource | ceOpCopy;
    // A file for the pool: its folder made, the overwrite rule asked, the
    // rest at its report. Before any other, the pooled files are reported.
    const bool pooled = code == 0 && PoolTakes(kind, encrypted, std::max(e.Info.FSize, size)) &&
                        !PoolPending(dest) && !IsReparsePoint(source) &&
                        MakeDestinationDir(ExtractFileDir(dest)).empty();
    // The pool test takes the larger of the file's size and the planned size. A destination still
    // pending in the pool stays on the driver, so two writes to one name never overlap. Links also
    // stay on the driver.
    if (!pooled) PoolFinish();
    if (pooled && MayReplace(dest, RestoredTime(source, kind))) {
      // The progress lags one point behind the share already done: m 0 of 4 gives -1, clamped to
      // 0; m 2 of 4 gives 49.
      const int progress = std::max(0, static_cast<int>(std::lround(m * 100.0 / count - 1)));
      PoolRestore(
          source, dest, kind,
          [this, &started, m, progress] {
            started(m);
            FQuery.Progress(progress);
          },
          [this, &ended, &restoredSize, source, size, count](uint32_t code) {
            if (code == 0) {
              restoredSize += static_cast<uint64_t>(size);
              CountRestored(source, count);
            }
            ended(source, code, {});
          });
      // Waiting here holds the driver from queuing more pooled files while the run is paused.
      FControl.WaitWhilePaused();
      continue;
    }
    if (pooled) {
      // Kept, on the driver: never reported after a file Stop dropped.
      PoolFinish();
      started(m);
      FLog.NotOverwritten();
      Outcome(fsKept, source);
      FControl.WaitWhilePaused();
      continue;
    }
    started(m);
    if (code == 0) {
      const std::string refused = MakeDestinationDir(ExtractFileDir(dest));
      if (!refused.empty()) {
        FileFailed(source, refused);
        // FileFailed has already counted and reported the file, so ended is skipped.
        continue;
      }
      if (IsReparsePoint(source)) {
        // A link is restored as a link: what it points to is not read.
        if (!MayReplace(dest, 0)) {
          FLog.NotOverwritten();
          Outcome(fsKept, source);
        } else if (!Testing() && CopyLink(source, dest) != 0) {
          // The failure code reaches ended below, which counts and reports it once.
          code = ceCreateFile | ceOpCopy;
        } else {
          if (!Testing()) FDirs.LinkMade(dest);
          CountRestored(source, count);
        }
      } else if (MayReplace(dest, RestoredTime(source, kind))) {
        FQuery.Progress(std::max(0, static_cast<int>(std::lround(m * 100.0 / count - 1))));
        const TEntryResult r = RestoreEntry(source, dest, kind, encrypted, true);
        if (r.Outcome == eoCancel) cancelled = true;
        // Skip or Cancel counts as a refused password only while the run goes on; a Stop adds no
        // error.
        if (r.Outcome != eoDone && Restoring()) PasswordRefused(source);
        if (r.Outcome == eoDone) {
          code = r.Code;
          if (code == 0) {
            restoredSize += static_cast<uint64_t>(size);
            CountRestored(source, count);
          }
        }
      } else {
        FLog.NotOverwritten();
        Outcome(fsKept, source);
      }
    }
    FControl.WaitWhilePaused();
    ended(source, code, failure);
  }
  // Runs the reports of the pooled files still pending before the final progress and counts.
  PoolFinish();
  FQuery.Progress(100);
  if (Testing()) {
    Summary(count);
    return;
  }
  // The information text carries the restored and planned sizes summed over the loop.
  Finish(count, ScheduleSummaryText(FRestored, count, restoredSize, plannedSize),
         RestoredWithErrorsText(FRestored, count, FErrors));
}
