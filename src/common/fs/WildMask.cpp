/*
 * Compiles a wildcard mask into a flat list of items (literal, any, set, star) and a shared table
 * of character ranges, then matches whole texts against that list. Compile must succeed first;
 * until it does, Matches answers false. A mask that is a leading "*" followed only by ASCII
 * literals is flagged and matched by comparing the tail of the text byte by byte. Every other mask
 * goes through a loop that decodes the text as UTF-8 and, on a mismatch, falls back to the last
 * "*".
 */
#include "common/fs/WildMask.h"

namespace {
// Counts only stars that some element follows: "*a*" counts 1 and a trailing "*" counts nothing,
// so 31 counted stars make Compile fail.
constexpr int MaxStars = 30;

inline uint32_t UpAscii(uint32_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }
inline uint32_t LowAscii(uint32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// Decodes one UTF-8 character at s[i]; a byte that starts no valid sequence
// is one character of its own (mapped above the Unicode range, so that it
// only matches "?", "*" or a negated set).
inline uint32_t Decode(std::string_view s, size_t i, size_t& width) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    width = 1;
    return b0;
  }
  size_t n;
  uint32_t c;
  // Lead bytes 0xC2–0xDF, 0xE0–0xEF and 0xF0–0xF4 open sequences of 2, 3 and 4 bytes. The low bits
  // kept here are shifted left six bits for each continuation byte.
  if (b0 >= 0xC2 && b0 <= 0xDF) n = 2, c = b0 & 0x1F;
  else if (b0 >= 0xE0 && b0 <= 0xEF) n = 3, c = b0 & 0x0F;
  else if (b0 >= 0xF0 && b0 <= 0xF4) n = 4, c = b0 & 0x07;
  else n = 0, c = 0;
  // A bad lead byte, a lone continuation byte or a sequence cut off by the end of s all fall back
  // to width 1, so the caller moves on by one byte.
  if (n == 0 || i + n > s.size()) {
    width = 1;
    return 0x110000u + b0;
  }
  for (size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      width = 1;
      return 0x110000u + b0;
    }
    c = (c << 6) | (b & 0x3F);
  }
  width = n;
  return c;
}
}  // namespace

bool TWildMask::Compile(std::string_view mask) {
  FItems.clear();
  FRanges.clear();
  FSuffix.clear();
  FValid = false;
  FSuffixOnly = false;
  int stars = 0;
  bool pendingStar = false;
  auto push = [&](const TItem& item) {
    if (pendingStar) ++stars;  // a "*" that precedes another element
    pendingStar = false;
    FItems.push_back(item);
  };
  size_t i = 0, w = 0;
  while (i < mask.size()) {
    uint32_t c = Decode(mask, i, w);
    i += w;
    if (c == '*') {
      // Consecutive stars collapse into one item. pendingStar also marks that the next pushed
      // element makes this star count.
      if (!pendingStar) FItems.push_back({TOp::Star, false, 0, 0, 0});
      pendingStar = true;
    } else if (c == '?') {
      push({TOp::Any, false, 0, 0, 0});
    } else if (c == '[') {
      TItem set{TOp::Set, false, 0, static_cast<uint32_t>(FRanges.size()), 0};
      if (i < mask.size() && mask[i] == '!') {
        set.Negate = true;
        ++i;
      }
      // Ranges are read until "]". A "]" right after "[" or "[!" closes an empty set, which
      // matches no character, or every character when negated.
      if (i < mask.size() && mask[i] == '-') return false;  // a range cannot start a set
      for (;;) {
        if (i >= mask.size()) return false;  // set not closed
        uint32_t lo = Decode(mask, i, w);
        i += w;
        if (lo == ']') break;
        uint32_t hi = lo;
        // A "-" directly before "]" is not a range mark. It is read as a member on the next pass,
        // so "[a-]" holds "a" and "-".
        if (i + 1 < mask.size() && mask[i] == '-' && mask[i + 1] != ']') {
          hi = Decode(mask, i + 1, w);
          i += 1 + w;
        }
        FRanges.emplace_back(lo, hi);
      }
      set.Count = static_cast<uint32_t>(FRanges.size()) - set.First;
      push(set);
    } else {
      // ASCII literals are stored upper case, so matching only has to upper-case the text's
      // character.
      push({TOp::Literal, false, UpAscii(c), 0, 0});
    }
    if (stars > MaxStars) return false;
  }
  FValid = true;
  // "*" followed by plain ASCII text, as in "*.txt": compared from the end.
  FSuffixOnly = !FItems.empty() && FItems[0].Op == TOp::Star;
  for (size_t k = 1; k < FItems.size() && FSuffixOnly; ++k) {
    FSuffixOnly = FItems[k].Op == TOp::Literal && FItems[k].Char < 0x80;
    FSuffix.push_back(static_cast<char>(FItems[k].Char));
  }
  return true;
}

