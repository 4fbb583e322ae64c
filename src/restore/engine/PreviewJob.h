#pragma once
// "Preview" as the engine runs it on its driver thread: scans what a
// whole-directory or schedule restore would take (for a zip source, the
// entries of the archive or of a folder in it), shows the progress in the
// status window and the list in the preview dialog through the query.
// Restores nothing. The window and avrestore-cli share it.
#include "restore/RestoreOptions.h"
#include "restore/RestoreQuery.h"

#include <functional>

struct TPreviewOutcome {
  bool Shown = false;    // the checks passed and the list went to ShowPreview
  bool Stopped = false;  // the scan was stopped (a directory shows what it found)
};

// Stopped: Stop was pressed (besides the status window's Cancel).
TPreviewOutcome RunPreview(const TRestoreOptions& Options, TRestoreQuery& Query, const std::function<bool()>& Stopped);
