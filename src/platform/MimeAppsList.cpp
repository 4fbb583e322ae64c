/*
 * Edits and reads the default-application lists in mimeapps.list text line by line, so every line
 * it does not change comes back byte for byte. Each public function splits the text with
 * SplitLines and marks the lines inside [Default Applications] groups with DefaultGroupLines. It
 * then parses key=value lines with ParseEntry, rewrites only the value span of matching lines, and
 * rebuilds the text with JoinLines. Adding and removing share WithoutItem, so an add first drops
 * the id and then puts it back in front.
 */
#include "platform/MimeAppsList.h"

#include <algorithm>

namespace {
constexpr std::string_view DefaultSection = "Default Applications";

// The text as lines plus whether it ended with a line break, which is enough to rebuild it
// exactly.
struct TListText {
  std::vector<std::string> Lines;  // without '\n'; a '\r' stays part of the line
  // False only for non-empty text whose last character is not '\n'; JoinLines then leaves the last
  // line without a break.
  bool FinalNewline = true;
};

TListText SplitLines(std::string_view text) {
  TListText t;
  // Empty text counts as ending with a newline, so lines appended to it later each get a break.
  t.FinalNewline = text.empty() || text.back() == '\n';
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      // The piece after the final '\n' becomes a line only when it is non-empty: "a\nb" gives
      // {"a","b"} with FinalNewline false, and "a\n" gives {"a"}.
      t.Lines.emplace_back(text.substr(start));
      break;
    }
    t.Lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return t;
}

std::string JoinLines(const TListText& t) {
  std::string r;
  for (size_t i = 0; i < t.Lines.size(); ++i) {
    r += t.Lines[i];
    // Every line but the last gets '\n', and the last gets one only with FinalNewline, so
    // SplitLines followed by JoinLines returns the input.
    if (i + 1 < t.Lines.size() || t.FinalNewline) r += '\n';
  }
  return r;
}

std::string_view Stripped(std::string_view s) {
  // Blanks are space, tab and '\r', so CRLF lines compare like LF lines; an all-blank line gives
  // the empty view.
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

bool IsBlank(std::string_view line) { return Stripped(line).empty(); }

// The group name of a "[name]" line, or false for other lines.
bool IsHeader(std::string_view line, std::string_view& name) {
  const std::string_view s = Stripped(line);
  if (s.size() < 2 || s.front() != '[' || s.back() != ']') return false;
  // The name is taken as written between the brackets, so "[ Default Applications ]" does not
  // match the default group.
  name = s.substr(1, s.size() - 2);
  return true;
}

// A "key=value" line: the key, and where the value starts (blanks after
// '=' belong to the separator) and ends (before a '\r').
struct TEntry {
  std::string_view Key;
  size_t ValueStart = 0;
  size_t ValueEnd = 0;
};

bool ParseEntry(std::string_view line, TEntry& e) {
  const std::string_view s = Stripped(line);
  // Blank lines, '#' comments and group headers are not entries, even when they hold '='.
  if (s.empty() || s.front() == '#' || s.front() == '[') return false;
  // The '=' is searched in the raw line, so ValueStart and ValueEnd index the line itself and
  // ReplaceValue can splice into it; for "a/b = x;\r" the span runs from 6 to 8, which is "x;".
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  e.Key = Stripped(line.substr(0, eq));
  e.ValueStart = line.find_first_not_of(" \t", eq + 1);
  e.ValueEnd = line.size();
  if (e.ValueEnd > 0 && line[e.ValueEnd - 1] == '\r') --e.ValueEnd;
  // An empty or all-blank value becomes the empty span at ValueEnd, so a splice still keeps the
  // '\r'.
  if (e.ValueStart == std::string_view::npos || e.ValueStart > e.ValueEnd) e.ValueStart = e.ValueEnd;
  return true;
}

// For every line, whether it lies in a [Default Applications] group
// (headers themselves count as outside).
std::vector<bool> DefaultGroupLines(const std::vector<std::string>& lines) {
  // Lines before the first header lie outside every group.
  std::vector<bool> in(lines.size(), false);
  bool inside = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view name;
    // Each header decides for the lines up to the next header, so several [Default Applications]
    // groups are all marked.
    if (IsHeader(lines[i], name)) inside = name == DefaultSection;
    else in[i] = inside;
  }
  return in;
}

