// Decoding arbitrary file content for the log viewer must not crash, must
// give valid UTF-8 without zero characters, and wrapping any decoded line
// for printing must end with every character kept.
#include "common/CodePages.h"
#include "common/PrintWrap.h"
#include "common/base/StrUtils.h"
#include "common/ViewerText.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
// Code pages of the list, the automatic choice and a number that does not exist.
constexpr int CodePages[] = {0, 437, 850, 932, 936, 949, 950, 1252, 1258, 20127, 28591, 50220, 54936, 65000, 65001, 4711};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int codePage = CodePages[data[0] % (sizeof CodePages / sizeof CodePages[0])];
  const double usable = data[1] % 64;
  const std::string input(reinterpret_cast<const char*>(data + 2), size - 2);

  const TViewerText text = DecodeViewerText(input, codePage);
  if (!IsValidUtf8(text.Text) || text.Text.find('\0') != std::string::npos) std::abort();
  if (codePage <= 0 && text.CodePageFailed) std::abort();

  const std::string line = text.Text.substr(0, text.Text.find('\n'));
  const auto width = [](const std::string& s) { return static_cast<double>(s.size()); };
  const std::vector<std::string> pieces = WrapPrintLine(line, usable, width);
  std::string joined;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0 && pieces[i].compare(0, 2, PrintContinuation) != 0) std::abort();
    joined += i > 0 ? pieces[i].substr(2) : pieces[i];
  }
  if (joined != line) std::abort();
  return 0;
}
