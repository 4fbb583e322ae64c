/*
 * Tests conversions between FILETIME (100 ns ticks since 1601), TDateTime (days since 1899-12-30,
 * with the fraction as time of day), Unix seconds, FAT date/time words, and local time. Tables of
 * known pairs are checked in both directions. The edge cases cover out-of-range and impossible
 * inputs, which fall back to fixed values or to the current time. ScopedTimeZone pins TZ to POSIX
 * rule strings, so local-time results do not depend on the host's zone.
 */
#include "common/fs/FileTimes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {
constexpr FILETIME Sec = FileTimeTicksPerSecond;
// 10000 ticks per millisecond, so one tick is 100 ns; OneMs is one millisecond expressed in days.
constexpr FILETIME Ms = 10000;
constexpr TDateTime OneMs = 1.0 / 86400000.0;

// FAT date/time word of calendar fields.
uint32_t Fat(unsigned y, unsigned mo, unsigned d, unsigned h, unsigned mi, unsigned s) {
  // Packs the fields as seven bits of years after 1980, then month, day, hour and minute, with
  // seconds stored in two-second units. Fat(1980, 1, 1, 0, 0, 0) is (1 << 21) | (1 << 16) =
  // 0x210000, and an odd second cannot be represented.
  return ((y - 1980) << 25) | (mo << 21) | (d << 16) | (h << 11) | (mi << 5) | (s / 2);
}