// The value with every item equal to id removed, separators included, the
// rest kept as written.
std::string WithoutItem(std::string_view value, std::string_view id, bool& removed) {
  std::string r;
  size_t start = 0;
  for (;;) {
    const size_t semi = value.find(';', start);
    // For the last item, substr with npos takes the rest of the value.
    const std::string_view item = value.substr(start, semi == std::string_view::npos ? semi : semi - start);
    // Items are compared after trimming, but kept items are copied untouched:
    // "a.desktop;b.desktop;" without "a.desktop" gives "b.desktop;", and "b;a" without "a" gives
    // "b;". removed is only ever set, never reset.
    if (Stripped(item) == id) {
      removed = true;
    } else {
      r += item;
      if (semi != std::string_view::npos) r += ';';
    }
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
  return r;
}

std::string ReplaceValue(const std::string& line, const TEntry& e, const std::string& value) {
  // Keeps everything before the value (key, '=' and its blanks) and everything after it (a '\r').
  return line.substr(0, e.ValueStart) + value + line.substr(e.ValueEnd);
}
}  // namespace

std::string AddDefaultApplication(std::string_view ListText, const std::vector<std::string>& MimeTypes,
                                  std::string_view DesktopId) {
  TListText t = SplitLines(ListText);
  for (const std::string& type : MimeTypes) {
    // Recomputed for each type, because a line inserted for the previous type shifts the indexes.
    const std::vector<bool> in = DefaultGroupLines(t.Lines);
    bool found = false;
    for (size_t i = 0; i < t.Lines.size(); ++i) {
      TEntry e;
      if (!in[i] || !ParseEntry(t.Lines[i], e) || e.Key != type) continue;
      bool removed = false;
      const std::string_view value = std::string_view(t.Lines[i]).substr(e.ValueStart, e.ValueEnd - e.ValueStart);
      // Every matching line in every default group gets DesktopId in front after WithoutItem drops
      // any earlier copy: "x/y=b.desktop;" becomes "a.desktop;b.desktop;", and a second call gives
      // the same text.
      t.Lines[i] = ReplaceValue(t.Lines[i], e, std::string(DesktopId) + ";" + WithoutItem(value, DesktopId, removed));
      found = true;
    }
    if (found) continue;
    // Reached only when no default group holds the type.
    const std::string line = type + "=" + std::string(DesktopId) + ";";
    size_t header = t.Lines.size();
    // Only the first [Default Applications] header receives new lines.
    for (size_t i = 0; i < t.Lines.size() && header == t.Lines.size(); ++i) {
      std::string_view name;
      if (IsHeader(t.Lines[i], name) && name == DefaultSection) header = i;
    }
    if (header == t.Lines.size()) {
      // A blank line separates the new group from the existing text unless the text already ends
      // with a blank line.
      if (!t.Lines.empty() && !IsBlank(t.Lines.back())) t.Lines.emplace_back();
      t.Lines.emplace_back("[" + std::string(DefaultSection) + "]");
      t.Lines.push_back(line);
      // The added lines end with a break even when the input's last line had none.
      t.FinalNewline = true;
      continue;
    }
    // After the group's last entry, before the blank lines that end it.
    size_t at = header + 1;
    // Walks the group's lines up to the next header; at ends up after the last non-blank line, so
    // trailing blank lines stay between this group and the next.
    for (size_t i = header + 1; i < t.Lines.size() && in[i]; ++i)
      if (!IsBlank(t.Lines[i])) at = i + 1;
    // When appending at the very end, the former last line needs a break before the new line, and
    // the new line gets one too.
    if (at == t.Lines.size()) t.FinalNewline = true;
    t.Lines.insert(t.Lines.begin() + static_cast<std::ptrdiff_t>(at), line);
  }
  return JoinLines(t);
}

