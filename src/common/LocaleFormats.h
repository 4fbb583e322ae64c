#pragma once
// Date and time formats of the user's locale (LC_TIME), in the pattern
// letters of the date/time pickers and of the tools' own formatting.
#include <string>

enum TDateOrder { doMonthDayYear = 0, doDayMonthYear = 1, doYearMonthDay = 2 };

struct TLocaleFormats {
  bool Clock24 = true;
  std::string PickerTimeFormat;  // "HH:mm" or "hh:mm tt"
  std::string ShortTimeFormat;   // "hh:nn" or "hh:nn am/pm"
  std::string LongTimeFormat;    // "hh:nn:ss" or "hh:nn:ss am/pm"
  TDateOrder DateOrder = doYearMonthDay;
  std::string DateFormat;        // "MM/dd/yyyy", "dd.MM.yyyy" or "yyyy-MM-dd"
};

// From the strftime formats of the locale's time (T_FMT) and date (D_FMT):
// a time format with a 12-hour field (%I %l %r) or %p means a 12-hour clock;
// the date order is the order of the day, month and year fields, year-first
// when it cannot be told.
TLocaleFormats LocaleFormatsOf(const std::string& TimeFormat, const std::string& DateFormat);
// The same for the current LC_TIME locale.
TLocaleFormats LocaleFormats();

// A local TDateTime in the locale's short date form, and with the time
// ("hh:nn:ss", with am/pm on a 12-hour clock) after a blank.
std::string LocaleDateText(double dt);
std::string LocaleDateTimeText(double dt);
