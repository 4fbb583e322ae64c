/*
 * Builds switch text for a command line that another program will split again. Every
 * OptionValueText overload turns its value into a string and ends in the string version, which
 * quotes the whole "/Name:Value" word when it holds a blank, tab or quote.
 */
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
  // An empty Chars skips this test, so the string is quoted whatever it holds.
  if (!Chars.empty() && S.find_first_of(Chars) == std::string::npos) return S;
  std::string r = "\"";
  size_t slashes = 0;
  for (char c : S) {
    if (c == '\\') {
      // Backslashes are only counted until the next character shows whether they stand before a
      // quote.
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
