/*
 * Expands placeholders in task files, destinations and log names from a broken-down local time,
 * the environment, the user and computer names, and volume information. Date expansion turns Now
 * into a day count since 1970-01-01 (StampOf), derives calendar facts from it (CalendarOfDays) and
 * substitutes them in a fixed order. ExpandVolumePlaceholders first sets %volume% and the
 * %evar(...)% pieces, then runs the date expansion on the result. ExpandDestPlaceholders has its
 * own shorter list, plus the mount point and label taken from Dest. The overloads without Now read
 * the local clock once per call.
 */
#include "common/Placeholders.h"

#include "common/base/StrUtils.h"
#include "common/fs/VolumePaths.h"
#include "platform/SystemInfo.h"

#include <cstdint>
#include <cstdio>

namespace {

// Days since 1970-01-01 for a Gregorian date. Years are counted from March so the leap day falls
// last, and each 400-year era has 146097 days. For example, 1970-01-01 gives y=1969, era=4,
// yoe=369, doy=306, doe=135080, and 4*146097+135080-719468 = 0.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, with negative counts floored into the previous era.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

TCalendarDay CalendarOfDays(int64_t z) {
  TCalendarDay c{};
  CivilFromDays(z, c.Year, c.Month, c.Day);
  // Day 0 is a Thursday and comes out as 4, with Monday = 1. Adding 7 first keeps negative day
  // counts in range.
  c.DayOfWeek = static_cast<int>(((z % 7 + 7) % 7 + 3) % 7) + 1;  // 1970-01-01 was a Thursday
  c.DayOfYear = static_cast<int>(z - DaysFromCivil(c.Year, 1, 1)) + 1;
  // A week belongs to the year and month that hold its Thursday.
  const int64_t thursday = z + 4 - c.DayOfWeek;
  int ty, tm, td;
  CivilFromDays(thursday, ty, tm, td);
  c.IsoYear = ty;
  // Counts full weeks from 1 January of the Thursday's year. For 2021-01-01, a Friday, the
  // Thursday is 2020-12-31, which is day 365 after 1 January, so this gives IsoYear 2020 and week
  // 53; WeekOfMonth is then (31-1)/7+1 = 5.
  c.IsoWeek = static_cast<int>((thursday - DaysFromCivil(ty, 1, 1)) / 7) + 1;
  c.WeekOfMonth = (td - 1) / 7 + 1;
  return c;
}

struct TStamp {
  TCalendarDay Day;
  int Hour, Minute, Second;
};

TStamp StampOf(const std::tm& now) {
  // Out-of-range months and days roll over as mktime would roll them.
  int64_t y = now.tm_year + 1900LL;
  int64_t m0 = now.tm_mon;
  // tm_mon 13 gives the next year's February, and -1 gives the previous year's December. Days roll
  // over by being added to the day count, so tm_mday 0 gives the previous month's last day.
  y += m0 >= 0 ? m0 / 12 : (m0 - 11) / 12;
  m0 = ((m0 % 12) + 12) % 12;
  const int64_t z = DaysFromCivil(y, static_cast<int>(m0) + 1, 1) + now.tm_mday - 1;
  return {CalendarOfDays(z), now.tm_hour, now.tm_min, now.tm_sec};
}

std::tm LocalNow() {
  std::time_t t = std::time(nullptr);
  std::tm r{};
  localtime_r(&t, &r);
  return r;
}

std::string Pad(long long v, int width) {
  char buf[32];
  // The width is a minimum only: Pad(12345, 4) gives "12345".
  std::snprintf(buf, sizeof buf, "%0*lld", width, v);
  return buf;
}

// Day or month name of the current LC_TIME locale, without dots.
std::string LocaleName(const TCalendarDay& c, const char* format) {
  std::tm t{};
  t.tm_year = c.Year - 1900;
  t.tm_mon = c.Month - 1;
  t.tm_mday = c.Day;
  // strftime counts Sunday as 0, so DayOfWeek 7 maps to 0.
  t.tm_wday = c.DayOfWeek % 7;
  t.tm_yday = c.DayOfYear - 1;
  char buf[128];
  // strftime returns 0 when the name does not fit, which gives an empty name.
  const size_t n = std::strftime(buf, sizeof buf, format, &t);
  std::string s(buf, n);
  std::erase(s, '.');
  return s;
}

std::string DateText(const TStamp& s) {
  return Pad(s.Day.Year, 4) + "-" + Pad(s.Day.Month, 2) + "-" + Pad(s.Day.Day, 2);
}
std::string TimeText(const TStamp& s) { return Pad(s.Hour, 2) + Pad(s.Minute, 2) + Pad(s.Second, 2); }
// The ISO week-numbering year keeps the last days of December that belong
// to week 1 apart from the first week of the same calendar year.
std::string YearAndWeek(const TStamp& s) { return Pad(s.Day.IsoYear, 4) + "-" + Pad(s.Day.IsoWeek, 2); }

// Parses a positive decimal number; false for anything else.
bool ParseCycle(const std::string& s, long long& n) {
  // At most nine digits keeps n below 10^9. Zero, signs and other characters are rejected.
  if (s.empty() || s.size() > 9) return false;
  n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  return n > 0;
}

// Replaces the first "<prefix>n%" by ((value - 1) mod n) + 1.
std::string ExpandCycle(const std::string& text, const char* prefix, long long value) {
  const size_t start = FindText(text, prefix);
  if (start == std::string::npos) return text;
  // Skips the three characters of the prefix, such as "%d#".
  const size_t from = start + 3;
  const size_t end = text.find('%', from);
  if (end == std::string::npos) return text;
  long long n;
  std::string replacement;
  // When the number is invalid the replacement stays empty, so the first "%d#?%" is simply
  // removed.
  if (ParseCycle(text.substr(from, end - from), n)) {
    // For value 45 and n 7 this gives 44 % 7 + 1 = 3. For value 31 and n 30 it gives 1, padded to
    // "01".
    const long long v = ((value - 1) % n + n) % n + 1;
    replacement = Pad(v, n >= 100 ? 3 : n < 10 ? 1 : 2);
  }
  return text.substr(0, start) + replacement + text.substr(end + 1);
}

std::string ExpandEnvPieces(const std::string& text) {
  std::string s = text;
  size_t p = 0;
  for (;;) {
    const size_t start = s.find('%', p);
    if (start == std::string::npos) break;
    const size_t end = s.find('%', start + 1);
    if (end == std::string::npos) break;
    // Pieces are taken pairwise from left to right, so the closing '%' of one piece never opens
    // the next.
    p = end + 1;
    const std::string piece = s.substr(start, end - start + 1);
    if (!StartsText("%evar", piece)) continue;
    const size_t open = piece.find('(');
    const size_t close = open == std::string::npos ? open : piece.find(')', open + 1);
    if (close == std::string::npos) continue;
    const std::string value = GetEnv(piece.substr(open + 1, close - open - 1));
    // An unset or empty variable leaves the piece in the text as it is.
    if (value.empty()) continue;
    s.replace(start, piece.size(), value);
    // Scanning resumes after the inserted value, so a '%' in that value is not expanded.
    p = start + value.size();
  }
  return s;
}

std::string ExpandDate(const std::string& text, int counter, const TStamp& s) {
  const TCalendarDay& c = s.Day;
  std::string r = text;
  r = ReplaceText(r, "%date%", DateText(s));
  r = ReplaceText(r, "%yaw%", YearAndWeek(s));
  r = ReplaceText(r, "%dow%", LocaleName(c, "%a"));
  r = ReplaceText(r, "%ldow%", LocaleName(c, "%A"));
  r = ReplaceText(r, "%dnw%", Pad(c.DayOfWeek, 1));
  r = ReplaceText(r, "%day%", Pad(c.DayOfYear, 3));
  r = ReplaceText(r, "%week%", Pad(c.IsoWeek, 2));
  r = ReplaceText(r, "%dom%", Pad(c.Day, 2));
  r = ReplaceText(r, "%wom%", Pad(c.WeekOfMonth, 1));
  r = ReplaceText(r, "%month%", Pad(c.Month, 2));
  // %OB: the month name standing alone (nominative), as a folder name needs.
  r = ReplaceText(r, "%lmonth%", LocaleName(c, "%OB"));
  r = ReplaceText(r, "%year%", Pad(c.Year, 4));
  if (FindText(r, "%user%") != std::string::npos) r = ReplaceText(r, "%user%", UserName());
  if (FindText(r, "%computer%") != std::string::npos) r = ReplaceText(r, "%computer%", ComputerName());
  // With Counter 0 the cycle placeholders stay, and only their "?" forms are removed below. Each
  // ExpandCycle call replaces only the first occurrence.
  if (counter > 0) {
    r = ExpandCycle(r, "%d#", c.DayOfYear);
    r = ExpandCycle(r, "%w#", c.IsoWeek);
    r = ExpandCycle(r, "%m#", c.Month);
    r = ExpandCycle(r, "%v#", counter);
  }
  r = ReplaceText(r, "%time%", TimeText(s));
  r = ReplaceText(r, "%hour%", Pad(s.Hour, 2));
  r = ReplaceText(r, "%minute%", Pad(s.Minute, 2));
  if (FindText(r, "%username%") != std::string::npos) r = ReplaceText(r, "%username%", UserName());
  if (FindText(r, "%computername%") != std::string::npos) r = ReplaceText(r, "%computername%", ComputerName());
  // %volume% is still present here only when ExpandDatePlaceholders is called directly, since the
  // volume path has already replaced it.
  for (const char* gone : {"%d#?%", "%w#?%", "%m#?%", "%v#?%", "%volume%", "%mode%"}) r = ReplaceText(r, gone, "");
  return r;
}

}  // namespace

