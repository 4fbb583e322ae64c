#pragma once
// String helpers on UTF-8 text. Names that are not paths (sections, keys,
// switches, groups, extensions) compare without regard to case, by Unicode
// case folding.
#include <string>
#include <string_view>
#include <vector>

std::string CaseFold(std::string_view s);  // Unicode case folding (utf8proc)
std::string LowerCase(std::string_view s);
std::string UpperCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);  // case-insensitive equality
int CompareText(std::string_view a, std::string_view b);  // <0, 0, >0 on folded text
bool StartsText(std::string_view prefix, std::string_view s);
bool EndsText(std::string_view suffix, std::string_view s);
// Position of the first case-insensitive occurrence of what in s at or after
// from (byte offsets into s), npos when absent.
size_t FindText(std::string_view s, std::string_view what, size_t from = 0);
// Replaces every case-insensitive occurrence of what by with.
std::string ReplaceText(std::string_view s, std::string_view what, std::string_view with);

// Removes characters up to and including the blank (control characters and
// spaces) at both ends, as the INI format and the Delphi Trim do.
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

std::vector<std::string> SplitString(std::string_view s, char sep);
bool IsValidUtf8(std::string_view s);
