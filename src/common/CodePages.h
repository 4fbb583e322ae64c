#pragma once
// Windows code pages on top of iconv: the numbers and names the viewer
// offers, strict decoding that reports bytes a code page cannot convert,
// and the number that stands for the ANSI code page (the locale's charset).
#include <string>
#include <string_view>
#include <vector>

struct TCodePageEntry {
  std::string Name;       // "%s - (%u)"; the automatic entry is " " + its text
  unsigned CodePage = 0;  // 0: automatic
};

// The entry AutomaticText (code page 0) and every known Windows code page
// that iconv converts on this machine, sorted by name, which puts the
// automatic entry (it starts with a blank) first.
std::vector<TCodePageEntry> BuildCodePageList(const std::string& AutomaticText);

// iconv name of a Windows code page, empty when the number is unknown.
std::string CodePageIconvName(unsigned CodePage);

// The Windows code page of the locale's charset (65001 for UTF-8), 0 when
// the charset has no Windows number.
unsigned AnsiCodePage();

// Decodes Bytes into UTF-8. The ANSI code page never fails (bytes that are
// not valid UTF-8 read as Windows-1252); any other code page fails on input
// it cannot convert, and an unknown or unsupported number always fails.
bool DecodeCodePage(std::string_view Bytes, unsigned CodePage, std::string& Utf8);

// Length of the code page's own byte-order mark at the start of Bytes
// (UTF-8: EF BB BF, GB18030: 84 31 95 33), else 0.
size_t CodePageBomLength(std::string_view Bytes, unsigned CodePage);
