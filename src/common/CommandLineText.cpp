#include "common/CommandLineText.h"

std::string OptionText(const std::string& Name) { return " /" + Name; }

std::string OptionValueText(const std::string& Name, const std::string& Value) {
  return " " + QuoteIfBlank("/" + Name + ":" + Value);
}

std::string OptionValueText(const std::string& Name, const char* Value) {
  return OptionValueText(Name, std::string(Value ? Value : ""));
}

std::string OptionValueText(const std::string& Name, long long Value) {
  return OptionValueText(Name, std::to_string(Value));
}

std::string QuoteIfContains(const std::string& S, const std::string& Chars) {
  if (S.empty()) return S;
  if (!Chars.empty() && S.find_first_of(Chars) == std::string::npos) return S;
  std::string r = "\"";
  size_t slashes = 0;
  for (char c : S) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    if (c == '"') {
      // Backslashes before a quote are escapes to the splitter: double them.
      r.append(2 * slashes, '\\');
      r += "\"\"";
    } else {
      r.append(slashes, '\\');
      r += c;
    }
    slashes = 0;
  }
  r.append(2 * slashes, '\\');  // they stand before the closing quote
  r += '"';
  return r;
}

std::string QuoteIfBlank(const std::string& S) { return QuoteIfContains(S, " \t\""); }

std::vector<std::string> SplitCommandLine(const std::string& CommandLine) {
  std::vector<std::string> args;
  const size_t n = CommandLine.size();
  size_t p = 0;
  for (;;) {
    while (p < n && (CommandLine[p] == ' ' || CommandLine[p] == '\t')) ++p;
    if (p >= n) break;
    std::string arg;
    bool inQuote = false;
    for (;;) {
      size_t slashes = 0;
      while (p < n && CommandLine[p] == '\\') {
        ++p;
        ++slashes;
      }
      bool copyChar = true;
      if (p < n && CommandLine[p] == '"') {
        if (slashes % 2 == 0) {
          if (inQuote && p + 1 < n && CommandLine[p + 1] == '"') {
            ++p;  // "" inside quotes: one literal quote
          } else {
            copyChar = false;
            inQuote = !inQuote;
          }
        }
        slashes /= 2;
      }
      arg.append(slashes, '\\');
      if (p >= n || (!inQuote && (CommandLine[p] == ' ' || CommandLine[p] == '\t'))) break;
      if (copyChar) arg += CommandLine[p];
      ++p;
    }
    args.push_back(std::move(arg));
  }
  return args;
}