bool TWildMask::MatchSet(const TItem& item, uint32_t c) const {
  // Range bounds keep the mask's case, so the character is tried as it is, upper-cased and
  // lower-cased: "[a-z]" accepts "Q" through its lower form.
  const uint32_t up = UpAscii(c), low = LowAscii(c);
  bool found = false;
  for (uint32_t k = item.First; k < item.First + item.Count && !found; ++k) {
    const auto& [lo, hi] = FRanges[k];
    found = (c >= lo && c <= hi) || (up >= lo && up <= hi) || (low >= lo && low <= hi);
  }
  return found != item.Negate;
}

bool TWildMask::MatchSuffix(std::string_view text, bool appendDot) const {
  // Compares bytes: FSuffix holds only ASCII, and every byte of a multi-byte UTF-8 character is
  // 0x80 or above, so it never equals one. For "*.txt" and "readme.TXT", n is 4 and len 10, so
  // bytes 6 to 9 (".TXT") are compared.
  size_t n = FSuffix.size(), len = text.size() + (appendDot ? 1 : 0);
  if (len < n) return false;
  for (size_t k = 0; k < n; ++k) {
    size_t pos = len - n + k;
    char c = pos < text.size() ? text[pos] : '.';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != FSuffix[k]) return false;
  }
  return true;
}

bool TWildMask::Matches(std::string_view text, bool appendDot) const {
  if (!FValid) return false;
  if (FSuffixOnly) return MatchSuffix(text, appendDot);
  // Every element but "*" takes exactly one character, so remembering only
  // the last "*" is enough: on a mismatch it takes one more character.
  const size_t end = text.size() + (appendDot ? 1 : 0), n = FItems.size();
  // starMi stays SIZE_MAX until a star is met, and without a star to fall back on the first
  // mismatch fails. For "a*b" on "axb": "a" matches, the star records ti 1, "x" fails against "B",
  // the star takes "x", and "b" then matches with every item used.
  size_t ti = 0, mi = 0, starMi = SIZE_MAX, starTi = 0;
  while (ti < end) {
    if (mi < n && FItems[mi].Op == TOp::Star) {
      starMi = mi++;
      starTi = ti;
      continue;
    }
    size_t w = 1;
    // Past the real text, the appended "." is the only extra character.
    const uint32_t c = ti < text.size() ? Decode(text, ti, w) : '.';
    if (mi < n) {
      const TItem& item = FItems[mi];
      bool ok = item.Op == TOp::Any || (item.Op == TOp::Literal ? UpAscii(c) == item.Char : MatchSet(item, c));
      if (ok) {
        ti += w;
        ++mi;
        continue;
      }
    }
    if (starMi == SIZE_MAX) return false;
    mi = starMi + 1;
    // The star swallows exactly one more whole UTF-8 character, so the following items restart on
    // a character boundary.
    if (starTi < text.size()) Decode(text, starTi, w);
    else w = 1;
    starTi += w;
    ti = starTi;
  }
  while (mi < n && FItems[mi].Op == TOp::Star) ++mi;
  return mi == n;
}
