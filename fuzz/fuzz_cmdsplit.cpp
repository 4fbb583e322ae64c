// Splitting arbitrary command strings must not crash, and any argument
// quoted by QuoteIfBlank must read back unchanged.
#include "common/CommandLineText.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const auto args = SplitCommandLine(input);
  size_t total = 0;
  for (const auto& a : args) total += a.size();
  if (total > input.size()) std::abort();  // splitting never adds characters

  if (!input.empty()) {
    const auto one = SplitCommandLine(QuoteIfBlank(input));
    if (one.size() != 1 || one[0] != input) std::abort();
  }
  // Every argument of the split, quoted again, gives the same arguments.
  std::string rebuilt;
  for (const auto& a : args)
    if (!a.empty()) rebuilt += QuoteIfBlank(a) + " ";
  std::vector<std::string> nonEmpty;
  for (const auto& a : args)
    if (!a.empty()) nonEmpty.push_back(a);
  if (SplitCommandLine(rebuilt) != nonEmpty) std::abort();
  return 0;
}
