// Filter text and name from the input: byte 0 holds the settings, then the
// filter text up to the first NUL, then the name. Checks that setting and
// matching never crash or hang, that an illegal filter falls back to
// match-all, that exclude inverts include, and compares every wildcard mask
// with a plain dynamic-programming matcher.
#include "common/TextFilter.h"
#include "common/fs/WildMask.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
// Same decoding rule as the matcher: a byte that starts no valid UTF-8
// sequence is a character of its own.
std::vector<uint32_t> Chars(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    auto b0 = static_cast<unsigned char>(s[i]);
    size_t n = b0 < 0x80 ? 1 : b0 >= 0xC2 && b0 <= 0xDF ? 2 : b0 >= 0xE0 && b0 <= 0xEF ? 3 : b0 >= 0xF0 && b0 <= 0xF4 ? 4 : 0;
    bool ok = n > 0 && i + n <= s.size();
    uint32_t c = n == 1 ? b0 : n == 2 ? (b0 & 0x1Fu) : n == 3 ? (b0 & 0x0Fu) : (b0 & 0x07u);
    for (size_t k = 1; ok && k < n; ++k) {
      auto b = static_cast<unsigned char>(s[i + k]);
      ok = (b & 0xC0) == 0x80;
      c = (c << 6) | (b & 0x3F);
    }
    if (!ok) {
      out.push_back(0x110000u + b0);
      ++i;
    } else {
      out.push_back(c);
      i += n;
    }
  }
  return out;
}

uint32_t Up(uint32_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }
uint32_t Low(uint32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

struct Item {
  int kind;  // 0 literal, 1 any, 2 set, 3 star
  uint32_t c;
  bool neg;
  std::vector<std::pair<uint32_t, uint32_t>> ranges;
};

// Parses a mask the slow way; false if it is invalid.
bool Parse(const std::vector<uint32_t>& m, std::vector<Item>& items) {
  int stars = 0;
  bool pending = false;
  for (size_t i = 0; i < m.size();) {
    uint32_t c = m[i++];
    if (c == '*') {
      pending = true;
      items.push_back({3, 0, false, {}});
      continue;
    }
    Item it{0, c, false, {}};
    if (c == '?') it.kind = 1;
    if (c == '[') {
      it.kind = 2;
      if (i < m.size() && m[i] == '!') it.neg = true, ++i;
      if (i < m.size() && m[i] == '-') return false;
      for (;;) {
        if (i >= m.size()) return false;
        uint32_t lo = m[i++];
        if (lo == ']') break;
        uint32_t hi = lo;
        if (i + 1 < m.size() && m[i] == '-' && m[i + 1] != ']') hi = m[i + 1], i += 2;
        it.ranges.push_back({lo, hi});
      }
    }
    if (pending && ++stars > 30) return false;
    pending = false;
    items.push_back(it);
  }
  return true;
}

bool One(const Item& it, uint32_t c) {
  if (it.kind == 1) return true;
  if (it.kind == 0) return Up(it.c) == Up(c);
  bool in = false;
  for (auto [lo, hi] : it.ranges)
    for (uint32_t x : {c, Up(c), Low(c)}) in = in || (x >= lo && x <= hi);
  return in != it.neg;
}

bool Reference(const std::vector<Item>& items, const std::vector<uint32_t>& t) {
  // ok[j]: the items so far match the first j characters.
  std::vector<char> ok(t.size() + 1, 0), next(t.size() + 1);
  ok[0] = 1;
  for (const Item& it : items) {
    std::fill(next.begin(), next.end(), 0);
    for (size_t j = 0; j <= t.size(); ++j) {
      if (it.kind == 3) next[j] = ok[j] || (j > 0 && next[j - 1]);
      else if (j > 0) next[j] = ok[j - 1] && One(it, t[j - 1]);
    }
    ok.swap(next);
  }
  return ok[t.size()];
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  const uint8_t flags = data[0];
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t cut = rest.find('\0');
  std::string filter = rest.substr(0, cut);
  std::string name = cut == std::string::npos ? std::string() : rest.substr(cut + 1);

  // The mask matcher against the reference.
  TWildMask mask;
  std::vector<Item> items;
  bool valid = Parse(Chars(filter), items);
  if (mask.Compile(filter) != valid) std::abort();
  if (valid && filter.size() <= 256 && name.size() <= 256) {
    if (mask.Matches(name) != Reference(items, Chars(name))) std::abort();
    if (mask.Matches(name, true) != Reference(items, Chars(name + "."))) std::abort();
  }

  TTextFilter f((flags & 1) != 0, (flags & 2) != 0);
  f.SetRegular((flags & 4) != 0);
  if (flags & 8) f.SetSeparator(';');
  f.SetMode(fmInclude);
  bool rejected = false;
  try {
    f.SetFilter(filter);
  } catch (const EFilterError&) {
    rejected = true;
  }
  if (rejected && f.Filter() != f.MatchAll()) std::abort();
  bool included = f.MatchesFilter(name);
  // The fall-back mask "*" passes every name; the expression "." every name
  // holding a character other than a line break.
  if (rejected && !f.Regular() && !included) std::abort();
  f.SetMode(fmExclude);
  if (f.MatchesFilter(name) == included) std::abort();
  f.SetMode(fmOff);
  if (!f.MatchesFilter(name)) std::abort();
  return 0;
}
