#pragma once
// Counter, summary and date texts of the restore program (translated).
#include "common/LocaleFormats.h"
#include "common/fs/FileTimes.h"

#include <cstdint>
#include <string>

// "No files" / "1 file" / "%u files".
std::string FileCountText(uint64_t count);
// "No errors" / "1 error" / "%u errors".
std::string ErrorCountText(uint64_t errors);
// "%u of %u files restored".
std::string FilesRestoredText(uint64_t restored, uint64_t total);
// The counter line under the progress bar: with total > 0 "%u of %u files
// restored", otherwise "No files restored" / "1 file restored" / "%u files
// restored"; numbers above 9999 get thousands separators.
std::string CounterText(uint64_t restored, uint64_t total = 0);
// CounterText with its texts translated once: a run shows a counter line
// for every file.
class TCounterText {
public:
  TCounterText();
  std::string operator()(uint64_t restored, uint64_t total = 0) const;

private:
  std::string FOfTotal, FNone, FOne, FMany;  // FOfTotal and FMany with %s for the numbers
  // FMany split at its only conversion, when it has just one "%s".
  bool FSplit = false;
  std::string FManyHead, FManyTail;
};
// Summary of a directory restore in the log:
// "%u of %u files restored" + " (" + ErrorCountText + ")".
std::string RestoreSummaryLine(uint64_t restored, uint64_t total, uint64_t errors);
// Error-list summary of the directory modes: "%u files copied - %u errors".
std::string CopiedWithErrorsText(uint64_t copied, uint64_t errors);
// Error-list summary of the schedule restore: "%u of %u files restored - %u errors".
std::string RestoredWithErrorsText(uint64_t restored, uint64_t total, uint64_t errors);
// Information at the end of a schedule restore without errors:
// "%u of %u files restored (%s of %s)" with the sizes as SizeText.
std::string ScheduleSummaryText(uint64_t restored, uint64_t total, uint64_t restoredSize, uint64_t plannedSize);
// Summary of a test: "%u files tested, %u damaged", and ", %u untested"
// when encrypted files could not be checked.
std::string TestSummaryText(uint64_t tested, uint64_t damaged, uint64_t untested);
// Information at the end of a zip-page restore without errors:
// "No files copied" / "1 file copied" / "%u files copied".
std::string FilesCopiedText(uint64_t copied);

// text with its control characters (line ends, escape sequences, C1
// controls) written as \xHH, so that a file name shown on a terminal or in
// the log stays on its line and cannot pose as other lines.
std::string EscapeControls(const std::string& text);

// A number with the locale's thousands separator ("," when it has none)
// once it is above 9999.
std::string GroupedNumber(uint64_t value);
// A local date-time in the locale's short date and long time format
// ("dd.MM.yyyy hh:nn:ss", "MM/dd/yyyy hh:nn:ss am/pm", ...).
std::string LocalDateTimeText(TDateTime dt);
