#include "common/PrintWrap.h"

#include <utf8proc.h>

namespace {
size_t FirstCharLength(const std::string& s) {
  utf8proc_int32_t cp;
  utf8proc_ssize_t n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data()),
                                        static_cast<utf8proc_ssize_t>(s.size()), &cp);
  return n > 0 ? static_cast<size_t>(n) : 1;
}

// Moves characters from the front of rest to chunk while they fit.
void FillByCharacters(const std::string& prefix, std::string& chunk, std::string& rest, double usable,
                      const TTextWidth& width) {
  while (!rest.empty()) {
    const size_t n = FirstCharLength(rest);
    if (width(prefix + chunk + rest.substr(0, n)) >= usable) break;
    chunk += rest.substr(0, n);
    rest.erase(0, n);
  }
}
}  // namespace

std::vector<std::string> WrapPrintLine(const std::string& Line, double UsableWidth, const TTextWidth& Width) {
  std::vector<std::string> pieces;
  std::string rest = Line;
  std::string prefix;
  while (!rest.empty() && Width(prefix + rest) >= UsableWidth) {
    std::string chunk;
    for (;;) {
      const size_t p = rest.find_first_of(" \\}");
      if (p == std::string::npos) {
        if (chunk.empty()) FillByCharacters(prefix, chunk, rest, UsableWidth, Width);
        break;
      }
      const std::string piece = rest.substr(0, p + 1);
      if (Width(prefix + chunk + piece) < UsableWidth) {
        chunk += piece;
        rest.erase(0, p + 1);
        continue;
      }
      if (chunk.empty()) FillByCharacters(prefix, chunk, rest, UsableWidth, Width);
      break;
    }
    // Not even one character fits: take one all the same, so the line ends.
    if (chunk.empty()) {
      const size_t n = FirstCharLength(rest);
      chunk = rest.substr(0, n);
      rest.erase(0, n);
    }
    pieces.push_back(prefix + chunk);
    prefix = PrintContinuation;
  }
  // A forced character may have taken the last one.
  if (!rest.empty() || pieces.empty()) pieces.push_back(prefix + rest);
  return pieces;
}
