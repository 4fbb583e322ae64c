/*
 * Converts between FILETIME ticks, TDateTime day numbers, Unix seconds and packed FAT date/time.
 * Calendar arithmetic runs on day counts relative to 1970, from DaysFromCivil and CivilFromDays,
 * which Days1601 shifts to FILETIME's epoch. The raw FILETIME/TDateTime pair never changes zone.
 * Zone shifts go only through FileTimeToLocalFileTime, using localtime_r, and
 * LocalFileTimeToFileTime, using mktime. The public wrappers chain these steps and each picks its
 * own failure value: the current time, 0 or the FAT epoch.
 */
#include "common/fs/FileTimes.h"

#include <cmath>
#include <ctime>

namespace {
constexpr int64_t MsPerDay = 86400000;
constexpr int64_t TicksPerMs = 10000;
constexpr int64_t DateDelta1601 = 109205;  // days from 1601-01-01 to 1899-12-30

// Days since 1970-01-01 of a proleptic Gregorian date, and the inverse
// (H. Hinnant's algorithms).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // The year is counted from March, so leap days fall at its end. For 1970-01-01: y=1969, era=4,
  // yoe=369, doy=306, doe=135080, result 584388+135080-719468=0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Exact inverse of DaysFromCivil. Day 0 gives 1970, 1, 1.
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

// This is -134774, the number of days between 1601-01-01 and 1970-01-01.
const int64_t Days1601 = DaysFromCivil(1601, 1, 1);  // relative to 1970
// The first day count from 1601 that falls in year 10000. Conversions reject that day and
// everything after it.
const int64_t DaysTo10000 = DaysFromCivil(10000, 1, 1) - Days1601;  // from 1601

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
unsigned DaysInMonth(int64_t y, unsigned m) {
  static const unsigned dim[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : dim[m - 1];
}

// Floor division of a signed tick count by a positive divisor.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0)); }

// Ticks are truncated to milliseconds. The day count from 1601 minus 109205 gives the TDateTime
// day. Before 1899-12-30 the fraction is subtracted instead of added: day 109204 at 06:00 gives
// d=-1 and frac 0.25, so dt=-1.25.
bool FileTimeToDateTimeRaw(FILETIME ft, TDateTime& dt) {
  const int64_t ms = static_cast<int64_t>(ft / TicksPerMs);
  const int64_t days = ms / MsPerDay;
  if (days >= DaysTo10000) return false;
  const int64_t d = days - DateDelta1601;
  const double frac = static_cast<double>(ms % MsPerDay) / MsPerDay;
  dt = d >= 0 ? d + frac : d - frac;
  return true;
}

// Inverse of FileTimeToDateTimeRaw. trunc splits off the day, and fabs reads the fraction as a
// forward time of day. For -1.25 that gives day 109204 from 1601 and 21600000 ms.
bool DateTimeToFileTimeRaw(TDateTime dt, FILETIME& ft) {
  if (!std::isfinite(dt)) return false;
  const double whole = std::trunc(dt);
  if (whole < -static_cast<double>(DateDelta1601) ||
      whole >= static_cast<double>(DaysTo10000 - DateDelta1601))
    return false;
  int64_t days = static_cast<int64_t>(whole) + DateDelta1601;
  int64_t ms = static_cast<int64_t>(std::nearbyint(std::fabs(dt - whole) * MsPerDay));
  // Rounding can reach a whole day, for example 0.99999999999 becomes 86400000 ms. That case is
  // carried into the next day at 00:00.
  if (ms >= MsPerDay) {
    ++days;
    ms -= MsPerDay;
  }
  ft = static_cast<FILETIME>((days * MsPerDay + ms) * TicksPerMs);
  return true;
}

// Calendar fields of a FILETIME (no zone), and the inverse.
void SplitFileTime(FILETIME ft, struct tm& tm) {
  // Sub-second ticks are dropped. The day count from 1601 is shifted to the 1970 base before
  // CivilFromDays runs.
  const int64_t secs = static_cast<int64_t>(ft / FileTimeTicksPerSecond);
  const int64_t days = secs / 86400;
  const int64_t sod = secs % 86400;
  int64_t y;
  unsigned m, d;
  CivilFromDays(days + Days1601, y, m, d);
  tm = {};
  tm.tm_year = static_cast<int>(y - 1900);
  tm.tm_mon = static_cast<int>(m) - 1;
  tm.tm_mday = static_cast<int>(d);
  tm.tm_hour = static_cast<int>(sod / 3600);
  tm.tm_min = static_cast<int>(sod / 60 % 60);
  tm.tm_sec = static_cast<int>(sod % 60);
}

// The fields are not checked here. DosTimeToFileTime validates them before calling.
FILETIME FileTimeOfFields(int64_t y, unsigned m, unsigned d, unsigned h, unsigned mi, unsigned s) {
  const int64_t days = DaysFromCivil(y, m, d) - Days1601;
  return static_cast<FILETIME>((days * 86400 + h * 3600 + mi * 60 + s)) * FileTimeTicksPerSecond;
}

// Floor division keeps times before 1970 from rounding up to the next second.
int64_t UnixSecondsFloor(FILETIME ft) {
  return FloorDiv(static_cast<int64_t>(ft) - static_cast<int64_t>(FileTimeUnixEpoch),
                  static_cast<int64_t>(FileTimeTicksPerSecond));
}
}  // namespace

void ResetTimestamps(TFileTimestamps& ts) { ts = TFileTimestamps{}; }

// Nanoseconds are truncated to whole 100-ns ticks.
FILETIME NowFileTime() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return FileTimeUnixEpoch + static_cast<FILETIME>(now.tv_sec) * FileTimeTicksPerSecond +
         static_cast<FILETIME>(now.tv_nsec / 100);
}

