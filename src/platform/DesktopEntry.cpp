/*
 * Escapes text for .desktop files in two layers: each Exec argument is quoted first, then the
 * whole line gets the string escaping.
 */
#include "platform/DesktopEntry.h"

#include <cstring>

std::string DesktopEntryString(std::string_view Value) {
  std::string r;
  r.reserve(Value.size() + 8);
  for (size_t i = 0; i < Value.size(); ++i) {
    const char c = Value[i];
    switch (c) {
      case '\\': r += "\\\\"; break;
      case '\n': r += "\\n"; break;
      case '\t': r += "\\t"; break;
      case '\r': r += "\\r"; break;
      case ' ':
        // Readers strip blanks after '='; only a leading one needs the escape.
        r += i == 0 ? "\\s" : " ";
        break;
      default: r += c;
    }
  }
  return r;
}

std::string DesktopExecArgument(std::string_view Arg) {
  bool quote = Arg.empty();
  for (const char c : Arg)
    if (std::strchr(" \t\n\"'\\><~|&;$*?#()`", c) || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) quote = true;
  std::string r;
  if (quote) r += '"';
  for (const char c : Arg) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) r += '\\';
    r += c;
    // Example: 50% becomes 50%%, so it is not taken as a field code.
    if (c == '%') r += '%';
  }
  if (quote) r += '"';
  return r;
}

std::string DesktopExecValue(const std::vector<std::string>& Argv) {
  std::string line;
  for (const std::string& a : Argv) {
    if (!line.empty()) line += ' ';
    line += DesktopExecArgument(a);
  }
  // Backslashes are doubled twice: the argument a\b becomes "a\\b" after quoting and "a\\\\b"
  // here.
  return DesktopEntryString(line);
}