// Sets TZ for the life of the object and restores the previous value.
class ScopedTimeZone {
public:
  // The old value is kept only if TZ was set; tzset makes the C library read the new zone at once.
  explicit ScopedTimeZone(const char* tz) {
    if (const char* old = getenv("TZ")) FOld = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  // Unsets TZ when none was set before, so no test leaves a zone behind for the next.
  ~ScopedTimeZone() {
    if (FOld) setenv("TZ", FOld->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

private:
  // Empty means TZ was unset when the object was made.
  std::optional<std::string> FOld;
};

// Central European rules given as a POSIX rule string: needs no zone files.
constexpr const char* Berlin = "CET-1CEST,M3.5.0,M10.5.0/3";
}  // namespace

TEST(FileTimes, KnownValuesBothWays) {
  struct Case { FILETIME ft; TDateTime dt; };
  // Negative date-times keep their day in the integer part and the time as a positive fraction.
  // For example, -1.25 is day -1 (1899-12-29) plus a quarter day, which is 06:00; that is 18 hours
  // before day 0.
  const Case cases[] = {
      {0, -109205.0},                                       // 1601-01-01
      {FileTimeUnixEpoch, 25569.0},                         // 1970-01-01
      {FileTimeUnixEpoch - 25569ull * 86400 * Sec, 0.0},    // 1899-12-30
      {FileTimeUnixEpoch - (25569ull * 86400 + 18 * 3600) * Sec, -1.25},  // 1899-12-29 06:00
      {FileTimeUnixEpoch + 10957ull * 86400 * Sec + 12 * 3600 * Sec, 36526.5},  // 2000-01-01 12:00
      {FileTimeUnixEpoch + 1 * Ms, 25569.0 + OneMs},
  };
  for (const auto& c : cases) {
    // The -1 start value shows a conversion that returns true without writing dt.
    TDateTime dt = -1;
    EXPECT_TRUE(FileTimeToDateTime(c.ft, dt)) << c.ft;
    EXPECT_NEAR(dt, c.dt, OneMs / 10) << c.ft;
    // The reverse direction must hit the tick exactly, not just within tolerance.
    EXPECT_EQ(DateTimeToFileTime(c.dt), c.ft) << c.dt;
  }
  // Sub-millisecond ticks are dropped towards the date-time.
  TDateTime dt;
  // 9999 ticks is just under one millisecond and is truncated away, giving exactly the epoch day.
  ASSERT_TRUE(FileTimeToDateTime(FileTimeUnixEpoch + 9999, dt));
  EXPECT_EQ(dt, 25569.0);
}

TEST(FileTimes, OutOfRangeValues) {
  // Year 10000 has no TDateTime: false and the current time.
  const FILETIME year10000 = 2650467744000000000ull;  // 10000-01-01
  TDateTime dt = 0;
  EXPECT_FALSE(FileTimeToDateTime(year10000, dt));
  // An out-of-range input yields the current time, checked within one hour.
  EXPECT_NEAR(dt, NowDateTime(), 1.0 / 24);
  EXPECT_TRUE(FileTimeToDateTime(year10000 - 1, dt));  // 9999-12-31 23:59:59.999
  // 2958465 is the last day, and 86399999 ms after its midnight is 23:59:59.999.
  EXPECT_NEAR(dt, 2958465.0 + 86399999 * OneMs, OneMs / 10);
  // One day before 1601-01-01 clamps to tick 0, and NaN also gives 0.
  EXPECT_EQ(DateTimeToFileTime(-109206.0), 0u);  // before 1601
  EXPECT_EQ(DateTimeToFileTime(std::nan("")), 0u);
  EXPECT_EQ(LocalDateTimeToFileTime(std::nan("")), 0u);
  // The Unix conversion also falls back to the current time, within 5 seconds.
  EXPECT_NEAR(static_cast<double>(FileTimeToUnixTime(year10000)), static_cast<double>(time(nullptr)), 5);
}

TEST(FileTimes, UnixTime) {
  EXPECT_EQ(UnixTimeToFileTime(0), FileTimeUnixEpoch);
  // The full unsigned 32-bit range is used, so 0xFFFFFFFF lies after the epoch and is not
  // negative.
  EXPECT_EQ(UnixTimeToFileTime(0xFFFFFFFFu), FileTimeUnixEpoch + 0xFFFFFFFFull * Sec);
  EXPECT_EQ(UnixTimeToDateTime(86400 + 43200), 25570.5);
  EXPECT_EQ(DateTimeToUnixTime(25570.5), 86400 + 43200);
  // Date-times before 1970 give negative Unix seconds.
  EXPECT_EQ(DateTimeToUnixTime(25569.0 - 1.0), -86400);
  // Rounded to the nearest second, halves to even.
  struct Case { int64_t msFromEpoch; int64_t seconds; };
  const Case cases[] = {{0, 0}, {499, 0}, {500, 0}, {501, 1}, {1500, 2}, {2500, 2},
                        {-500, 0}, {-1500, -2}, {-1501, -2}, {1721044800123, 1721044800}};
  for (const auto& c : cases)
    EXPECT_EQ(FileTimeToUnixTime(static_cast<FILETIME>(static_cast<int64_t>(FileTimeUnixEpoch) +
                                                       c.msFromEpoch * static_cast<int64_t>(Ms))),
              c.seconds)
        << c.msFromEpoch;
  // Whole seconds survive the round trip, including both ends of the 32-bit range.
  for (uint32_t t : {0u, 1u, 1721044800u, 0xFFFFFFFFu}) EXPECT_EQ(FileTimeToUnixTime(UnixTimeToFileTime(t)), t);
}

TEST(FileTimes, FatDateTime) {
  EXPECT_EQ(DosTimeToDateTime(Fat(1980, 1, 1, 0, 0, 0)), FatEpochDateTime);
  // 49558 s is 13*3600 + 45*60 + 58, the time of day as a day fraction.
  EXPECT_NEAR(DosTimeToDateTime(Fat(2024, 2, 29, 13, 45, 58)), 45351 + 49558.0 / 86400, OneMs / 10);
  EXPECT_EQ(DateTimeToDosTime(45351 + 49558.0 / 86400), Fat(2024, 2, 29, 13, 45, 58));
  // 59 s has no FAT value and truncates to 58.
  EXPECT_EQ(DateTimeToDosTime(45351 + 49559.0 / 86400), Fat(2024, 2, 29, 13, 45, 58));  // odd second down
  // Anything before the FAT epoch packs to 0.
  EXPECT_EQ(DateTimeToDosTime(FatEpochDateTime - 1), 0u);
  // 2107 is the last year that fits in the seven-bit year field (127 years after 1980).
  EXPECT_EQ(Fat(2107, 12, 31, 23, 59, 58), DateTimeToDosTime(DosTimeToDateTime(Fat(2107, 12, 31, 23, 59, 58))));
  // Impossible fields: the FAT epoch as date-time, 0 as Unix time.
  const uint32_t invalid[] = {0, Fat(2023, 2, 29, 0, 0, 0), Fat(2024, 13, 1, 0, 0, 0), Fat(2024, 1, 1, 24, 0, 0),
                              Fat(2024, 1, 1, 0, 60, 0), Fat(2024, 1, 1, 0, 0, 0) | 30};
  for (uint32_t v : invalid) {
    EXPECT_EQ(DosTimeToDateTime(v), FatEpochDateTime) << std::hex << v;
    EXPECT_EQ(DosTimeToUnixTime(v), 0) << std::hex << v;
  }
}

TEST(FileTimes, ZoneRulesOfTheDateConcerned) {
  // The offset is chosen by each date's own rules: +1 hour in January and +2 hours in July.
  ScopedTimeZone tz(Berlin);
  struct Case { int64_t seconds; TDateTime local; };
  const Case cases[] = {
      {1705320000, 45306 + 13.0 / 24},  // 2024-01-15 12:00 UTC = 13:00 CET
      {1721044800, 45488 + 14.0 / 24},  // 2024-07-15 12:00 UTC = 14:00 CEST
  };
  for (const auto& c : cases) {
    const FILETIME utc = UnixTimeToFileTime(static_cast<uint32_t>(c.seconds));
    TDateTime dt;
    ASSERT_TRUE(FileTimeToLocalDateTime(utc, dt));
    EXPECT_NEAR(dt, c.local, OneMs / 10) << c.seconds;
    EXPECT_EQ(LocalDateTimeToFileTime(c.local), utc) << c.seconds;
  }
  // Milliseconds survive the local round trip.
  const FILETIME withMs = UnixTimeToFileTime(1721044800) + 123 * Ms;
  TDateTime dt;
  ASSERT_TRUE(FileTimeToLocalDateTime(withMs, dt));
  EXPECT_EQ(LocalDateTimeToFileTime(dt), withMs);
  // FAT words are local time.
  EXPECT_EQ(DosTimeToUnixTime(Fat(2024, 7, 15, 14, 0, 0)), 1721044800);
  EXPECT_EQ(DosTimeToUnixTime(Fat(2024, 1, 15, 13, 0, 0)), 1705320000);
}

TEST(FileTimes, UtcZoneIsIdentity) {
  ScopedTimeZone tz("UTC0");
  const FILETIME ft = UnixTimeToFileTime(1721044800);
  FILETIME local = 0;
  ASSERT_TRUE(FileTimeToLocalFileTime(ft, local));
  EXPECT_EQ(local, ft);
  // Under UTC, 1980-01-01 00:00 is 3652 days * 86400 = 315532800 Unix seconds.
  EXPECT_EQ(DosTimeToUnixTime(Fat(1980, 1, 1, 0, 0, 0)), 315532800);
}

TEST(FileTimes, ResetTimestamps) {
  // Nonzero fields and Valid = true make the reset visible in each field.
  TFileTimestamps ts{true, 1, 2, 3};
  ResetTimestamps(ts);
  EXPECT_FALSE(ts.Valid);
  EXPECT_EQ(ts.CreationTime + ts.LastAccessTime + ts.LastWriteTime, 0u);
}
