/*
 * Checks the routines that set a file's times by reading the result back with stat or lstat,
 * converted to FILETIME ticks. One test covers SetFileLastWriteTime replacing implausible times
 * with the current time. Another covers which times SetFileTimestamps sets and whether it follows
 * a symbolic link. A third covers the DOS-time, day-number and find-record setters under a fixed
 * time zone. Times compared against the clock allow five seconds of drift, and the rest must match
 * exactly.
 */
#include "common/fs/FileUtils.h"
#include "common/fs/FindFile.h"
#include "common/fs/WinError.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// 3600 seconds in 100-nanosecond ticks.
constexpr FILETIME Hour = 36000000000ull;
constexpr FILETIME Near = 5 * FileTimeTicksPerSecond;

struct TTimes { FILETIME access, write; };
// Returns {0, 0} when stat fails; with follow false, lstat reports a link's own times. Nanoseconds
// are cut to whole ticks, so times set in whole seconds compare exactly.
TTimes TimesOf(const std::string& name, bool follow = true) {
  struct stat st;
  if ((follow ? stat(name.c_str(), &st) : lstat(name.c_str(), &st)) != 0) return {0, 0};
  auto ft = [](const struct timespec& t) {
    return FileTimeUnixEpoch + static_cast<FILETIME>(t.tv_sec) * FileTimeTicksPerSecond +
           static_cast<FILETIME>(t.tv_nsec / 100);
  };
  return {ft(st.st_atim), ft(st.st_mtim)};
}

void SetOld(const std::string& name) {
  // Both times go to Unix second 1000000000 on the path itself, never on a link's target, so later
  // checks can tell untouched times from set ones.
  const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  utimensat(AT_FDCWD, name.c_str(), old, AT_SYMLINK_NOFOLLOW);
}

uint32_t Fat(unsigned y, unsigned mo, unsigned d, unsigned h, unsigned mi, unsigned s) {
  // Packs a DOS date and time: year minus 1980 from bit 25, then month from bit 21, day from 16,
  // hour from 11 and minute from 5, with seconds halved in the low bits.
  return ((y - 1980) << 25) | (mo << 21) | (d << 16) | (h << 11) | (mi << 5) | (s / 2);
}
}  // namespace

TEST(SetFileTimes, PlausibilityCheck) {
  ScopedTempDir d;
  const std::string f = d / "f";
  WriteFileBytes(f, "x");
  const FILETIME now = NowFileTime();
  struct Case { FILETIME time; bool check; bool replaced; };
  // With the check on, 48 hours ahead and year 10000 are replaced by the clock, while 12 hours
  // ahead and ten years back are kept; without the check even 48 hours ahead is kept.
  const Case cases[] = {
      {now + 48 * Hour, true, true},   {now + 12 * Hour, true, false},
      {now - 87600 * Hour, true, false}, {2650467744000000000ull, true, true},  // year 10000
      {now + 48 * Hour, false, false},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(SetFileLastWriteTime(f, c.time, c.check), 0);
    const FILETIME written = TimesOf(f).write;
    if (c.replaced) EXPECT_NEAR(static_cast<double>(written), static_cast<double>(NowFileTime()), Near) << c.time;
    else EXPECT_EQ(written, c.time);
  }
  EXPECT_EQ(SetFileLastWriteTime(d / "missing", now, true), ERROR_FILE_NOT_FOUND);
}

TEST(SetFileTimes, TimestampsRecord) {
  ScopedTempDir d;
  const std::string f = d / "f", link = d / "link";
  WriteFileBytes(f, "x");
  ASSERT_EQ(symlink("f", link.c_str()), 0);
  const FILETIME t1 = UnixTimeToFileTime(1500000000), t2 = UnixTimeToFileTime(1600000000);

  SetOld(f);
  TFileTimestamps invalid;  // Valid false: the current time everywhere
  invalid.LastWriteTime = t1;
  ASSERT_EQ(SetFileTimestamps(f, invalid, false, true, true), 0);
  const FILETIME now = NowFileTime();
  EXPECT_NEAR(static_cast<double>(TimesOf(f).write), static_cast<double>(now), Near);
  EXPECT_NEAR(static_cast<double>(TimesOf(f).access), static_cast<double>(now), Near);

  SetOld(f);
  const TFileTimestamps ts{true, t1, t1, t2};
  ASSERT_EQ(SetFileTimestamps(f, ts, true, true, false), 0);  // last write only
  EXPECT_EQ(TimesOf(f).write, t2);
  EXPECT_EQ(TimesOf(f).access, UnixTimeToFileTime(1000000000));
  ASSERT_EQ(SetFileTimestamps(f, ts, true, true, true), 0);
  EXPECT_EQ(TimesOf(f).access, t1);

  // Without FollowLink the link itself gets the times.
  SetOld(f);
  // The second flag picks the target: false here sets the link's own times and leaves f at
  // SetOld's value, and true below reaches f.
  ASSERT_EQ(SetFileTimestamps(link, ts, false, false, false), 0);
  EXPECT_EQ(TimesOf(link, false).write, t2);
  EXPECT_EQ(TimesOf(f).write, UnixTimeToFileTime(1000000000));
  ASSERT_EQ(SetFileTimestamps(link, ts, false, true, false), 0);
  EXPECT_EQ(TimesOf(f).write, t2);
  EXPECT_EQ(SetFileTimestamps(d / "missing", ts, false, true, true), ERROR_FILE_NOT_FOUND);
}

TEST(SetFileTimes, DosTimeDateTimeAndDirectories) {
  const char* oldTz = getenv("TZ");
  const std::string saved = oldTz ? oldTz : "";
  // In July this zone is UTC+2, so the DOS time 14:00 on 2024-07-15 is 12:00 UTC, which is Unix
  // 1721044800; the previous TZ is restored below.
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  ScopedTempDir d;
  const std::string f = d / "f";
  WriteFileBytes(f, "x");
  EXPECT_EQ(SetFileDosTime(f, Fat(2024, 7, 15, 14, 0, 0), true), 0);
  EXPECT_EQ(TimesOf(f).write, UnixTimeToFileTime(1721044800));
  EXPECT_EQ(SetFileDosTime(f, Fat(2024, 2, 30, 0, 0, 0), true), ERROR_INVALID_PARAMETER);
  // The .5 is noon of day 45488, the same instant the DOS case produced.
  EXPECT_EQ(SetFileDateTime(f, 45488.5), 0);  // UTC, no zone conversion
  EXPECT_EQ(TimesOf(f).write, UnixTimeToFileTime(1721044800));
  EXPECT_EQ(SetFileDateTime(d.Path(), 45488.5), 0);
  EXPECT_EQ(TimesOf(d.Path()).write, UnixTimeToFileTime(1721044800));
  if (oldTz) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();

  mkdir((d / "sub").c_str(), 0755);
  TFindData source;
  source.LastWriteTime = UnixTimeToFileTime(1600000000);
  source.Attributes = faDirectory | faReadOnly;
  EXPECT_EQ(SetTimeAndAttributes(d / "sub", source), 0);
  EXPECT_EQ(TimesOf(d / "sub").write, source.LastWriteTime);
  EXPECT_EQ(SetTimeAndAttributes(d / "missing", source), ERROR_FILE_NOT_FOUND);  // time: positive
}
