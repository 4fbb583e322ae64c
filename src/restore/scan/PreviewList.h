#pragma once
// The preview of what a whole-directory or schedule restore would take,
// as the list of lines the preview dialog shows: a header line
// "*./" + relative directory (with the number of file lines below it) and
// file lines " " + name + "|" + modified + "|" + size.
#include "restore/scan/DirectoryScan.h"
#include "restore/RestoreOptions.h"
#include "restore/RestoreQuery.h"
#include "restore/scan/ScheduleScan.h"

#include <cstdint>
#include <string>
#include <vector>

TPreviewLine PreviewHeaderLine(const std::string& RelDir, int Count = 0);
TPreviewLine PreviewFileLine(const std::string& Name, TDateTime Modified, int64_t Size);

// The columns of a line as the dialog shows them.
struct TPreviewColumns {
  bool Header = false;
  bool Excluded = false;  // a line starting with "#"
  std::string Name;       // header: "./" + relative directory
  std::string Modified;   // header: its file count ("No files", "1 file", "%u files")
  std::string Size;
};
TPreviewColumns PreviewColumns(const TPreviewLine& Line);

// "No files", "1 file totaling %s" or "%u files totaling %s".
std::string PreviewSummary(uint64_t Files, uint64_t TotalSize);

// Whole directory: a header per scanned directory, its files (by name with
// "Include", otherwise in restore order); the summary gets " (≤ date)" with
// "Include". Empty directories' headers are hidden first unless empty
// directories are restored.
TRestorePreview DirectoryPreview(const TRestoreOptions& Options, const std::vector<TScannedDirectory>& Dirs);
// Schedule: the list in order, a header whenever the directory of a key
// differs from the previous one.
TRestorePreview SchedulePreview(const TRestoreOptions& Options, const TScheduleList& List);
