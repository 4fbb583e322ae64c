/*
 * Checks conversions between seconds and ISO 8601 durations, and between date-times and ISO text
 * with and without zone offsets. It also checks the weekday, month-length and encode/decode
 * calendar helpers.
 */
#include "tasksched/IsoTimes.h"

#include "TaskTestUtil.h"

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

TEST(IsoDuration, SecondsBothWays) {
  struct Case {
    int Seconds;
    const char* Text;
  } cases[] = {{0, ""}, {59, "PT59S"}, {3600, "PT1H"}, {5400, "PT1H30M"}, {86399, "PT23H59M59S"},
               {90000, "P1D"}, {86400 * 3, "P3D"}, {3601, "PT1H1S"}};
  for (const Case& c : cases) EXPECT_EQ(SecondsToIsoDuration(c.Seconds), c.Text) << c.Seconds;
  // Only values that format without loss are read back. 90000 s is written as P1D, so reading that
  // text would give 86400.
  for (const Case& c : cases)
    if (c.Seconds < 86400 || c.Seconds % 86400 == 0) EXPECT_EQ(IsoDurationToSeconds(c.Text), c.Seconds) << c.Text;
}

TEST(IsoDuration, ReadingRules) {
  struct Case {
    const char* Text;
    int Seconds;
  } cases[] = {{"P1DT6H", 86400}, {"PT1H30M", 5400}, {"", 0},      {"T1H", 0},   {"1H", 0},
               {"P2W", 0},        {"PT72H", 259200}, {"PT0S", 0},  {"PT90M", 5400},
               // numbers wrap at 16 bits, as the schema's fields do
               {"PT65537S", 1}};
  // Week designators, and text without the leading P, read as 0. Hours and minutes beyond their
  // usual ranges are accepted, so PT90M gives 5400. P1DT6H yields only the day, 86400.
  for (const Case& c : cases) EXPECT_EQ(IsoDurationToSeconds(c.Text), c.Seconds) << c.Text;
}

TEST(IsoDateTime, ReadWriteAndZone) {
  ScopedTimeZone tz("UTC");
  const TDateTime dt = EncodeDateTime(2026, 12, 13, 8, 30, 5);
  EXPECT_EQ(DateTimeToIso(dt), "2026-12-13T08:30:05");
  EXPECT_EQ(DateTimeToIso(dt, true), "2026-12-13T08:30:05Z");
  EXPECT_EQ(DateTimeToIso(0.5), "");

  bool zone = true;
  EXPECT_DOUBLE_EQ(IsoToDateTime("2026-12-13T08:30:05", &zone), dt);
  EXPECT_FALSE(zone);
  // The offset is reported through zone but not applied: the +01:00 text gives the same value as
  // the zoneless one.
  EXPECT_DOUBLE_EQ(IsoToDateTime("2026-12-13T08:30:05+01:00", &zone), dt);
  EXPECT_TRUE(zone);
  // Impossible dates and times, and a date with no time part, all read as 0.
  for (const char* bad : {"", "2026-02-30T00:00:00", "2026-13-01T00:00:00", "2026-12-13", "2026-12-13T25:00:00"})
    EXPECT_EQ(IsoToDateTime(bad), 0) << bad;
}

TEST(IsoDateTime, OffsetOfTheZone) {
  // POSIX rules: no time-zone database needed.
  {
    // Offsets follow the process time zone, so the same wall-clock time shows +01:00 in January
    // and +02:00 in July under these rules.
    ScopedTimeZone tz("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(DateTimeToIso(EncodeDateTime(2026, 1, 10, 12, 0, 0), true), "2026-01-10T12:00:00+01:00");
    EXPECT_EQ(DateTimeToIso(EncodeDateTime(2026, 7, 10, 12, 0, 0), true), "2026-07-10T12:00:00+02:00");
  }
  ScopedTimeZone ny("EST5EDT,M3.2.0,M11.1.0");
  EXPECT_EQ(DateTimeToIso(EncodeDateTime(2026, 1, 10, 12, 0, 0), true), "2026-01-10T12:00:00-05:00");
}

TEST(Calendar, WeekdaysAndMonthLengths) {
  EXPECT_EQ(DayOfWeek(EncodeDateTime(2026, 12, 13)), 0);  // a Sunday
  EXPECT_EQ(DayOfWeek(EncodeDateTime(2026, 12, 19, 23, 59, 59)), 6);
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(2100, 2), 28);
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  int y, m, d, h, mi, s;
  DecodeDateTime(EncodeDateTime(1999, 12, 31, 23, 59, 59), y, m, d, h, mi, s);
  EXPECT_EQ((std::vector<int>{y, m, d, h, mi, s}), (std::vector<int>{1999, 12, 31, 23, 59, 59}));
}
