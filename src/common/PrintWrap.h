#pragma once
// Breaking a printed line into pieces that fit the usable width of a page:
// after the last blank, backslash or closing brace that still fits, a word
// wider than the line between characters. Pieces after the first begin
// with the continuation mark "* ".
#include <functional>
#include <string>
#include <vector>

inline constexpr const char* PrintContinuation = "* ";

// Width of a UTF-8 text in the caller's units.
using TTextWidth = std::function<double(const std::string&)>;

// The pieces of Line, each narrower than UsableWidth where possible. Every
// piece takes at least one character, so a width too small for the mark and
// one character still ends (with one character per piece).
std::vector<std::string> WrapPrintLine(const std::string& Line, double UsableWidth, const TTextWidth& Width);
