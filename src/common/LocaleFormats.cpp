#include "common/LocaleFormats.h"

#include "common/Size.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <langinfo.h>

namespace {

// Conversion letters of a strftime format, with the composite ones expanded.
std::string Conversions(const std::string& format) {
  std::string letters;
  for (size_t i = 0; i + 1 < format.size(); ++i) {
    if (format[i] != '%') continue;
    size_t j = i + 1;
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
    i = j;
  }
  return letters;
}

std::string TwoDigits(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

// The calendar fields of a local TDateTime (no zone conversion: the value
// is local already), to the millisecond.
struct tm FieldsOf(TDateTime Local) {
  const int64_t ms = std::llround(Local * 86400000.0);
  int64_t days = ms / 86400000, msOfDay = ms % 86400000;
  if (msOfDay < 0) {
    msOfDay += 86400000;
    --days;
  }
  const time_t seconds = static_cast<time_t>((days - static_cast<int64_t>(UnixDateDelta)) * 86400 + msOfDay / 1000);
  struct tm t {};
  gmtime_r(&seconds, &t);
  return t;
}

std::string DateOf(const struct tm& t, const TLocaleFormats& f) {
  std::string date;
  const std::string& pattern = f.DateFormat;
  for (size_t i = 0; i < pattern.size();) {
    if (pattern.compare(i, 4, "yyyy") == 0) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%04d", t.tm_year + 1900);
      date += buf;
      i += 4;
    } else if (pattern.compare(i, 2, "MM") == 0) {
      date += TwoDigits(t.tm_mon + 1);
      i += 2;
    } else if (pattern.compare(i, 2, "dd") == 0) {
      date += TwoDigits(t.tm_mday);
      i += 2;
    } else {
      date.push_back(pattern[i++]);
    }
  }
  return date;
}

std::string TimeOf(const struct tm& t, const TLocaleFormats& f) {
  int hour = t.tm_hour;
  const std::string rest = ":" + TwoDigits(t.tm_min) + ":" + TwoDigits(t.tm_sec);
  if (f.Clock24) return TwoDigits(hour) + rest;
  const bool pm = hour >= 12;
  hour %= 12;
  if (hour == 0) hour = 12;
  return TwoDigits(hour) + rest + (pm ? " pm" : " am");
}

TDateTime LocalOf(time_t Seconds) {
  struct tm t {};
  if (!localtime_r(&Seconds, &t)) return UnixDateDelta;
  // The local calendar fields read as if they were UTC give the local TDateTime.
  return UnixDateDelta + static_cast<double>(timegm(&t)) / 86400.0;
}

}  // namespace

TLocaleFormats LocaleFormatsOf(const std::string& TimeFormat, const std::string& DateFormat) {
  TLocaleFormats f;
  const std::string time = Conversions(TimeFormat);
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

std::string DateText(TDateTime Local) { return DateOf(FieldsOf(Local), LocaleFormats()); }

std::string TimeText(TDateTime Local) { return TimeOf(FieldsOf(Local), LocaleFormats()); }

std::string DateTimeText(TDateTime Local) {
  const TLocaleFormats f = LocaleFormats();
  const struct tm t = FieldsOf(Local);
  return DateOf(t, f) + " " + TimeOf(t, f);
}

std::string UnixDateText(time_t Seconds) { return DateText(LocalOf(Seconds)); }

std::string UnixDateTimeText(time_t Seconds) { return DateTimeText(LocalOf(Seconds)); }

char LocaleDecimalSeparator() {
  const char* s = nl_langinfo(RADIXCHAR);
  return s && s[0] && !s[1] ? s[0] : '.';
}

std::string LocaleSizeText(uint64_t Bytes) { return SizeText(Bytes, LocaleDecimalSeparator()); }
