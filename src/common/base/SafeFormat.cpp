/*
 * Fills a format string from a list of typed arguments without ever throwing. SafeFormat walks the
 * format and parses each spec's index, alignment, width and precision through readNumber. It then
 * hands the type letter, precision and chosen argument to FormatOne, which renders through
 * snprintf into a fixed buffer, and Pad applies the width. readNumber and the spec loop share the
 * argument cursor next, so a "*" consumes an argument before the value it sizes.
 */
#include "common/base/SafeFormat.h"

#include <cstdio>
#include <vector>

namespace {
// Only text shorter than width is padded, and -1 or 0 leaves it as it is. "ab" with width 4 gives
// "  ab", or "ab  " when left is set.
std::string Pad(std::string s, int width, bool left) {
  if (width > 0 && static_cast<int>(s.size()) < width) {
    std::string fill(static_cast<size_t>(width) - s.size(), ' ');
    s = left ? s + fill : fill + s;
  }
  return s;
}

// False means the argument's type does not suit the conversion. Precision caps the length for s,
// sets the minimum digits for d, u, x and X (7 at precision 3 gives "007"), and sets the decimals
// for floats, 2 by default.
bool FormatOne(char conv, int prec, const TFormatArg& arg, std::string& out) {
  const auto& v = arg.Value();
  char buf[128];
  switch (conv) {
    case 's':
      if (auto* s = std::get_if<std::string>(&v)) {
        out = prec >= 0 && static_cast<size_t>(prec) < s->size() ? s->substr(0, static_cast<size_t>(prec)) : *s;
        return true;
      }
      if (auto* i = std::get_if<int64_t>(&v)) { out = std::to_string(*i); return true; }
      return false;
    case 'd':
    case 'u':
      if (auto* i = std::get_if<int64_t>(&v)) {
        std::snprintf(buf, sizeof buf, "%0*lld", prec < 0 ? 0 : prec, static_cast<long long>(*i));
        out = buf;
        return true;
      }
      return false;
    case 'x':
    case 'X':
      if (auto* i = std::get_if<int64_t>(&v)) {
        std::snprintf(buf, sizeof buf, conv == 'x' ? "%0*llx" : "%0*llX", prec < 0 ? 0 : prec,
                      static_cast<unsigned long long>(*i));
        out = buf;
        return true;
      }
      return false;
    case 'e':
    case 'f':
    case 'n':
    // Integers are widened to double here, and n prints as plain %f.
    case 'g': {
      double d;
      if (auto* f = std::get_if<double>(&v)) d = *f;
      else if (auto* i = std::get_if<int64_t>(&v)) d = static_cast<double>(*i);
      else return false;
      std::snprintf(buf, sizeof buf, conv == 'g' ? "%.*g" : conv == 'e' ? "%.*e" : "%.*f", prec < 0 ? 2 : prec, d);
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
    auto failed = [&fmt] { return "Format error: " + fmt; };
    // A number, or "*" taking it from the next argument; -1 if absent.
    size_t next = 0;
    auto readNumber = [&](size_t& j, int& value) {
      value = -1;
      if (j < fmt.size() && fmt[j] == '*') {
        ++j;
        if (next >= list.size()) return false;
        auto* i = std::get_if<int64_t>(&list[next++]->Value());
        if (!i) return false;
        // A "*" value is clamped to 0..10000, so a negative width from the arguments means no
        // padding.
        value = *i < 0 ? 0 : static_cast<int>(*i > 10000 ? 10000 : *i);
        return true;
      }
      while (j < fmt.size() && fmt[j] >= '0' && fmt[j] <= '9') {
        value = (value < 0 ? 0 : value) * 10 + (fmt[j++] - '0');
        if (value > 10000) value = 10000;
      }
      return true;
    };
    std::string out;
    for (size_t i = 0; i < fmt.size(); ++i) {
      if (fmt[i] != '%') { out.push_back(fmt[i]); continue; }
      if (i + 1 < fmt.size() && fmt[i + 1] == '%') { out.push_back('%'); ++i; continue; }
      // %[index:][-][width][.prec]type
      size_t j = i + 1;
      int width = -1, prec = -1;
      // The first number is known to be an index only once a ':' follows. For "%1:-5d" with ("a",
      // 42), 1 selects the argument and "-5" sets left alignment and width 5, giving "42   ".
      if (!readNumber(j, width)) return failed();
      if (j < fmt.size() && fmt[j] == ':') {  // argument index, as translations reorder arguments
        if (width < 0) return failed();
        next = static_cast<size_t>(width);
        ++j;
        width = -1;
      }
      bool left = false;
      if (j < fmt.size() && fmt[j] == '-') { left = true; ++j; }
      if (width < 0 && !readNumber(j, width)) return failed();
      if (j < fmt.size() && fmt[j] == '.') {
        ++j;
        if (!readNumber(j, prec)) return failed();
        if (prec < 0) prec = 0;
      }
      std::string piece;
      if (j >= fmt.size() || next >= list.size()) return failed();
      char conv = fmt[j];
      // Upper-case types act as lower case, except X, which keeps upper-case hex digits.
      if (conv >= 'A' && conv <= 'Z' && conv != 'X') conv = static_cast<char>(conv + 32);
      if (!FormatOne(conv, prec, *list[next], piece)) return failed();
      out += Pad(piece, width, left);
      // The cursor continues from the last argument used, so "%1:s %s" takes arguments 1 and 2.
      ++next;
      i = j;
    }
    return out;
  } catch (...) {  // only allocation can fail here; never raise from a format
    return fmt;
  }
}
