/*
 * Renders a byte count with binary units, choosing decimals by magnitude. The C locale's radix is
 * replaced with the caller's separator.
 */
#include "common/Size.h"

#include <clocale>
#include <cstdio>

std::string SizeText(uint64_t bytes, char decimalSeparator) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  double v = bytes / 1024.0;
  const char* unit = "KiB";
  if (v >= 1024) { v /= 1024; unit = "MiB"; }
  int decimals;
  if (v >= 1024) { v /= 1024; unit = "GiB"; decimals = 2; }
  else decimals = v < 10 ? 2 : v < 100 ? 1 : 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s(buf);
  // printf writes the LC_NUMERIC separator, which need not be '.'.
  const lconv* l = localeconv();
  const char radix = l && l->decimal_point && l->decimal_point[0] ? l->decimal_point[0] : '.';
  for (char& c : s)
    if (c == radix) c = decimalSeparator;
  return s + " " + unit;
}