TCalendarDay CalendarDay(int Year, int Month, int Day) { return CalendarOfDays(DaysFromCivil(Year, Month, Day)); }

std::string ExpandDatePlaceholders(const std::string& Text, int Counter) {
  return ExpandDatePlaceholders(Text, Counter, LocalNow());
}

std::string ExpandDatePlaceholders(const std::string& Text, int Counter, const std::tm& Now) {
  return ExpandDate(Text, Counter, StampOf(Now));
}

std::string ExpandVolumePlaceholders(const std::string& Text, const std::string& Volume, int Counter) {
  return ExpandVolumePlaceholders(Text, Volume, Counter, LocalNow());
}

std::string ExpandVolumePlaceholders(const std::string& Text, const std::string& Volume, int Counter,
                                     const std::tm& Now) {
  // %volume% goes first, so placeholders inside Volume are expanded as well.
  return ExpandDatePlaceholders(ExpandEnvPieces(ReplaceText(Text, "%volume%", Volume)), Counter, Now);
}

std::string ExpandDestPlaceholders(const std::string& Text, const std::string& Dest) {
  return ExpandDestPlaceholders(Text, Dest, LocalNow());
}

namespace {

std::string DriveOf(const std::string& dest) {
  // Empty and relative destinations have no drive.
  if (dest.empty() || dest[0] != '/') return {};
  const auto& query = VolumeServices().MountPointOfPath;
  // When no mount-point query is set, the result is empty.
  std::string mount = query ? query(dest) : std::string();
  while (!mount.empty() && mount.back() == '/') mount.pop_back();  // "/" becomes ""
  return mount;
}

std::string VolumeOf(const std::string& dest) {
  std::string label, rest;
  // A volume path names its label directly, without any file-system query.
  if (ParseVolumePath(dest, label, rest)) return label;
  if (dest.empty() || dest[0] != '/') return {};
  const TVolumeServices& v = VolumeServices();
  // Without both services, or for a path that is neither local nor removable, the result is empty.
  if (!v.IsLocalOrRemovablePath || !v.VolumeLabelOfPath || !v.IsLocalOrRemovablePath(dest)) return {};
  return Trim(v.VolumeLabelOfPath(dest));
}

}  // namespace

std::string ExpandDestPlaceholders(const std::string& Text, const std::string& Dest, const std::tm& Now) {
  const TStamp s = StampOf(Now);
  std::string r = Text;
  r = ReplaceText(r, "%date%", DateText(s));
  r = ReplaceText(r, "%time%", TimeText(s));
  r = ReplaceText(r, "%yaw%", YearAndWeek(s));
  r = ReplaceText(r, "%yam%", Pad(s.Day.Year, 4) + "-" + Pad(s.Day.Month, 2));
  r = ReplaceText(r, "%year%", Pad(s.Day.Year, 4));
  if (FindText(r, "%username%") != std::string::npos) r = ReplaceText(r, "%username%", UserName());
  if (FindText(r, "%computername%") != std::string::npos) r = ReplaceText(r, "%computername%", ComputerName());
  // %dest% is replaced before %drive% and %volume%, so those tokens are also expanded when they
  // appear inside Dest.
  r = ReplaceText(r, "%dest%", Dest);
  if (FindText(r, "%drive%") != std::string::npos) r = ReplaceText(r, "%drive%", DriveOf(Dest));
  if (FindText(r, "%volume%") != std::string::npos) r = ReplaceText(r, "%volume%", VolumeOf(Dest));
  return r;
}
