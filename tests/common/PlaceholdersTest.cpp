/*
 * Tests the placeholder expanders. ExpandDatePlaceholders works from a given std::tm and a backup
 * counter. ExpandVolumePlaceholders adds a volume name and %evar(...)%. ExpandDestPlaceholders
 * derives drive and volume from a destination path through TVolumeServices, which the tests swap
 * for fakes with TScopedVolumeServices.
 */
#include "common/Placeholders.h"
#include "common/fs/VolumePaths.h"
#include "platform/SystemInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// tm_wday and tm_yday stay 0, so the expanders must work out the weekday and day of year
// themselves; 2022-01-01 still gives "Sat".
std::tm At(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = m - 1;
  t.tm_mday = d;
  t.tm_hour = hh;
  t.tm_min = mm;
  t.tm_sec = ss;
  return t;
}

}  // namespace

TEST(Placeholders, DateAndTimeFields) {
  // 2022-01-01 is a Saturday in ISO week 52 of 2021; its Thursday is 2021-12-30.
  const std::tm t = At(2022, 1, 1, 7, 4, 9);
  struct Case { const char* in; const char* out; };
  const Case cases[] = {
      {"%date%", "2022-01-01"}, {"%YAW%", "2021-52"}, {"%dow%", "Sat"}, {"%LDow%", "Saturday"},
      {"%dnw%", "6"},           {"%day%", "001"},     {"%week%", "52"}, {"%dom%", "01"},
      {"%wom%", "5"},           {"%month%", "01"},    {"%lmonth%", "January"}, {"%year%", "2022"},
      {"%time%", "070409"},     {"%hour%", "07"},     {"%minute%", "04"},
      {"a%date%b%DATE%c", "a2022-01-01b2022-01-01c"},
      {"x%d#?%%w#?%%m#?%%v#?%%volume%%mode%y", "xy"},
      {"100%", "100%"}, {"%unknown%", "%unknown%"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandDatePlaceholders(c.in, 0, t), c.out) << c.in;
  EXPECT_EQ(ExpandDatePlaceholders("%user%@%Computer%-%USERNAME%@%computername%", 0, t),
            UserName() + "@" + ComputerName() + "-" + UserName() + "@" + ComputerName());
}

TEST(Placeholders, CalendarWeeks) {
  // %dnw% runs from Monday=1 to Sunday=7, and %day% is the date's own day of year. %wom% is (day
  // of the week's Thursday - 1) / 7 + 1 in that Thursday's month; for 2024-03-31 the Thursday is
  // the 28th, giving 27 / 7 + 1 = 4.
  struct Case { int y, m, d; const char* yaw; int week, dnw, doy, wom; };
  const Case cases[] = {
      {2021, 1, 3, "2020-53", 53, 7, 3, 5},     // Sunday closing ISO week 53 of 2020
      {2021, 1, 4, "2021-01", 1, 1, 4, 1},
      {2024, 2, 29, "2024-09", 9, 4, 60, 5},
      {2024, 3, 31, "2024-13", 13, 7, 91, 4},   // week Mar 25-31, Thursday the 28th
      {2024, 4, 29, "2024-18", 18, 1, 120, 1},  // its Thursday is 2 May: first week of May
      {2024, 12, 30, "2025-01", 1, 1, 365, 1},  // belongs to week 1 of 2025, not of 2024
      {2024, 12, 31, "2025-01", 1, 2, 366, 1},
      {2026, 6, 15, "2026-25", 25, 1, 166, 3},
  };
  for (const auto& c : cases) {
    const std::tm t = At(c.y, c.m, c.d);
    const std::string got = ExpandDatePlaceholders("%yaw%|%week%|%dnw%|%day%|%wom%", 0, t);
    char want[64];
    // The widths mirror the expanders' padding, with two digits for the week and three for the
    // day.
    std::snprintf(want, sizeof want, "%s|%02d|%d|%03d|%d", c.yaw, c.week, c.dnw, c.doy, c.wom);
    EXPECT_EQ(got, want) << c.y << '-' << c.m << '-' << c.d;
  }
}

TEST(Placeholders, CyclicCounters) {
  const std::tm jan1 = At(2022, 1, 1);
  const std::tm dec31 = At(2024, 12, 31);  // day 366, ISO week 1, month 12
  struct Case { const char* in; int counter; const std::tm* when; const char* out; };
  // A cycle of length N gives (value - 1) mod N + 1, padded to the digit count of N. %v uses the
  // counter, %d the day of year, %w the ISO week and %m the month. For example, counter 9 with
  // %v#7% gives 8 mod 7 + 1 = 2, and day 366 with %d#12% gives "06". Invalid lengths remove the
  // placeholder.
  const Case cases[] = {
      {"%v#7%", 9, &jan1, "2"},
      {"%V#7%", 7, &jan1, "7"},
      {"%d#365%", 9, &jan1, "001"},
      {"%d#365%", 9, &dec31, "001"},
      {"%d#400%", 9, &dec31, "366"},
      {"%d#12%", 9, &dec31, "06"},      // (366-1) mod 12 + 1
      {"%w#4%", 9, &jan1, "4"},         // week 52
      {"%m#10%", 9, &dec31, "02"},
      {"%v#x%", 9, &jan1, ""},
      {"%v#%", 9, &jan1, ""},
      {"%v#0%", 9, &jan1, ""},          // no cycle of length 0
      {"%v#-3%", 9, &jan1, ""},
      {"%v#99999999999%", 9, &jan1, ""},
      {"a%v#3%b%v#3%c", 5, &jan1, "a2b%v#3%c"},  // only the first one
      {"%v#3", 5, &jan1, "%v#3"},               // no closing %
      {"%v#7%", 0, &jan1, "%v#7%"},             // counters only with a counter
      {"%v#?%", 0, &jan1, ""},
      {"B%v#12%-%d#7%-%w#100%-%m#3%", 14, &jan1, "B02-1-052-1"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandDatePlaceholders(c.in, c.counter, *c.when), c.out) << c.in;
}

TEST(Placeholders, VolumeAndEnvironment) {
  setenv("AV_TEST_PLACE", "fromenv", 1);
  unsetenv("AV_TEST_UNSET");
  setenv("AV_TEST_EMPTY", "", 1);
  const std::tm t = At(2022, 1, 1);
  EXPECT_EQ(ExpandVolumePlaceholders("/b/%VOLUME%/%evar(AV_TEST_PLACE)%/%date%", "Disk 1", 1, t),
            "/b/Disk 1/fromenv/2022-01-01");
  // An unset or empty variable and a bare %evar% are all left untouched.
  EXPECT_EQ(ExpandVolumePlaceholders("%evar(AV_TEST_UNSET)%|%EVAR(AV_TEST_EMPTY)%|%evar%", "", 1, t),
            "%evar(AV_TEST_UNSET)%|%EVAR(AV_TEST_EMPTY)%|%evar%");
  // Pieces pair up from the left: the %date% piece is taken first, then the
  // variable; a value is not scanned again for pieces.
  setenv("AV_TEST_PCT", "%x%", 1);
  EXPECT_EQ(ExpandVolumePlaceholders("%date%%evar(AV_TEST_PCT)%%evar(AV_TEST_PLACE)%", "", 1, t),
            "2022-01-01%x%fromenv");
  // Counter cycles work here as well: counter 9 with length 7 gives 2.
  EXPECT_EQ(ExpandVolumePlaceholders("v%v#7%", "", 9, t), "v2");
}

TEST(Placeholders, DestinationFields) {
  TVolumeServices fake;
  // The fake mount table puts /media/usb/ paths on /media/usb and everything else on /.
  fake.MountPointOfPath = [](const std::string& p) {
    return p.rfind("/media/usb/", 0) == 0 ? std::string("/media/usb") : std::string("/");
  };
  // Paths under /net/ count as neither local nor removable, so they get no drive or volume.
  fake.IsLocalOrRemovablePath = [](const std::string& p) { return p.rfind("/net/", 0) != 0; };
  fake.VolumeLabelOfPath = [](const std::string& p) {
    // The padded label shows that %volume% is trimmed.
    return p.rfind("/media/usb/", 0) == 0 ? std::string(" USB STICK ") : std::string("root");
  };
  TScopedVolumeServices scope(fake);
  // On 2024-12-30, %YAM% keeps the calendar month 2024-12 while %yaw% is already 2025-01.
  const std::tm t = At(2024, 12, 30, 23, 59, 1);
  struct Case { const char* text; const char* dest; const char* out; };
  // %drive% is the mount point, but the root gives "", so "%drive%/logs" becomes "/logs". A
  // ":label:" destination gives its label as the volume and no drive.
  const Case cases[] = {
      {"%dest%/%date%_%time%", "/backup", "/backup/2024-12-30_235901"},
      {"%YAM%|%yaw%|%year%", "/backup", "2024-12|2025-01|2024"},
      {"%drive%/logs|%volume%", "/media/usb/bk", "/media/usb/logs|USB STICK"},
      {"%drive%/logs|%volume%", "/backup", "/logs|root"},
      {"[%drive%]|[%volume%]", "/net/share/bk", "[]|[]"},
      {"[%drive%]|[%volume%]", ":Backup disk:/Data", "[]|[Backup disk]"},
      {"[%drive%]|[%volume%]", "relative/bk", "[]|[]"},
      {"%dest%", "", ""},
      {"%dow%", "/x", "%dow%"},  // not a destination placeholder
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandDestPlaceholders(c.text, c.dest, t), c.out) << c.text << " " << c.dest;
  EXPECT_EQ(ExpandDestPlaceholders("%username%@%computername%", "/x", t), UserName() + "@" + ComputerName());
}

TEST(Placeholders, DriveOfTheLiveSystem) {
  // With the platform's mount table: /proc is a file system of its own.
  EXPECT_EQ(ExpandDestPlaceholders("%drive%", "/proc/self/../1/status"), "/proc");
  // A path that merely starts with "/proc" is not below it and gets the same drive as the root.
  EXPECT_EQ(ExpandDestPlaceholders("[%drive%]", "/proc-not/x"), ExpandDestPlaceholders("[%drive%]", "/"));
}
