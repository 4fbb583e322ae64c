// Speed of the text filter: a file list of many names through a mask list
// (OR, AND with negation) and through a regular expression.
#include "common/TextFilter.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {
const std::vector<std::string>& Names() {
  static const std::vector<std::string> names = [] {
    const char* exts[] = {".txt", ".doc", ".docx", ".pdf", ".jpg", ".tmp", ".tar.gz", "", ".bak", ".cpp"};
    const char* words[] = {"report", "Invoice", "~lock", "photo", "Übersicht", "notes", "data", "backup"};
    std::mt19937 rng(42);
    std::vector<std::string> v;
    for (int i = 0; i < 10000; ++i) {
      std::string n = words[rng() % 8];
      n += "_" + std::to_string(rng() % 100000);
      n += exts[rng() % 10];
      v.push_back(std::move(n));
    }
    return v;
  }();
  return names;
}

void Run(benchmark::State& state, bool regular, const char* filter) {
  TTextFilter f(true, true);
  f.SetRegular(regular);
  f.SetMode(fmInclude);
  f.SetFilter(filter);
  const auto& names = Names();
  for (auto _ : state) {
    size_t hits = 0;
    for (const auto& n : names) hits += f.MatchesFilter(n);
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}
}  // namespace

BENCHMARK_CAPTURE(Run, MaskSuffixes, false, "*.doc|*.docx|*.txt|*.pdf|*.cpp");
BENCHMARK_CAPTURE(Run, MaskWildcards, false, "rep*_?1*.d[a-o]c*|*_[0-4]*[!7].tmp|data*");
BENCHMARK_CAPTURE(Run, MaskAndNegated, false, "+*.*|!~*|!*.tmp|!*.bak");
BENCHMARK_CAPTURE(Run, MaskNoExtension, false, "*.");
BENCHMARK_CAPTURE(Run, RegexSuffix, true, "\\.(docx?|txt|pdf|cpp)$");
BENCHMARK_CAPTURE(Run, RegexWords, true, "^(report|invoice)_\\d+[13579]\\.");
