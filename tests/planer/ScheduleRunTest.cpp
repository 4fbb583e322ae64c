/*
 * Drives RunSchedule and CheckSchedule against a fixture that records program starts, shown
 * messages and logged events, and answers questions from a queue. Each test first stores schedules
 * in the settings file and runs once. It then reloads the file, so the rotation state is checked
 * as written to disk rather than in memory.
 */
#include "PlanerRunFixture.h"
#include "planer/PlanerProcess.h"
#include "planer/PlanerSettings.h"
#include "support/FixtureFiles.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <sys/stat.h>

namespace {
TSchedTask Schedule(int Cycles, int Steps, int NextCyc, int LastDay = 0) {
  TSchedTask s;
  s.SName = "Daily";
  s.Task = "/home/u/My Tasks/daily.buj";
  s.Cycles = Cycles;
  s.Steps = Steps;
  // Seven-step schedules are weekly and get day 1, Monday, as start day; other schedules carry
  // none.
  s.FirstDay = Steps == 7 ? 1 : 0;
  s.NextCyc = NextCyc;
  s.LastDay = LastDay;
  return s;
}

TSchedTask Saved(const PlanerRunFixture& F, int Index = 0) {
  // Reads the settings file back, so assertions see only what the run saved.
  return LoadPlanerSettings(F.Run.IniName, {}).Schedules.at(Index);
}

// The /backupdir value of a recorded start.
std::string BackupDir(const TRecordedStart& S) {
  const size_t at = S.Arguments.find("/backupdir:");
  // 11 is the length of "/backupdir:", and the value ends at the next space.
  return S.Arguments.substr(at + 11, S.Arguments.find(' ', at) - at - 11);
}
}  // namespace

TEST(ScheduleRun, ArgumentsOfAStep) {
  PlanerRunFixture f;
  f.Store({Schedule(2, 3, 3)});
  // NextCyc 3 of 2 x 3 steps is not a cycle's first step, so it runs differential into Bu03D. The
  // default options passed in follow /force.
  RunSchedule(f.Run, f.Schedules, 0, f.Run.DefOptions, f.Query);
  ASSERT_EQ(f.Starts.size(), 1u);
  EXPECT_EQ(f.Starts[0].Path, "/opt/arcavo/Arcavo");
  EXPECT_EQ(f.Starts[0].Arguments, "\"/home/u/My Tasks/daily.buj\" /startapp:avplaner /mode:differential "
                                   "/backupdir:Bu03D /force /hide /logmode:1");
  EXPECT_FALSE(f.Starts[0].Wait);
  // The step shown is the next one.
  ASSERT_EQ(f.Query.Shown.size(), 1u);
  EXPECT_EQ(f.Query.Shown[0], "info(5): Backup started for schedule: Daily\r\nBackup task: /home/u/My Tasks/"
                              "daily.buj\r\nMode: Differential / Step: 4");
  const TSchedTask saved = Saved(f);
  // The rotation moves on to step 4, and the day is stamped with the fixture's today.
  EXPECT_EQ(saved.NextCyc, 4);
  EXPECT_EQ(saved.LastDay, Monday);
}

TEST(ScheduleRun, RunAgainTheSameDay) {
  struct Case {
    int NextCyc;
    bool Yes;
    const char* Dir;   // nullptr: nothing started
    int SavedNext;
  } cases[] = {
      {4, true, "Bu03D", 4},
      {1, true, "Bu06D", 1},  // wrapped: the last step of the rotation again
      {4, false, nullptr, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.NextCyc);
    PlanerRunFixture f;
    f.Run.IntAct = true;
    // LastDay equals today, so the interactive run asks first. Yes repeats the step before NextCyc
    // without advancing: NextCyc 4 reruns step 3, and NextCyc 1 wraps back to step 6
    // (differential, since 6 does not open a cycle). No starts nothing.
    f.Store({Schedule(2, 3, c.NextCyc, Monday)});
    f.Query.Answers = {c.Yes};
    RunSchedule(f.Run, f.Schedules, 0, "", f.Query);
    ASSERT_FALSE(f.Query.Shown.empty());
    EXPECT_EQ(f.Query.Shown[0], "ask: Backup already done for this day!\r\nSchedule: Daily\r\nBackup task: "
                                "/home/u/My Tasks/daily.buj\r\nRun again?");
    ASSERT_EQ(f.Starts.size(), c.Dir ? 1u : 0u);
    if (c.Dir) {
      EXPECT_EQ(BackupDir(f.Starts[0]), c.Dir);
    }
    EXPECT_EQ(Saved(f).NextCyc, c.SavedNext);
  }
}

