/*
 * Tests LocaleFormatsOf, which turns strftime time and date formats into a 24-hour flag, picker,
 * short and long time patterns, a date pattern and a date order. LocaleFormats() does the same for
 * the current LC_TIME locale.
 */
#include "common/LocaleFormats.h"

#include <gtest/gtest.h>

#include <clocale>

TEST(LocaleFormats, FromStrftimeFormats) {
  struct Case { const char* time; const char* date; bool clock24; const char* dateFormat; };
  const Case cases[] = {
      {"%H:%M:%S", "%m/%d/%y", true, "MM/dd/yyyy"},      // C
      {"%r", "%m/%d/%Y", false, "MM/dd/yyyy"},           // en_US
      {"%T", "%d.%m.%Y", true, "dd.MM.yyyy"},            // de_DE
      {"%l:%M:%S %p", "%d/%m/%y", false, "dd.MM.yyyy"},  // en_AU-like
      {"%H.%M.%S", "%Y-%m-%d", true, "yyyy-MM-dd"},      // sv_SE
      {"%OH:%OM", "%F", true, "yyyy-MM-dd"},
      {"%I:%M", "%D", false, "MM/dd/yyyy"},
      {"%H:%M", "%e. %B %Y", true, "dd.MM.yyyy"},
      {"%H:%M", "%Y", true, "yyyy-MM-dd"},               // no day and month: year first
      {"", "", true, "yyyy-MM-dd"},
  };
  for (const auto& c : cases) {
    const TLocaleFormats f = LocaleFormatsOf(c.time, c.date);
    EXPECT_EQ(f.Clock24, c.clock24) << c.time;
    EXPECT_EQ(f.DateFormat, c.dateFormat) << c.date;
  }
  const TLocaleFormats h24 = LocaleFormatsOf("%T", "%F");
  EXPECT_EQ(h24.PickerTimeFormat, "HH:mm");
  // The short and long patterns write minutes as nn, unlike the picker's mm, and their 12-hour
  // forms append am/pm.
  EXPECT_EQ(h24.ShortTimeFormat, "hh:nn");
  EXPECT_EQ(h24.LongTimeFormat, "hh:nn:ss");
  EXPECT_EQ(h24.DateOrder, doYearMonthDay);
  const TLocaleFormats h12 = LocaleFormatsOf("%r", "%D");
  EXPECT_EQ(h12.PickerTimeFormat, "hh:mm tt");
  EXPECT_EQ(h12.ShortTimeFormat, "hh:nn am/pm");
  EXPECT_EQ(h12.LongTimeFormat, "hh:nn:ss am/pm");
  EXPECT_EQ(h12.DateOrder, doMonthDayYear);

  // The C locale: 24-hour clock, month first.
  std::setlocale(LC_TIME, "C");
  const TLocaleFormats c = LocaleFormats();
  EXPECT_TRUE(c.Clock24);
  EXPECT_EQ(c.DateFormat, "MM/dd/yyyy");
}
