#pragma once
// Building command lines for the main program and splitting them again.
// Command strings follow the Windows command-line rules (blanks and tabs
// separate arguments, double quotes group, backslashes escape quotes), so a
// string built here reads back into the same arguments when a process is
// started with posix_spawn.
#include "common/base/CommandLineSplit.h"

#include <string>
#include <vector>

// " /" + Name
std::string OptionText(const std::string& Name);
// " " + QuoteIfBlank("/" + Name + ":" + Value)
std::string OptionValueText(const std::string& Name, const std::string& Value);
std::string OptionValueText(const std::string& Name, const char* Value);
std::string OptionValueText(const std::string& Name, long long Value);
inline std::string OptionValueText(const std::string& Name, int Value) {
  return OptionValueText(Name, static_cast<long long>(Value));
}

// S in double quotes when it contains one of Chars (always when Chars is
// empty); an empty S stays empty. Inside the quotes a double quote is written
// doubled and backslashes in front of a quote are doubled, so that
// SplitCommandLine gives S back.
std::string QuoteIfContains(const std::string& S, const std::string& Chars);
// Quotes S when it contains a blank, a tab or a double quote: anything the
// splitter would otherwise take apart or drop.
std::string QuoteIfBlank(const std::string& S);
