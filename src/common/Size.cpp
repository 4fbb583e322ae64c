#include "common/Size.h"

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
  for (char& c : s)
    if (c == '.') c = decimalSeparator;
  return s + " " + unit;
}
