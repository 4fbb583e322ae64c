/*
 * Derives the clock style and date order of a locale from its strftime formats, maps them onto
 * fixed picker and formatting patterns, and formats TDateTime values with them. Conversions
 * reduces a format to its conversion letters, LocaleFormatsOf reads those letters, and
 * LocaleFormats feeds it the current LC_TIME formats. The two text functions split a TDateTime
 * into calendar fields and a second of the day, then render them with DateOf. Each text call reads
 * the locale again, so a locale switch takes effect on the next call.
 */
#include "common/LocaleFormats.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include <langinfo.h>

namespace {

// Conversion letters of a strftime format, with the composite ones expanded.
std::string Conversions(const std::string& format) {
  std::string letters;
  // Stops one short of the end, so a lone '%' at the end adds nothing.
  for (size_t i = 0; i + 1 < format.size(); ++i) {
    if (format[i] != '%') continue;
    size_t j = i + 1;
    // Skips modifier and flag characters, so "%Ey" or "%-d" yields just 'y' or 'd'.
    while (j < format.size() && (format[j] == 'E' || format[j] == 'O' || format[j] == '-' || format[j] == '_' ||
                                 format[j] == '0' || format[j] == '^' || format[j] == '#'))
      ++j;
    if (j >= format.size()) break;
    switch (format[j]) {
      case 'D': letters += "mdy"; break;
      case 'F': letters += "Ymd"; break;
      case 'r': letters += "IMSp"; break;
      case 'T': letters += "HMS"; break;
      case 'R': letters += "HM"; break;
      default: letters += format[j];
    }
    // The loop's ++i then steps past the letter, so "%%" gives one '%' and the second '%' is not
    // read as a new conversion.
    i = j;
  }
  return letters;
}

}  // namespace

TLocaleFormats LocaleFormatsOf(const std::string& TimeFormat, const std::string& DateFormat) {
  TLocaleFormats f;
  const std::string time = Conversions(TimeFormat);
  // "%I:%M:%S %p" reduces to "IMSp" and "%r" expands to the same, so both mean a 12-hour clock;
  // "%H:%M:%S" gives "HMS", a 24-hour clock.
  f.Clock24 = time.find_first_of("Ilp") == std::string::npos;
  if (f.Clock24) {
    f.PickerTimeFormat = "HH:mm";
    f.ShortTimeFormat = "hh:nn";
    f.LongTimeFormat = "hh:nn:ss";
  } else {
    f.PickerTimeFormat = "hh:mm tt";
    f.ShortTimeFormat = "hh:nn am/pm";
    f.LongTimeFormat = "hh:nn:ss am/pm";
  }
  const std::string date = Conversions(DateFormat);
  const size_t day = date.find_first_of("de");
  const size_t month = date.find_first_of("mbBh");
  const size_t year = date.find_first_of("yYCG");
  // The order is known only when day and month both appear and the year is not first. "%d.%m.%Y"
  // gives "dmY" (day 0, month 1, year 2), so day-month-year; "%Y-%m-%d" keeps the year-first
  // default.
  if (day != std::string::npos && month != std::string::npos && (year == std::string::npos || year > std::min(day, month)))
    f.DateOrder = month < day ? doMonthDayYear : doDayMonthYear;
  switch (f.DateOrder) {
    case doMonthDayYear: f.DateFormat = "MM/dd/yyyy"; break;
    case doDayMonthYear: f.DateFormat = "dd.MM.yyyy"; break;
    default: f.DateFormat = "yyyy-MM-dd"; break;
  }
  return f;
}

TLocaleFormats LocaleFormats() { return LocaleFormatsOf(nl_langinfo(T_FMT), nl_langinfo(D_FMT)); }

namespace {
std::string TwoDigits(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

// Calendar fields of a TDateTime (days since 1899-12-30) to the millisecond.
void SplitDateTime(double dt, struct tm& tm, int& secondOfDay) {
  // Rounding to whole milliseconds keeps a value that lies a hair below a second in that second.
  // For example, 25569.5 becomes day 25569 with 43200000 ms, which is 1970-01-01 12:00:00.
  const int64_t ms = std::llround(dt * 86400000.0);
  int64_t day = ms / 86400000, msOfDay = ms % 86400000;
  // Moves negative remainders into the previous day: -0.25 gives day -1 at 18:00, which is
  // 1899-12-29.
  if (msOfDay < 0) msOfDay += 86400000, --day;
  const time_t t = static_cast<time_t>((day - 25569) * 86400);
  // Only whole days go through gmtime_r. The time of day is kept apart, so no time zone shifts the
  // result.
  gmtime_r(&t, &tm);
  secondOfDay = static_cast<int>(msOfDay / 1000);
}

std::string DateOf(const TLocaleFormats& f, const struct tm& tm) {
  std::string date;
  // A default-constructed TLocaleFormats has an empty DateFormat, which is treated as year-first.
  const std::string& pattern = f.DateFormat.empty() ? std::string("yyyy-MM-dd") : f.DateFormat;
  for (size_t i = 0; i < pattern.size();) {
    if (pattern.compare(i, 4, "yyyy") == 0) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%04d", tm.tm_year + 1900);
      date += buf;
      i += 4;
    } else if (pattern.compare(i, 2, "MM") == 0) {
      date += TwoDigits(tm.tm_mon + 1);
      i += 2;
    } else if (pattern.compare(i, 2, "dd") == 0) {
      date += TwoDigits(tm.tm_mday);
      i += 2;
    } else {
      // Any other character is copied as is, so "dd.MM.yyyy" gives for example "05.03.2024".
      date.push_back(pattern[i++]);
    }
  }
  return date;
}
}  // namespace

std::string LocaleDateText(double dt) {
  struct tm tm {};
  int secs = 0;
  SplitDateTime(dt, tm, secs);
  return DateOf(LocaleFormats(), tm);
}

std::string LocaleDateTimeText(double dt) {
  const TLocaleFormats f = LocaleFormats();
  struct tm tm {};
  int secs = 0;
  SplitDateTime(dt, tm, secs);
  int hour = secs / 3600;
  const int minute = secs / 60 % 60, second = secs % 60;
  std::string time;
  if (f.Clock24) {
    time = TwoDigits(hour) + ":" + TwoDigits(minute) + ":" + TwoDigits(second);
  } else {
    // Hour 0 becomes "12 am", 12 becomes "12 pm" and 13 becomes "01 pm".
    const bool pm = hour >= 12;
    hour %= 12;
    if (hour == 0) hour = 12;
    time = TwoDigits(hour) + ":" + TwoDigits(minute) + ":" + TwoDigits(second) + (pm ? " pm" : " am");
  }
  return DateOf(f, tm) + " " + time;
}
