/*
 * Converts between the schema's ISO 8601 text and TDateTime values, which count days since
 * 1899-12-30 with the time as the fraction. Civil dates go through the C library's UTC calendar,
 * and mktime is used only for the local zone offset.
 */
#include "tasksched/IsoTimes.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {
// Reads the run of digits at or after Pos (skipping anything else); false
// when no digit is left. The value is kept modulo 65536, as the schema's
// 16-bit fields take it.
bool NextNumber(const std::string& s, size_t& pos, unsigned& value) {
  while (pos < s.size() && !std::isdigit(static_cast<unsigned char>(s[pos]))) ++pos;
  if (pos >= s.size()) return false;
  value = 0;
  while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])))
    value = (value * 10 + static_cast<unsigned>(s[pos++] - '0')) & 0xFFFF;
  return true;
}

// Whole seconds of a TDateTime, rounded to the nearest second.
int64_t SecondsOf(TDateTime dt) { return std::llround(dt * 86400.0); }

// Civil fields through the C library's UTC calendar (no zone involved).
void Civil(int64_t days, struct tm& tm) {
  // Subtracting UnixDateDelta turns the 1899-based day count into days since 1970-01-01, scaled to
  // seconds at midnight UTC.
  const time_t t = static_cast<time_t>((days - static_cast<int64_t>(UnixDateDelta)) * 86400);
  gmtime_r(&t, &tm);
}
}  // namespace

int IsoDurationToSeconds(const std::string& text) {
  if (text.empty() || text[0] != 'P') return 0;
  size_t pos = 1;
  unsigned n = 0;
  // A date part is read as one number that must be followed by "D", so "P1DT2H" gives 86400 and
  // "P1M" gives 0.
  if (pos < text.size() && text[pos] != 'T') {
    if (!NextNumber(text, pos, n)) return 0;
    return pos < text.size() && text[pos] == 'D' ? static_cast<int>(n) * 86400 : 0;
  }
  int seconds = 0;
  // NextNumber skips the unit letters and the "T". "PT1H30M" adds 3600 and 1800 for 5400, and a
  // number followed by any other letter adds nothing.
  while (NextNumber(text, pos, n)) {
    const char unit = pos < text.size() ? text[pos] : '\0';
    if (unit == 'H') seconds += static_cast<int>(n) * 3600;
    else if (unit == 'M') seconds += static_cast<int>(n) * 60;
    else if (unit == 'S') seconds += static_cast<int>(n);
  }
  return seconds;
}

std::string SecondsToIsoDuration(int seconds) {
  if (seconds <= 0) return {};
  if (seconds >= 86400) return "P" + std::to_string(seconds / 86400) + "D";
  std::string s = "PT";
  if (seconds / 3600) s += std::to_string(seconds / 3600) + "H";
  if (seconds / 60 % 60) s += std::to_string(seconds / 60 % 60) + "M";
  if (seconds % 60) s += std::to_string(seconds % 60) + "S";
  return s;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second) {
  struct tm tm {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  // timegm at midnight is a whole multiple of 86400, so the division gives exact days, even before
  // 1970; the delta then moves them to the 1899 base.
  const int64_t days = static_cast<int64_t>(timegm(&tm)) / 86400 + static_cast<int64_t>(UnixDateDelta);
  return static_cast<double>(days) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& minute, int& second) {
  // Rounding to whole seconds first keeps a value a hair below 08:30:00 from decoding as 08:29:59.
  const int64_t secs = SecondsOf(dt);
  int64_t days = secs / 86400, rest = secs % 86400;
  // For negative values this moves the remainder into 0..86399 and the day back by one, so -0.25
  // decodes as 18:00 on 1899-12-29.
  if (rest < 0) rest += 86400, --days;
  struct tm tm {};
  Civil(days, tm);
  year = tm.tm_year + 1900;
  month = tm.tm_mon + 1;
  day = tm.tm_mday;
  hour = static_cast<int>(rest / 3600);
  minute = static_cast<int>(rest / 60 % 60);
  second = static_cast<int>(rest % 60);
}

int DayOfWeek(TDateTime dt) {
  // The half-second nudge puts a value a rounding error below midnight on the next day, matching
  // DecodeDateTime's rounding.
  const int64_t days = static_cast<int64_t>(std::floor(dt + 0.5 / 86400.0));
  // 1899-12-30 was a Saturday.
  return static_cast<int>(((days + 6) % 7 + 7) % 7);
}

int DaysInMonth(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return days[month - 1] + (month == 2 && leap ? 1 : 0);
}

TDateTime IsoToDateTime(const std::string& text, bool* HasZone) {
  if (HasZone) *HasZone = false;
  unsigned f[6] = {};
  size_t pos = 0;
  // Fewer than six numbers gives 0, and any separators are skipped, so "2026-12-13 08:30:00" reads
  // the same as the "T" form.
  for (unsigned& v : f)
    if (!NextNumber(text, pos, v)) return 0;
  // Any text after the seconds counts, whether "Z" or "+01:00". Its value is never read, so the
  // result stays the written time.
  if (HasZone) *HasZone = pos < text.size();
  const int year = static_cast<int>(f[0]), month = static_cast<int>(f[1]), day = static_cast<int>(f[2]);
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || f[3] > 23 ||
      f[4] > 59 || f[5] > 59)
    return 0;
  return EncodeDateTime(year, month, day, static_cast<int>(f[3]), static_cast<int>(f[4]), static_cast<int>(f[5]));
}

std::string DateTimeToIso(TDateTime dt, bool WithZone) {
  if (dt < 1) return {};
  int y, mo, d, h, mi, s;
  DecodeDateTime(dt, y, mo, d, h, mi, s);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", y, mo, d, h, mi, s);
  std::string out = buf;
  if (WithZone) {
    struct tm tm {};
    tm.tm_year = y - 1900, tm.tm_mon = mo - 1, tm.tm_mday = d, tm.tm_hour = h, tm.tm_min = mi, tm.tm_sec = s;
    tm.tm_isdst = -1;
    // mktime is called only to fill tm_gmtoff; with tm_isdst at -1 it decides daylight saving for
    // that moment itself.
    mktime(&tm);
    const long off = tm.tm_gmtoff;
    if (off == 0) {
      out += "Z";
    } else {
      const long a = off < 0 ? -off : off;
      // An offset of -18000 seconds prints "-05:00", and 5400 prints "+01:30".
      std::snprintf(buf, sizeof buf, "%c%02ld:%02ld", off < 0 ? '-' : '+', a / 3600, a / 60 % 60);
      out += buf;
    }
  }
  return out;
}
