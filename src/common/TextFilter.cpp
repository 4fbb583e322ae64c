#include "common/TextFilter.h"

#include "common/fs/PathUtils.h"
#include "common/base/Translate.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace {
// Bounds the work of one match, so that a pathological expression ends
// as "no match" instead of hanging the caller.
constexpr uint32_t MatchLimit = 1000000;

// Element taken from the front of a list; the element and its separator
// are removed from the list.
std::string_view SplitFirst(std::string_view& list, char sep) {
  size_t i = list.find(sep);
  std::string_view e = list.substr(0, i);
  list = i == std::string_view::npos ? std::string_view() : list.substr(i + 1);
  return e;
}

bool HasExtension(std::string_view name) {
  size_t i = name.find_last_of(PathDelimiter() == '/' ? "./" : ".\\:");
  return i != std::string_view::npos && name[i] == '.';
}
}  // namespace

class TTextFilter::TRegex {
public:
  ~TRegex() {
    pcre2_match_data_free(FData);
    pcre2_match_context_free(FContext);
    pcre2_code_free(FCode);
  }
  // False if the pattern cannot be compiled.
  bool Compile(const std::string& pattern, bool ignoreCase) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | (ignoreCase ? PCRE2_CASELESS : 0);
    FCode = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &error, &offset,
                          nullptr);
    if (!FCode) return false;
    pcre2_jit_compile(FCode, PCRE2_JIT_COMPLETE);  // without JIT the interpreter runs
    FData = pcre2_match_data_create_from_pattern(FCode, nullptr);
    FContext = pcre2_match_context_create(nullptr);
    if (!FData || !FContext) return false;
    pcre2_set_match_limit(FContext, MatchLimit);
    return true;
  }
  // > 0 match, PCRE2_ERROR_NOMATCH, or another negative error code.
  int Match(std::string_view text) const {
    return pcre2_match(FCode, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, FData, FContext);
  }

private:
  pcre2_code* FCode = nullptr;
  pcre2_match_data* FData = nullptr;
  pcre2_match_context* FContext = nullptr;
};

TTextFilter::TTextFilter(bool isFileFilter, bool ignoreCase) : FIsFileFilter(isFileFilter), FIgnoreCase(ignoreCase) {
  Reset();
  FSep = '|';
}

TTextFilter::~TTextFilter() = default;

void TTextFilter::Reset() {
  FRegExp = false;
  FMode = fmOff;
  FMask = "*";
  CompileMasks();
}

void TTextFilter::Assign(const TTextFilter& filter) {
  FRegExp = filter.FRegExp;
  FMode = filter.FMode;
  FMask = filter.FMask;
  FSep = filter.FSep;
  CompileMasks();
}

void TTextFilter::SetSeparator(char sep) {
  FSep = sep;
  CompileMasks();
}

std::string TTextFilter::Filter() const { return FRegExp ? FPattern : FMask; }

void TTextFilter::SetPattern(const std::string& pattern) {
  auto regex = std::make_unique<TRegex>();
  // Tried once, so that an expression that compiles but cannot run is
  // rejected here rather than failing every match.
  if (!regex->Compile(pattern, FIgnoreCase) || regex->Match("xyz") < PCRE2_ERROR_NOMATCH) {
    FPattern = ".";
    FRegex.reset();
    throw EFilterError(TrUnits(N_("Illegal regular expression!")));
  }
  FPattern = pattern;
  FRegex = std::move(regex);
}

void TTextFilter::SetFilter(const std::string& value) {
  if (FRegExp) {
    SetPattern(value.empty() ? "." : value);
    return;
  }
  if (value.empty()) {
    FMask = "*";
    CompileMasks();
    return;
  }
  std::string list;
  if (FIsFileFilter) {
    // An element without extension means "with any extension".
    std::string_view rest = value;
    if (rest[0] == '+') {  // the AND mark belongs to the list, not to its first mask
      list += '+';
      rest.remove_prefix(1);
    }
    bool first = true;
    do {
      std::string_view e = SplitFirst(rest, FSep);
      if (!first) list += FSep;
      first = false;
      list += e;
      if (!e.empty() && ExtractFileExt(e).empty()) list += ".*";
    } while (!rest.empty());
  } else {
    list = value;
  }
  FMask = list;
  CompileMasks();
  for (const TElement& e : FElements) {
    if (!e.Empty && !e.Mask.Valid()) {
      FMask = "*";
      CompileMasks();
      throw EFilterError(TrUnits(N_("Illegal mask!")));
    }
  }
}

void TTextFilter::CompileMasks() {
  FElements.clear();
  std::string_view rest = FMask;
  FAnd = !rest.empty() && rest[0] == '+';
  if (FAnd) rest.remove_prefix(1);
  while (!rest.empty()) {
    std::string_view e = SplitFirst(rest, FSep);
    TElement& el = FElements.emplace_back();
    el.Empty = e.empty();
    if (el.Empty) continue;
    el.Negated = e[0] == '!';
    if (el.Negated) e.remove_prefix(1);
    // "*." and "abc.*" also stand for names without extension.
    el.NoExtToo = FIsFileFilter && !e.empty() && (e.back() == '.' || (e.size() >= 2 && e.substr(e.size() - 2) == ".*"));
    el.Mask.Compile(e);
  }
}

bool TTextFilter::MatchesMasks(std::string_view text) const {
  bool noExt = FIsFileFilter && !HasExtension(text);
  bool any = false;
  for (const TElement& e : FElements) {
    if (e.Empty) continue;  // "a||b" holds no third mask
    any = true;
    // An invalid mask gives false, negated or not.
    bool m = e.Mask.Valid() && (e.Mask.Matches(text) || (noExt && e.NoExtToo && e.Mask.Matches(text, true))) != e.Negated;
    // OR ends at the first match, AND at the first failure.
    if (m != FAnd) return m;
  }
  return FAnd || !any;
}

bool TTextFilter::MatchesFilter(std::string_view text) const {
  if (FMode == fmOff) return true;
  bool result;
  if (FRegExp) {
    if (!FRegex) {
      auto regex = std::make_unique<TRegex>();
      if (regex->Compile(FPattern, FIgnoreCase)) FRegex = std::move(regex);
    }
    result = FRegex && FRegex->Match(text) > 0;
  } else {
    result = MatchesMasks(text);
  }
  return FMode == fmExclude ? !result : result;
}
