/*
 * Case mapping, case-insensitive comparison, search and replacement, trimming and splitting for
 * UTF-8 strings. The case-insensitive routines take an ASCII fast path where they can; otherwise
 * they compare the utf8proc case-folded forms from CaseFold. LowerCase and UpperCase map code
 * point by code point through MapCodepoints. Invalid UTF-8 never fails: bad bytes are kept as they
 * are.
 */
#include "common/base/StrUtils.h"

#include <utf8proc.h>

#include <cstdlib>
#include <memory>

namespace {
// ASCII-only text needs no trip through utf8proc; this keeps hot paths fast.
bool IsAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// utf8proc allocates the result, which must be released with free; the unique_ptr does that after
// the bytes are copied into the string.
std::string MapUtf8(std::string_view s, utf8proc_option_t options) {
  utf8proc_uint8_t* out = nullptr;
  utf8proc_ssize_t n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(s.data()),
                                    static_cast<utf8proc_ssize_t>(s.size()), &out, options);
  if (n < 0) return std::string(s);  // invalid UTF-8: keep the bytes
  std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> guard(out, &std::free);
  return std::string(reinterpret_cast<char*>(out), static_cast<size_t>(n));
}

template <typename Fn>
std::string MapCodepoints(std::string_view s, Fn fn) {
  std::string out;
  out.reserve(s.size());
  const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(s.data());
  utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(s.size());
  while (left > 0) {
    utf8proc_int32_t cp;
    utf8proc_ssize_t n = utf8proc_iterate(p, left, &cp);
    if (n <= 0) {  // invalid byte: copy unchanged
      out.push_back(static_cast<char>(*p));
      ++p;
      --left;
      continue;
    }
    utf8proc_uint8_t buf[4];
    utf8proc_ssize_t m = utf8proc_encode_char(fn(cp), buf);
    out.append(reinterpret_cast<char*>(buf), static_cast<size_t>(m));
    p += n;
    left -= n;
  }
  return out;
}
}  // namespace

std::string CaseFold(std::string_view s) {
  // For ASCII characters, Unicode case folding is the same as lower-casing.
  if (IsAscii(s)) return LowerCase(s);
  return MapUtf8(s, static_cast<utf8proc_option_t>(UTF8PROC_CASEFOLD | UTF8PROC_STABLE));
}

std::string LowerCase(std::string_view s) {
  if (IsAscii(s)) {
    std::string r(s);
    for (char& c : r)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return r;
  }
  return MapCodepoints(s, utf8proc_tolower);
}

std::string UpperCase(std::string_view s) {
  if (IsAscii(s)) {
    std::string r(s);
    for (char& c : r)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return r;
  }
  return MapCodepoints(s, utf8proc_toupper);
}

bool SameText(std::string_view a, std::string_view b) {
  if (IsAscii(a) && IsAscii(b)) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      char x = a[i], y = b[i];
      if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
      if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
      if (x != y) return false;
    }
    return true;
  }
  return CaseFold(a) == CaseFold(b);
}

int CompareText(std::string_view a, std::string_view b) { return CaseFold(a).compare(CaseFold(b)); }

bool StartsText(std::string_view prefix, std::string_view s) {
  // Compare folded forms: folding may change byte lengths.
  std::string fp = CaseFold(prefix), fs = CaseFold(s);
  // compare gives non-zero when fs is shorter than fp, so a prefix longer than s never matches.
  return fs.compare(0, fp.size(), fp) == 0;
}

bool EndsText(std::string_view suffix, std::string_view s) {
  std::string fx = CaseFold(suffix), fs = CaseFold(s);
  return fs.size() >= fx.size() && fs.compare(fs.size() - fx.size(), fx.size(), fx) == 0;
}

size_t FindText(std::string_view s, std::string_view what, size_t from) {
  // An empty pattern matches at from itself when from is within s or just past its end.
  if (what.empty()) return from <= s.size() ? from : std::string_view::npos;
  std::string fw = CaseFold(what);
  // Candidates start and end on character boundaries and run up to three times the pattern length
  // plus four bytes; each is folded and compared with the folded pattern. Example: in "xAbC", "bc"
  // fails at 0 and 1 and matches "bC" at 2.
  for (size_t i = from; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;  // inside a character
    // Try candidate lengths around the pattern's length, as folding may
    // change the byte count (e.g. "ß" vs "ss" is not folded equal anyway).
    for (size_t len = 1; i + len <= s.size() && len <= what.size() * 3 + 4; ++len) {
      if (i + len < s.size() && (static_cast<unsigned char>(s[i + len]) & 0xC0) == 0x80) continue;
      if (CaseFold(s.substr(i, len)) == fw) return i;
    }
  }
  return std::string_view::npos;
}

std::string ReplaceText(std::string_view s, std::string_view what, std::string_view with) {
  if (what.empty()) return std::string(s);
  std::string out;
  size_t pos = 0;
  bool ascii = IsAscii(s) && IsAscii(what);
  while (pos <= s.size()) {
    size_t hit;
    size_t hitLen = what.size();
    if (ascii) {
      hit = std::string_view::npos;
      for (size_t i = pos; i + what.size() <= s.size(); ++i)
        if (SameText(s.substr(i, what.size()), what)) { hit = i; break; }
    } else {
      hit = FindText(s, what, pos);
      if (hit != std::string_view::npos) {
        std::string fw = CaseFold(what);
        // The matched byte length in s can differ from the pattern's, so it grows from one byte
        // until the folded slice equals the folded pattern.
        hitLen = 1;
        while (hit + hitLen <= s.size() && CaseFold(s.substr(hit, hitLen)) != fw) ++hitLen;
      }
    }
    if (hit == std::string_view::npos) break;
    out.append(s.substr(pos, hit - pos));
    out.append(with);
    // Matches never overlap: "aaa" with "aa" is replaced once, keeping the last "a".
    pos = hit + hitLen;
  }
  if (pos < s.size()) out.append(s.substr(pos));
  return out;
}

std::string TrimLeft(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return std::string(s.substr(0, e));
}

std::string Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

// n separators give n+1 parts: "a,,b" gives "a", "", "b", and an empty string gives one empty
// part.
std::vector<std::string> SplitString(std::string_view s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t p = s.find(sep, start);
    if (p == std::string_view::npos) {
      parts.emplace_back(s.substr(start));
      return parts;
    }
    parts.emplace_back(s.substr(start, p - start));
    start = p + 1;
  }
}

bool IsValidUtf8(std::string_view s) {
  const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(s.data());
  utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(s.size());
  while (left > 0) {
    utf8proc_int32_t cp;
    utf8proc_ssize_t n = utf8proc_iterate(p, left, &cp);
    if (n <= 0) return false;
    p += n;
    left -= n;
  }
  return true;
}