std::string RemoveDefaultApplication(std::string_view ListText, const std::vector<std::string>& MimeTypes,
                                     std::string_view DesktopId) {
  TListText t = SplitLines(ListText);
  // Computed once, since this function only marks or shortens lines and never shifts them before
  // the final copy.
  const std::vector<bool> in = DefaultGroupLines(t.Lines);
  std::vector<bool> drop(t.Lines.size(), false);
  std::vector<size_t> touchedHeaders;
  // Index of the last header seen; a line with in set always follows a [Default Applications]
  // header, so this names its group.
  size_t header = 0;
  for (size_t i = 0; i < t.Lines.size(); ++i) {
    std::string_view name;
    if (IsHeader(t.Lines[i], name)) header = i;
    TEntry e;
    if (!in[i] || !ParseEntry(t.Lines[i], e)) continue;
    if (std::find(MimeTypes.begin(), MimeTypes.end(), e.Key) == MimeTypes.end()) continue;
    bool removed = false;
    const std::string_view value = std::string_view(t.Lines[i]).substr(e.ValueStart, e.ValueEnd - e.ValueStart);
    const std::string rest = WithoutItem(value, DesktopId, removed);
    if (!removed) continue;
    // A value left with nothing but ';' and blanks drops the whole line: "a.desktop;" without
    // "a.desktop" leaves "" and the line goes.
    if (Stripped(rest).find_first_not_of(';') == std::string_view::npos) drop[i] = true;
    else t.Lines[i] = ReplaceValue(t.Lines[i], e, rest);
    // Each group is listed once; its lines are consecutive, so comparing with the last entry is
    // enough.
    if (touchedHeaders.empty() || touchedHeaders.back() != header) touchedHeaders.push_back(header);
  }
  // A group we emptied goes, with the blank line that separated it from
  // the group before when nothing follows it.
  for (const size_t h : touchedHeaders) {
    // The group counts as empty when each of its lines is dropped or blank; a comment keeps it.
    size_t end = h + 1;
    bool empty = true;
    for (; end < t.Lines.size() && in[end]; ++end)
      if (!drop[end] && !IsBlank(t.Lines[end])) empty = false;
    if (!empty) continue;
    for (size_t i = h; i < end; ++i) drop[i] = true;
    bool last = true;
    for (size_t i = end; i < t.Lines.size(); ++i)
      if (!drop[i]) last = false;
    // Only when no kept line follows the group are the blank lines directly above its header
    // dropped, walking upward to the first non-blank line; i-- > 0 stops after index 0.
    if (last)
      for (size_t i = h; i-- > 0 && IsBlank(t.Lines[i]);) drop[i] = true;
  }
  // Without any removal the input is returned exactly, line endings included.
  if (touchedHeaders.empty()) return std::string(ListText);
  TListText kept;
  kept.FinalNewline = t.FinalNewline;
  for (size_t i = 0; i < t.Lines.size(); ++i)
    if (!drop[i]) kept.Lines.push_back(t.Lines[i]);
  // Also covers an empty result, so text reduced to blank lines becomes the empty string, which
  // callers take as a cue to delete the file.
  if (std::all_of(kept.Lines.begin(), kept.Lines.end(), [](const std::string& l) { return IsBlank(l); })) return {};
  // When the original last line was dropped, the new last line had a break after it in the input,
  // so it keeps that break.
  if (!kept.Lines.empty() && drop.back()) kept.FinalNewline = true;
  return JoinLines(kept);
}

std::vector<std::string> DefaultApplications(std::string_view ListText, std::string_view MimeType) {
  const TListText t = SplitLines(ListText);
  const std::vector<bool> in = DefaultGroupLines(t.Lines);
  std::vector<std::string> ids;
  for (size_t i = 0; i < t.Lines.size(); ++i) {
    TEntry e;
    if (!in[i] || !ParseEntry(t.Lines[i], e) || e.Key != MimeType) continue;
    std::string_view value = std::string_view(t.Lines[i]).substr(e.ValueStart, e.ValueEnd - e.ValueStart);
    size_t start = 0;
    // Runs while start is at most the size, so the piece after the last ';' is seen too; empty
    // pieces are skipped, and "a.desktop; b.desktop;" gives two ids.
    while (start <= value.size()) {
      size_t semi = value.find(';', start);
      if (semi == std::string_view::npos) semi = value.size();
      const std::string_view item = Stripped(value.substr(start, semi - start));
      if (!item.empty()) ids.emplace_back(item);
      start = semi + 1;
    }
  }
  return ids;
}
