// "Selected files" and "Open selected file".
#include "restore/RestoreTranslate.h"
#include "common/fs/FileUtils.h"
#include "common/fs/PathUtils.h"
#include "common/base/SafeFormat.h"
#include "common/base/Translate.h"
#include "restore/copy/CopyErrors.h"
#include "restore/engine/RestoreRun.h"
#include "restore/RestoreTexts.h"
#include "restore/zip/ZipNames.h"
#include "restore/zip/ZipSource.h"

namespace {
// The archive is checked for a zip source and the directory for any other source. The folder
// inside the archive is not looked at here. The missing path is reported through query.Error.
bool SourceExists(TRestoreQuery& query, const std::string& source, bool zip, const std::string& archive) {
  if (zip) {
    if (FileExists(archive)) return true;
    query.Error(SafeFormat(TrRestore("File\r\n\"%s\"\r\nnot found!"), {archive}));
    return false;
  }
  if (DirectoryExists(source)) return true;
  query.Error(SafeFormat(TrRestore("Directory \"%s\" not found!"), {source}));
  return false;
}
}  // namespace

void TRestoreRun::SelectedFiles() {
  // With notEmptyCheck false, a destination that already holds files is used without asking.
  if (!CheckTarget(false)) return;
  std::string archive, inner;
  const bool zip = SplitZipSource(FOpt.Source, archive, inner);
  if (!SourceExists(FQuery, FOpt.Source, zip, archive)) return;
  // The run is entered before the empty-selection check. That check then undoes Started, after the
  // counters and the engine's error list have already been cleared.
  EnterRunning();
  if (FOpt.SelectedNames.empty()) {
    FQuery.Error(TrRestore("No files selected!"));
    Result.Started = false;
    return;
  }
  if (zip) {
    SelectedFromZip(archive, inner);
    return;
  }
  const uint64_t selected = FOpt.SelectedNames.size();
  uint64_t processed = 0;
  for (const std::string& name : FOpt.SelectedNames) {
    // Restoring is tested both before and after the pause, so a Stop pressed while paused ends the
    // loop before the next file is touched.
    if (!Restoring()) break;
    FControl.WaitWhilePaused();
    if (!Restoring()) break;
    const std::string source = JoinPath(FOpt.Source, name);
    // processed counts the files reached, not the files selected. Summary gets this number as its
    // total, so a stopped run reports only what it reached.
    ++processed;
    FQuery.CurrentFile(source);
    FLog.Restore(source, FTarget);
    // A name with folders keeps them below the destination.
    bool unsafe = false;
    // Example: for the name "a/b.txt", ExtractFileDir gives "a", and the file goes to FTarget +
    // the native form of "a". FTarget already ends in a delimiter. A name with no folder, or an
    // unsafe one, lands directly in FTarget.
    const std::string sub = NativeEntryName(ExtractFileDir(name), unsafe);
    const std::string dir = sub.empty() || unsafe ? FTarget : FTarget + sub;
    // The subfolder is created only for an existing source file and only outside a test.
    if (dir != FTarget && FileExists(source, true) && !Testing()) ForceDirectories(dir);
    const TEntryResult r = RestoreToDirectory(source, dir, false);
    // A file that Stop interrupted is neither counted nor logged.
    if (!Restoring() || !CountSelected(r, source, selected)) break;
  }
  // Summary also runs after a Stop or a refused password, using the count reached so far.
  Summary(processed);
}

void TRestoreRun::OpenSelectedFile(const std::string& name) {
  // The file is restored into the engine's AvTempDir and then opened. It never goes to the
  // destination.
  const std::string dir = FEngine.AvTempDir();
  if (dir.empty() || !ForceDirectories(dir)) {
    FQuery.Error(CopyErrorMessage(ceCreateDir));
    return;
  }
  std::string archive, inner;
  const TEntryResult r = SplitZipSource(FOpt.Source, archive, inner)
                             ? OpenFromZip(archive, inner, name, dir)
                             : RestoreToDirectory(JoinPath(FOpt.Source, name), dir, true);
  // Cancel, skip and kept end quietly. OpenFromZip uses kept after it has already shown the entry
  // count of a multi-entry archive.
  if (r.Outcome != eoDone) return;
  if (r.Code != 0) {
    Result.Errors = 1;
    FQuery.Error(CopyErrorMessage(r.Code));
    return;
  }
  // Without a password, an encrypted file is written as dest + ".enc". That copy is what gets
  // opened.
  const std::string& dest = r.Dest;
  if (!FileExists(dest)) {
    FQuery.Error(SafeFormat(TrRestore("File\r\n\"%s\"\r\nnot found!"), {dest}));
    return;
  }
  Result.Restored = 1;
  Result.OpenedFile = dest;
  if (!FQuery.OpenFile(dest)) FQuery.Error(TrRestore("File name association not found or invalid!"));
}

// Returns false only for a refused password (cancel or skip), and the caller's loop then stops.
// When fewer than two files are selected outside a test, failures go straight to an error dialog
// and ShownErrors, not into the error list. With more files, or in a test, they are collected for
// the summary.
bool TRestoreRun::CountSelected(const TEntryResult& r, const std::string& name, uint64_t selected) {
  if (r.Outcome == eoCancel || r.Outcome == eoSkip) {
    // A single file was refused by the user just now: no message for that.
    if (selected < 2 && !Testing())
      ++Result.ShownErrors;
    else
      PasswordRefused(name);
    return false;
  }
  if (r.Outcome == eoKept) {
    FLog.NotOverwritten();
    Outcome(fsKept, name);
  } else if (r.Code != 0) {
    const std::string message = CopyErrorMessage(r.Code);
    if (selected < 2 && !Testing()) {
      FLog.Error(message);
      ++Result.ShownErrors;
      FQuery.Error(message);
      Outcome(fsFailed, name, message);
    } else {
      FileFailed(name, message);
    }
  } else {
    CountRestored(name, selected);
  }
  return true;
}
