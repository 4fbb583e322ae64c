/*
 * Formats the text lines of the --list and --versions listings. Every line goes through Columns,
 * so headers, rules, file lines and totals share one layout, and paths pass through
 * EscapeControls. ShellLine quotes the command that restores a version.
 */
#include "restore/app/ListingText.h"

#include "common/base/SafeFormat.h"
#include "restore/DayNumbers.h"
#include "restore/RestoreTexts.h"
#include "restore/RestoreTranslate.h"

#include <cstdio>

namespace {

// Kind, size and date in columns of fixed width, then the rest.
std::string Columns(const std::string& kind, const std::string& size, const std::string& date,
                    const std::string& rest) {
  char buf[128];
  // Kind is left-aligned in 10 characters, size right-aligned in 12, and date left-aligned in 19.
  // These widths are minimums, so a longer value pushes the rest to the right; output of these
  // columns beyond 127 characters is cut by the buffer.
  std::snprintf(buf, sizeof buf, "%-10s %12s  %-19s  ", kind.c_str(), size.c_str(), date.c_str());
  return buf + rest + "\n";
}

std::string Rule() { return Columns("---------", "------------", "-------------------", "----"); }

}  // namespace

std::string ListingHeader() {
  return Columns(TrRestore("Kind"), TrRestore("Size"), TrRestore("Date"), TrRestore("Path")) + Rule();
}

std::string ListingLine(const TListedFile& f) {
  return Columns(BackupKindName(f.Kind), std::to_string(f.Size), IsoDateTimeText(f.Time), EscapeControls(f.Path));
}

std::string ListingTotals(uint64_t files, uint64_t bytes) {
  // The totals line puts the byte count under the sizes and the file count text in the path
  // column.
  return Rule() + Columns("", std::to_string(bytes), "", FileCountText(files));
}

std::string VersionHeader() {
  return Columns(TrRestore("Kind"), TrRestore("Size"), TrRestore("Date"), TrRestore("Run")) + Rule();
}

std::string VersionLines(const TFileVersion& v) {
  std::string where = EscapeControls(v.Run + "/" + v.File.Path);
  if (v.SecurityCopy) where += " " + TrRestore("(security copy)");
  std::vector<std::string> words{"avrestore-cli"};
  words.insert(words.end(), v.Arguments.begin(), v.Arguments.end());
  // The translated placeholder goes through ShellLine like the arguments, so it is quoted when its
  // translation needs it.
  words.push_back(TrRestore("TARGET"));
  return Columns(BackupKindName(v.File.Kind), std::to_string(v.File.Size), IsoDateTimeText(v.File.Time), where) +
         "    " + EscapeControls(ShellLine(words)) + "\n";
}

std::string ShellLine(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& w : words) {
    if (!line.empty()) line += ' ';
    // Words made only of these characters stay bare. Any other word, the empty word included, is
    // single-quoted, and each "'" inside becomes '\'' (close, escaped quote, reopen), so it's
    // gives 'it'\''s'.
    const bool plain = !w.empty() && w.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                         "0123456789-_./:=+,@%") == std::string::npos;
    if (plain) {
      line += w;
      continue;
    }
    line += '\'';
    for (const char c : w) line += c == '\'' ? std::string("'\\''") : std::string(1, c);
    line += '\'';
  }
  return line;
}
