/*
 * Walks the string once, skipping blanks between arguments and building each argument character by
 * character while tracking the quote state and runs of backslashes.
 */
#include "common/base/CommandLineSplit.h"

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
        // Before a quote, each pair of backslashes becomes one: four backslashes and a quote give
        // two and a toggling quote, three give one and a literal quote.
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
