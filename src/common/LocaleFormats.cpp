#include "common/LocaleFormats.h"

#include <algorithm>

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