// Gives 0 if the zone conversion fails.
TDateTime NowDateTime() {
  FILETIME local;
  TDateTime dt = 0;
  if (FileTimeToLocalFileTime(NowFileTime(), local)) FileTimeToDateTimeRaw(local, dt);
  return dt;
}

bool FileTimeToDateTime(FILETIME ft, TDateTime& dt) {
  if (FileTimeToDateTimeRaw(ft, dt)) return true;
  dt = NowDateTime();
  return false;
}

bool FileTimeToLocalDateTime(FILETIME ft, TDateTime& dt) {
  FILETIME local;
  if (FileTimeToLocalFileTime(ft, local) && FileTimeToDateTimeRaw(local, dt)) return true;
  dt = NowDateTime();
  return false;
}

FILETIME DateTimeToFileTime(TDateTime dt) {
  FILETIME ft = 0;
  return DateTimeToFileTimeRaw(dt, ft) ? ft : 0;
}

bool TryDateTimeToFileTime(TDateTime dt, FILETIME& ft) { return DateTimeToFileTimeRaw(dt, ft); }

FILETIME LocalDateTimeToFileTime(TDateTime dt) {
  FILETIME local, utc;
  if (!DateTimeToFileTimeRaw(dt, local) || !LocalFileTimeToFileTime(local, utc)) return 0;
  return utc;
}

bool FileTimeToLocalFileTime(FILETIME utc, FILETIME& local) {
  // Values of 2^62 ticks and above are rejected before the signed conversion and the zone offset
  // are applied.
  if (utc >= (1ull << 62)) return false;
  const time_t t = static_cast<time_t>(UnixSecondsFloor(utc));
  struct tm tm;
  if (!localtime_r(&t, &tm)) return false;
  // tm_gmtoff is the offset east of UTC, daylight saving included, in force at that moment. An
  // offset of +3600 s adds 36000000000 ticks.
  const int64_t shifted = static_cast<int64_t>(utc) + tm.tm_gmtoff * static_cast<int64_t>(FileTimeTicksPerSecond);
  if (shifted < 0) return false;
  local = static_cast<FILETIME>(shifted);
  return true;
}

bool LocalFileTimeToFileTime(FILETIME local, FILETIME& utc) {
  struct tm tm;
  SplitFileTime(local, tm);
  // -1 lets mktime decide whether daylight saving applies to those fields.
  tm.tm_isdst = -1;
  tm.tm_wday = -1;  // stays -1 if mktime fails (its -1 result is a valid time)
  const time_t t = mktime(&tm);
  if (tm.tm_wday == -1) return false;
  const int64_t ticks = static_cast<int64_t>(FileTimeUnixEpoch) +
                        static_cast<int64_t>(t) * static_cast<int64_t>(FileTimeTicksPerSecond) +
                        static_cast<int64_t>(local % FileTimeTicksPerSecond);
  if (ticks < 0) return false;
  utc = static_cast<FILETIME>(ticks);
  return true;
}

