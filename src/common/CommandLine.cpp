/*
 * Keeps the program's parameters in one function-local vector and supplies the helpers that
 * callers apply to each entry. IsSwitch spots a switch, OptionMatches compares an abbreviation,
 * ReadOptionValue strips the keyword part and ExpandEnvironmentVariables fills in %NAME%
 * references. ProgramArguments stays empty until SetProgramArguments has run.
 */
#include "common/CommandLine.h"

#include "common/base/StrUtils.h"
#include "platform/SystemInfo.h"

namespace {
std::vector<std::string>& Arguments() {
  // A function-local static is built on first call, so the list exists before any caller uses it.
  static std::vector<std::string> args;
  return args;
}
}  // namespace

bool OptionMatches(const std::string& Switch, const std::string& Keyword) {
  const std::string s = LowerCase(Switch);
  // Example: "Da" is lowered to "da", compares with the first two letters of "dark" and matches,
  // while "darker" is longer than the keyword and fails. The keyword itself is not lowered, so it
  // must be given in lower case.
  return s.size() <= Keyword.size() && Keyword.compare(0, s.size(), s) == 0;
}

bool ReadOptionValue(std::string& Switch, const std::string& Keyword) {
  const size_t colon = Switch.find(':');
  if (colon == std::string::npos || !OptionMatches(Switch.substr(0, colon), Keyword)) return false;
  // Only the value is left: "la:de" read against "lang" becomes "de".
  Switch.erase(0, colon + 1);
  return true;
}

std::string ExpandEnvironmentVariables(const std::string& Text) {
  std::string out;
  size_t pos = 0;
  while (pos < Text.size()) {
    const size_t open = Text.find('%', pos);
    if (open == std::string::npos) break;
    const size_t close = Text.find('%', open + 1);
    // An unpaired '%' ends the scan, and the text from pos on is copied unchanged after the loop.
    if (close == std::string::npos) break;
    out.append(Text, pos, open - pos);
    out += GetEnv(Text.substr(open + 1, close - open - 1));
    pos = close + 1;
  }
  out.append(Text, pos, std::string::npos);
  return out;
}

bool IsSwitch(const std::string& Param) {
  return !Param.empty() && (Param[0] == '/' || Param[0] == '-');
}

void SetProgramArguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i)
    if (argv[i]) args.emplace_back(argv[i]);
  SetProgramArguments(std::move(args));
}

void SetProgramArguments(std::vector<std::string> args) { Arguments() = std::move(args); }

const std::vector<std::string>& ProgramArguments() { return Arguments(); }