TEST(ScheduleRun, DoneTodayWithoutInteractiveOnlyTells) {
  PlanerRunFixture f;
  f.Run.Wait = 3;
  f.Store({Schedule(2, 3, 2, Monday)});
  RunSchedule(f.Run, f.Schedules, 0, "", f.Query);
  EXPECT_TRUE(f.Starts.empty());
  ASSERT_EQ(f.Query.Shown.size(), 1u);
  // Without IntAct the repeat is only reported, with the Wait value in parentheses, and no event
  // is logged.
  EXPECT_EQ(f.Query.Shown[0].rfind("info(3): Backup already done for this day!", 0), 0u);
  EXPECT_TRUE(f.TakeEvents().empty());
}

TEST(ScheduleRun, FailedStartSavesNothing) {
  PlanerRunFixture f;
  f.Store({Schedule(2, 3, 2)});
  // The recorded start answers with code 2, which counts as a failure. An error is shown, and
  // neither NextCyc nor LastDay is saved.
  f.Codes = {2};
  RunSchedule(f.Run, f.Schedules, 0, "", f.Query);
  ASSERT_EQ(f.Query.Shown.size(), 1u);
  EXPECT_EQ(f.Query.Shown[0].rfind("error: Error ", 0), 0u);
  EXPECT_NE(f.Query.Shown[0].find(" on starting \"Arcavo\"!\r\nSchedule: Daily"), std::string::npos);
  const TSchedTask saved = Saved(f);
  EXPECT_EQ(saved.NextCyc, 2);
  EXPECT_EQ(saved.LastDay, 0);
}

TEST(ScheduleRun, WeeklyCatchUpIsWaitedForThenTheRegularStep) {
  PlanerRunFixture f;
  f.Run.Today = Monday + 3;  // Thursday
  // Step 8 opens cycle 2 on Monday, but LastFull says only cycle 1's full backup exists. On
  // Thursday the missed full backup BuMo2F is started first and waited for. Then the day's own
  // differential step BuTh2D runs without waiting.
  TSchedTask s = Schedule(3, 7, 8);
  s.LastFull = 1;            // full backup of cycle 1 only
  f.Store({s});
  RunSchedule(f.Run, f.Schedules, 0, "", f.Query);
  ASSERT_EQ(f.Starts.size(), 2u);
  EXPECT_TRUE(f.Starts[0].Wait);
  EXPECT_NE(f.Starts[0].Arguments.find("/mode:full /backupdir:BuMo2F /force"), std::string::npos);
  EXPECT_FALSE(f.Starts[1].Wait);
  EXPECT_NE(f.Starts[1].Arguments.find("/mode:differential /backupdir:BuTh2D /force"), std::string::npos);
  const TSchedTask saved = Saved(f);
  EXPECT_EQ(saved.LastFull, 8);
  EXPECT_EQ(saved.NextCyc, 9);
}

TEST(ScheduleRun, WeeklyNewCycleOnTheStartDayMakesOneFullBackup) {
  PlanerRunFixture f;
  // Today is the fixture's Monday, the start day, so step 8 is itself the full backup and only one
  // start is needed.
  TSchedTask s = Schedule(3, 7, 8);
  s.LastFull = 1;
  f.Store({s});
  RunSchedule(f.Run, f.Schedules, 0, "", f.Query);
  ASSERT_EQ(f.Starts.size(), 1u);
  EXPECT_EQ(BackupDir(f.Starts[0]), "BuMo2F");
  EXPECT_FALSE(f.Starts[0].Wait);
  EXPECT_EQ(Saved(f).LastFull, 8);
}