// nearbyint in the default rounding mode rounds halves to even. For example, 25569.5 gives 43200.
// The 9.2e18 bound keeps the cast within int64_t; anything outside it gives 0.
int64_t DateTimeToUnixTime(TDateTime dt) {
  const double secs = std::nearbyint((dt - UnixDateDelta) * 86400.0);
  if (!std::isfinite(secs) || std::fabs(secs) > 9.2e18) return 0;
  return static_cast<int64_t>(secs);
}

// The unsigned argument limits the input to 1970 through early 2106.
TDateTime UnixTimeToDateTime(uint32_t t) { return t / 86400.0 + UnixDateDelta; }

int64_t FileTimeToUnixTime(FILETIME ft) {
  // Day counts of year 10000 and later give the current time, matching the failure path of the
  // TDateTime conversions.
  if (ft / TicksPerMs / MsPerDay >= static_cast<uint64_t>(DaysTo10000)) return time(nullptr);
  // Milliseconds as the TDateTime path keeps them, rounded half to even.
  const int64_t ms = static_cast<int64_t>(ft / TicksPerMs) -
                     static_cast<int64_t>(FileTimeUnixEpoch / TicksPerMs);
  int64_t secs = FloorDiv(ms, 1000);
  const int64_t rest = ms - secs * 1000;
  // ms=1500 gives secs 1 with rest 500; 1 is odd, so the result is 2. ms=2500 stays 2. ms=-500
  // floors to -1 with rest 500 and rounds up to 0.
  if (rest > 500 || (rest == 500 && (secs & 1) != 0)) ++secs;
  return secs;
}

FILETIME UnixTimeToFileTime(uint32_t t) {
  return FileTimeUnixEpoch + static_cast<FILETIME>(t) * FileTimeTicksPerSecond;
}

// The date's high 7 bits hold the year from 1980, then 4 bits of month and 5 of day. The time
// holds 5 bits of hour, 6 of minute and 5 of seconds halved. Date 0x5021 decodes to 2020-01-01.
// Halved seconds of 30 or 31 decode to 60 or 62 and are rejected.
bool DosTimeToFileTime(uint32_t dosTime, FILETIME& ft) {
  const unsigned date = dosTime >> 16, time = dosTime & 0xFFFF;
  const int64_t year = 1980 + (date >> 9);
  const unsigned month = (date >> 5) & 15, day = date & 31;
  const unsigned hour = time >> 11, minute = (time >> 5) & 63, second = (time & 31) * 2;
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 59)
    return false;
  ft = FileTimeOfFields(year, month, day, hour, minute, second);
  return true;
}

// The FAT fields are read as local time and converted to UTC before flooring to seconds.
int64_t DosTimeToUnixTime(uint32_t dosTime) {
  FILETIME local, utc;
  if (!DosTimeToFileTime(dosTime, local) || !LocalFileTimeToFileTime(local, utc)) return 0;
  return UnixSecondsFloor(utc);
}

TDateTime DosTimeToDateTime(uint32_t dosTime) {
  FILETIME ft;
  TDateTime dt;
  if (!DosTimeToFileTime(dosTime, ft) || !FileTimeToDateTimeRaw(ft, dt)) return FatEpochDateTime;
  return dt;
}

// No zone change is applied. Odd seconds lose one second through the halving. Years 1980..2107 are
// the ones that fit the 7-bit year field.
uint32_t DateTimeToDosTime(TDateTime dt) {
  FILETIME ft;
  if (!DateTimeToFileTimeRaw(dt, ft)) return 0;
  struct tm tm;
  SplitFileTime(ft, tm);
  const int year = tm.tm_year + 1900;
  if (year < 1980 || year > 2107) return 0;
  const uint32_t date = static_cast<uint32_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  const uint32_t time = static_cast<uint32_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  return date << 16 | time;
}
