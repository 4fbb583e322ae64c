/*
 * Exercises LoadPlanerSettings, SavePlanerSettings and SaveScheduleCounters on real ini files with
 * CRLF line ends. The tests fix which values come from the file and which from the defaults passed
 * in, and they show that every counted section is read while a save keeps at most 99 schedules.
 */
#include "planer/PlanerSettings.h"
#include "common/base/IniFileUtils.h"
#include "support/TestEnv.h"
#include <gtest/gtest.h>

TEST(PlanerSettings, MissingKeysTakeTheirDefaults) {
  ScopedTempDir dir;
  const std::string ini = dir / "AvPlaner.ini";
  WriteFileBytes(ini, "[Config]\r\nCount=2\r\n[Sched00]\r\nName=Daily\r\nTask=/t/a.buj\r\nCycles=3\r\n"
                      "Steps=5\r\nFirstDay=0\r\nDifferential=0\r\nNextCycle=4\r\nLastFull=2\r\nLastDay=46000\r\n"
                      "Silent=1\r\n");
  // Top and JobDir are absent from the file, so they must come from this argument.
  TPlanerSettings defaults;
  defaults.Top = 7;
  defaults.JobDir = "/jobs/";
  const TPlanerSettings s = LoadPlanerSettings(ini, defaults);
  EXPECT_EQ(s.Top, 7);
  EXPECT_EQ(s.JobDir, "/jobs/");
  ASSERT_EQ(s.Schedules.size(), 2u);
  const TSchedTask& a = s.Schedules[0];
  EXPECT_EQ(a.SName, "Daily");
  EXPECT_EQ(a.Task, "/t/a.buj");
  EXPECT_EQ(a.Cycles, 3);
  EXPECT_EQ(a.Steps, 5);
  EXPECT_EQ(a.FirstDay, 0);
  EXPECT_FALSE(a.Diff);
  EXPECT_EQ(a.NextCyc, 4);
  EXPECT_EQ(a.LastFull, 2);
  EXPECT_EQ(a.LastDay, 46000);
  EXPECT_TRUE(a.Silent);
  // A section that is missing altogether.
  const TSchedTask& b = s.Schedules[1];
  // Count is 2 but only Sched00 exists, so the second schedule gets the default for each key and
  // is named after its section.
  EXPECT_EQ(b.SName, "Sched01");
  EXPECT_EQ(b.Task, "");
  EXPECT_EQ(b.Cycles, 2);
  EXPECT_EQ(b.Steps, 7);
  EXPECT_EQ(b.FirstDay, 1);
  EXPECT_TRUE(b.Diff);
  EXPECT_FALSE(b.Silent);
}

TEST(PlanerSettings, ReadsAllSectionsWritesAtMost99) {
  ScopedTempDir dir;
  const std::string ini = dir / "AvPlaner.ini";
  // A count of 120 exceeds the save limit, and sections from 100 on get three-digit names.
  std::string text = "[Config]\r\nCount=120\r\nJobDir=/keep/\r\n";
  for (int i = 0; i < 120; ++i)
    text += "[" + ScheduleSection(i) + "]\r\nName=S" + std::to_string(i) + "\r\n";
  WriteFileBytes(ini, text);
  TPlanerSettings s = LoadPlanerSettings(ini, {});
  ASSERT_EQ(s.Schedules.size(), 120u);
  EXPECT_EQ(ScheduleSection(100), "Sched100");
  EXPECT_EQ(s.Schedules[119].SName, "S119");

  // The save truncates to 99 schedules, numbered Sched00 through Sched98.
  SavePlanerSettings(ini, s);
  auto back = TUnicodeIniFile::CreateForRead(ini);
  EXPECT_EQ(back->ReadInteger("Config", "Count", 0), 99);
  EXPECT_TRUE(back->SectionExists("Sched98"));
  EXPECT_FALSE(back->SectionExists("Sched99"));  // the file was cleared first
  EXPECT_EQ(back->ReadString("Config", "JobDir", ""), "/keep/");
  // The save also writes a Unicode section that names the program.
  EXPECT_EQ(back->ReadString("Unicode", "Program", ""), "AvPlaner");
  const TPlanerSettings reread = LoadPlanerSettings(ini, {});
  ASSERT_EQ(reread.Schedules.size(), 99u);
  EXPECT_EQ(reread.Schedules[98].SName, "S98");
}

TEST(PlanerSettings, CountersAloneAreUpdated) {
  ScopedTempDir dir;
  const std::string ini = dir / "AvPlaner.ini";
  WriteFileBytes(ini, "[Config]\r\nCount=2\r\n[Sched00]\r\nName=A\r\n[Sched01]\r\nName=B\r\nCycles=9\r\n");
  // Only NextCyc, LastFull and LastDay reach the file; the name set here is ignored, and the
  // file's Cycles value is kept.
  TSchedTask t;
  t.SName = "changed in memory only";
  t.NextCyc = 5;
  t.LastFull = 1;
  t.LastDay = 46001;
  SaveScheduleCounters(ini, 1, t);
  const TPlanerSettings s = LoadPlanerSettings(ini, {});
  ASSERT_EQ(s.Schedules.size(), 2u);
  EXPECT_EQ(s.Schedules[1].SName, "B");
  EXPECT_EQ(s.Schedules[1].Cycles, 9);
  EXPECT_EQ(s.Schedules[1].NextCyc, 5);
  EXPECT_EQ(s.Schedules[1].LastFull, 1);
  EXPECT_EQ(s.Schedules[1].LastDay, 46001);
  // The other schedule is untouched and reads NextCyc as 0 because it has no such key.
  EXPECT_EQ(s.Schedules[0].NextCyc, 0);
}