TEST(ScheduleRun, CheckScheduleFindsOrRefuses) {
  {  // Found without switches: the default options.
    PlanerRunFixture f;
    f.Store({Schedule(2, 3, 1)});
    // The name is matched regardless of case.
    f.Run.SchedName = "DAILY";
    EXPECT_TRUE(CheckSchedule(f.Run, f.Schedules, f.Query));
    ASSERT_EQ(f.Starts.size(), 1u);
    EXPECT_NE(f.Starts[0].Arguments.find("/force /hide /logmode:1"), std::string::npos);
  }
  {  // Unknown name: interactively a message and the window.
    PlanerRunFixture f;
    f.Store({Schedule(2, 3, 1)});
    f.Run.SchedName = "Weekly";
    EXPECT_FALSE(CheckSchedule(f.Run, f.Schedules, f.Query));
    EXPECT_EQ(f.Query.Shown, std::vector<std::string>{"error: Schedule \"Weekly\" not found!"});
    // In a batch session only an event, and the program ends.
    f.Query.Shown.clear();
    f.Run.IsBatch = true;
    // Returns true here. The event fields are tab-separated: program, level, a number, a code, the
    // schedule name and the settings file.
    EXPECT_TRUE(CheckSchedule(f.Run, f.Schedules, f.Query));
    EXPECT_TRUE(f.Query.Shown.empty());
    EXPECT_EQ(f.TakeEvents(),
              std::vector<std::string>{"Arcavo\terror\t2\t0xC000001A\tWeekly\t" + f.Run.IniName});
    EXPECT_TRUE(f.Starts.empty());
  }
  {  // No settings file, no main program, interactive: both said, window opens.
    PlanerRunFixture f;
    f.Run.SchedName = "Daily";
    f.Run.AvPath.clear();
    // Store is never called, so no settings file exists. Both missing pieces are reported, and
    // false is returned.
    EXPECT_FALSE(CheckSchedule(f.Run, f.Schedules, f.Query));
    ASSERT_EQ(f.Query.Shown.size(), 2u);
    EXPECT_EQ(f.Query.Shown[0], "error: \"Arcavo\" not found on this system!");
    EXPECT_EQ(f.Query.Shown[1], "error: Arcavo\r\nFile\r\n\"" + f.Run.IniName + "\"\r\nnot found!");
  }
}

TEST(ScheduleRun, MissingMainProgramInABatchRunIsTwoEvents) {
  PlanerRunFixture f;
  f.Run.IsBatch = true;
  f.Run.AvPath.clear();
  // The real process start replaces the recording one, so starting the wrong file would run the
  // script below.
  f.Run.Start = [](const std::string& Path, const std::string& Arguments, bool Wait) {
    return StartProcess(Path, Arguments, Wait);  // the real start: never the task file as a program
  };
  f.Run.SchedName = "Daily";
  // A task file that would leave a mark if it were started as the program.
  TSchedTask s = Schedule(2, 3, 1);
  s.Task = f.Dir / "task.buj";
  WriteFileBytes(s.Task, "#!/bin/sh\ntouch '" + f.Dir / "started" + "'\n");
  chmod(s.Task.c_str(), 0755);
  f.Store({s});
  EXPECT_TRUE(CheckSchedule(f.Run, f.Schedules, f.Query));
  EXPECT_FALSE(std::filesystem::exists(f.Dir / "started"));
  EXPECT_TRUE(f.Query.Shown.empty());
  const auto events = f.TakeEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], "Arcavo\terror\t2\t0xC0000016");
  EXPECT_EQ(events[1].rfind("Arcavo\terror\t2\t0xC0000015\t", 0), 0u) << events[1];
  // No step ran, so the stored NextCyc is unchanged.
  EXPECT_EQ(Saved(f).NextCyc, 1);
}

TEST(ScheduleRun, SilentWithoutRegisteredSourceReportsNothing) {
  PlanerRunFixture f;
  TSchedTask s = Schedule(2, 3, 1);
  s.Silent = true;
  f.Store({s});
  // A silent schedule with the event log off and a failing start still makes one start attempt,
  // but shows and logs nothing.
  f.Run.EventLogEnabled = false;
  f.Codes = {2};
  RunSchedule(f.Run, f.Schedules, 0, "", f.Query);
  EXPECT_EQ(f.Starts.size(), 1u);
  EXPECT_TRUE(f.Query.Shown.empty());
  EXPECT_TRUE(f.TakeEvents().empty());
}
