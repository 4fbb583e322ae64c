/*
 * Formats a printf-like pattern against a list of typed arguments without throwing. Each specifier
 * whose conversion suits the next argument's type is replaced; any other keeps its text.
 * SafeFormat scans the pattern and parses the '-' flag, width and precision. It hands the
 * conversion character to FormatOne and lets Pad apply the width.
 */
#include "SafeFormat.h"

#include <cstdio>
#include <vector>

namespace {
std::string Pad(std::string s, int width, bool left) {
  // A width at or below the text's length changes nothing; e.g. "ab" with width 5 gives "   ab",
  // or "ab   " when left-aligned.
  if (width > 0 && static_cast<int>(s.size()) < width) {
    std::string fill(static_cast<size_t>(width) - s.size(), ' ');
    s = left ? s + fill : fill + s;
  }
  return s;
}

bool FormatOne(char conv, int prec, const TFormatArg& arg, std::string& out) {
  const auto& v = arg.Value();
  char buf[128];
  switch (conv) {
    case 's':
      if (auto* s = std::get_if<std::string>(&v)) {
        // A precision cuts strings: "%.3s" of "abcdef" gives "abc". An integer under %s prints in
        // decimal.
        out = prec >= 0 && static_cast<size_t>(prec) < s->size() ? s->substr(0, static_cast<size_t>(prec)) : *s;
        return true;
      }
      if (auto* i = std::get_if<int64_t>(&v)) { out = std::to_string(*i); return true; }
      return false;
    case 'd':
    case 'u':
      if (auto* i = std::get_if<int64_t>(&v)) {
        // The precision sets a minimum digit count with zero fill: "%.4d" of 42 gives "0042".
        std::snprintf(buf, sizeof buf, "%0*lld", prec < 0 ? 0 : prec, static_cast<long long>(*i));
        out = buf;
        return true;
      }
      return false;
    case 'x':
    case 'X':
      if (auto* i = std::get_if<int64_t>(&v)) {
        // The unsigned cast prints a negative value as 64-bit two's complement: -1 gives
        // "ffffffffffffffff".
        std::snprintf(buf, sizeof buf, conv == 'x' ? "%0*llx" : "%0*llX", prec < 0 ? 0 : prec,
                      static_cast<unsigned long long>(*i));
        out = buf;
        return true;
      }
      return false;
    case 'f':
    case 'n':
    case 'g': {
      double d;
      if (auto* f = std::get_if<double>(&v)) d = *f;
      else if (auto* i = std::get_if<int64_t>(&v)) d = static_cast<double>(*i);
      else return false;
      // Without a precision, two decimals are used. 'n' formats like 'f', without digit grouping.
      std::snprintf(buf, sizeof buf, conv == 'g' ? "%.*g" : "%.*f", prec < 0 ? 2 : prec, d);
      out = buf;
      return true;
    }
    default:
      return false;
  }
}
}  // namespace

std::string SafeFormat(const std::string& fmt, std::initializer_list<TFormatArg> args) noexcept {
  try {
    std::vector<const TFormatArg*> list;
    for (const auto& a : args) list.push_back(&a);
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < fmt.size(); ++i) {
      if (fmt[i] != '%') { out.push_back(fmt[i]); continue; }
      if (i + 1 < fmt.size() && fmt[i + 1] == '%') { out.push_back('%'); ++i; continue; }
      size_t j = i + 1;
      bool left = false;
      if (j < fmt.size() && fmt[j] == '-') { left = true; ++j; }
      int width = 0, prec = -1;
      while (j < fmt.size() && fmt[j] >= '0' && fmt[j] <= '9' && width < 10000) width = width * 10 + (fmt[j++] - '0');
      if (j < fmt.size() && fmt[j] == '.') {
        prec = 0;
        ++j;
        while (j < fmt.size() && fmt[j] >= '0' && fmt[j] <= '9' && prec < 10000) prec = prec * 10 + (fmt[j++] - '0');
      }
      std::string piece;
      // An unknown conversion, a type mismatch or an exhausted argument list all take the else
      // branch.
      if (j < fmt.size() && next < list.size() && FormatOne(fmt[j], prec, *list[next], piece)) {
        out += Pad(piece, width, left);
        ++next;
        // Moves past the conversion character; the loop's ++i then starts after it.
        i = j;
      } else {
        // Only the '%' is emitted here. The following characters are copied by later passes, and
        // the argument is not consumed.
        out.push_back('%');  // keep the specifier text as it stands
      }
    }
    return out;
  } catch (...) {  // only allocation can fail here; never raise from a format
    // On failure the pattern comes back unformatted.
    return fmt;
  }
}
