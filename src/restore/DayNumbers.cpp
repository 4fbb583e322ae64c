/*
 * Converts between calendar dates and day numbers by shifting the days-since-1970 of DaysFromCivil
 * and its inverse by DayNumberOfUnixEpoch, and builds the ISO parsing and formatting on top of
 * them.
 */
#include "restore/DayNumbers.h"

#include "common/fs/FileTimes.h"

#include <cmath>
#include <cstdio>

namespace {
// Days since 1970-01-01 of a civil date (H. Hinnant's algorithm).
long DaysFromCivil(long y, unsigned m, unsigned d) {
  // Counting years from March puts the leap day at the end of the year, so January and February
  // belong to the year before.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}

constexpr long DayNumberOfUnixEpoch = 25569;  // 1970-01-01

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
}  // namespace

int DayNumberFromDate(int year, int month, int day) {
  return static_cast<int>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
                          DayNumberOfUnixEpoch);
}

void DateFromDayNumber(int dayNumber, int& year, int& month, int& day) {
  long z = static_cast<long>(dayNumber) - DayNumberOfUnixEpoch + 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(static_cast<long>(yoe) + era * 400 + (month <= 2));
}

// The date part of the local time, not a rounded value: a date saved in the
// afternoon must not become tomorrow.
int TodayDayNumber() { return static_cast<int>(std::floor(NowDateTime())); }

bool ParseIsoDate(const std::string& text, int& dayNumber) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  // Every position except the two dashes must be a digit, so stoi cannot throw and signs or blanks
  // are refused.
  for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
    if (text[i] < '0' || text[i] > '9') return false;
  const int y = std::stoi(text.substr(0, 4));
  const int m = std::stoi(text.substr(5, 2));
  const int d = std::stoi(text.substr(8, 2));
  static const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Years before 1601 are refused, and the day is checked against the month's length, with 29 for
  // February only in leap years; 1900, divisible by 100 but not by 400, therefore keeps 28.
  if (y < 1601 || m < 1 || m > 12 || d < 1) return false;
  if (d > monthDays[m - 1] + (m == 2 && IsLeap(y) ? 1 : 0)) return false;
  dayNumber = DayNumberFromDate(y, m, d);
  return true;
}

std::string IsoDateText(int dayNumber) {
  int y, m, d;
  DateFromDayNumber(dayNumber, y, m, d);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

std::string IsoDateTimeText(double dateTime) {
  // Rounding to whole seconds comes before the split, so half a second before midnight prints as
  // 00:00:00 of the next day. Days are floored, e.g. -0.25 gives day -1 with 64800 seconds, "
  // 18:00:00".
  const auto seconds = static_cast<long long>(std::llround(dateTime * 86400.0));
  const long long day = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
  const long long inDay = seconds - day * 86400;
  char buf[24];
  std::snprintf(buf, sizeof buf, " %02lld:%02lld:%02lld", inDay / 3600, inDay / 60 % 60, inDay % 60);
  return IsoDateText(static_cast<int>(day)) + buf;
}
