// Speed of the text filter: 1 000 000 file names through a mask list (OR,
// AND with negation) and through a regular expression, beside PCRE2's own
// match rate on the same names and expression (the "Pcre2Raw" rows).
#include "common/TextFilter.h"

// Selects the 8-bit code unit API and must come before the include of pcre2.h.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {
const std::vector<std::string>& Names() {
  // A million names, the same on every run from seed 42. Each is a word, an underscore, a number
  // below 100000 and one of ten extensions, one of them empty so some names have no dot. A
  // non-ASCII word and one starting with ~ give the masks something to reject or fold.
  static const std::vector<std::string> names = [] {
    const char* exts[] = {".txt", ".doc", ".docx", ".pdf", ".jpg", ".tmp", ".tar.gz", "", ".bak", ".cpp"};
    const char* words[] = {"report", "Invoice", "~lock", "photo", "Übersicht", "notes", "data", "backup"};
    std::mt19937 rng(42);
    std::vector<std::string> v;
    for (int i = 0; i < 1000000; ++i) {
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
    // Summing the results and passing the sum to DoNotOptimize keeps the matching from being
    // dropped.
    for (const auto& n : names) hits += f.MatchesFilter(n);
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}
// The same expression straight through PCRE2 (JIT, caseless), the floor
// the filter's regular-expression mode is measured against.
void Pcre2Raw(benchmark::State& state, const char* pattern) {
  int err;
  PCRE2_SIZE off;
  // Compiled caseless and as UTF, then JIT-compiled. A pattern that fails to compile skips the row
  // instead of timing nothing.
  pcre2_code* re = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED,
                                 PCRE2_CASELESS | PCRE2_UTF, &err, &off, nullptr);
  if (!re) {
    state.SkipWithError("pattern does not compile");
    return;
  }
  pcre2_jit_compile(re, PCRE2_JIT_COMPLETE);
  pcre2_match_data* md = pcre2_match_data_create_from_pattern(re, nullptr);
  const auto& names = Names();
  for (auto _ : state) {
    size_t hits = 0;
    for (const auto& n : names)
      hits += pcre2_match(re, reinterpret_cast<PCRE2_SPTR>(n.data()), n.size(), 0, PCRE2_NO_UTF_CHECK, md, nullptr) >= 0;
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
  pcre2_match_data_free(md);
  pcre2_code_free(re);
}
}  // namespace

BENCHMARK_CAPTURE(Run, MaskSuffixes, false, "*.doc|*.docx|*.txt|*.pdf|*.cpp");
BENCHMARK_CAPTURE(Run, MaskWildcards, false, "rep*_?1*.d[a-o]c*|*_[0-4]*[!7].tmp|data*");
BENCHMARK_CAPTURE(Run, MaskAndNegated, false, "+*.*|!~*|!*.tmp|!*.bak");
BENCHMARK_CAPTURE(Run, MaskNoExtension, false, "*.");
BENCHMARK_CAPTURE(Run, RegexSuffix, true, "\\.(docx?|txt|pdf|cpp)$");
BENCHMARK_CAPTURE(Run, RegexWords, true, "^(report|invoice)_\\d+[13579]\\.");
BENCHMARK_CAPTURE(Pcre2Raw, RegexSuffix, "\\.(docx?|txt|pdf|cpp)$");
BENCHMARK_CAPTURE(Pcre2Raw, RegexWords, "^(report|invoice)_\\d+[13579]\\.");
