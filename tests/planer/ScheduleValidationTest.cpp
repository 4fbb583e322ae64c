/*
 * Runs ValidateSchedule over a table of field sets against a list holding Daily and Weekly. It
 * checks the result kind and message for names, task paths and step limits.
 */
#include "planer/ScheduleValidation.h"
#include "support/FixtureFiles.h"
#include "support/TestEnv.h"
#include <gtest/gtest.h>

TEST(ScheduleValidation, NamesTaskAndStepLimits) {
  ScopedTempDir dir;
  const std::string task = dir / "daily.buj";
  WriteFileBytes(task, "[Task]\r\n");
  TSchedules list(2);
  list[0].SName = "Daily";
  list[1].SName = "Weekly";
  struct Case {
    const char* Name;
    std::string Task;
    int Cycles, Steps, Row;
    TValidation Result;
    const char* Message;
  } cases[] = {
      {"", task, 2, 7, -1, vaName, "Please specify a name for this schedule!"},
      {"dAILY", task, 2, 7, -1, vaName, "Please select a unique name for this schedule!"},
      {"WEEKLY", task, 2, 7, 0, vaName, "Please select a unique name for this schedule!"},
      {"WEEKLY", task, 2, 7, 1, vaValid, ""},  // replacing itself
      {"New", dir / "missing.buj", 2, 7, -1, vaTask, "Please select a valid backup task!"},
      {"New", dir.Path(), 2, 7, -1, vaTask, "Please select a valid backup task!"},
      {"New", task, 99, 7, -1, vaValid, ""},
      {"New", task, 100, 7, -1, vaWeeklySteps, "The total number of steps exceeds the maximum of 693!"},
      {"New", task, 3, 333, -1, vaValid, ""},
      {"New", task, 2, 500, -1, vaSteps, "The total number of steps exceeds the maximum of 999!"},
  };
  for (const Case& c : cases) {
    TSchedTask fields;
    fields.SName = c.Name;
    fields.Task = c.Task;
    fields.Cycles = c.Cycles;
    fields.Steps = c.Steps;
    // Row -1 checks a new schedule against every entry, comparing names without regard to case. A
    // row number exempts that entry, so a schedule may keep its own name. A directory fails as
    // task just like a missing file. 99 x 7 = 693 and 3 x 333 = 999 sit exactly at the limits,
    // while 700 and 1000 exceed them.
    const TValidationResult r = ValidateSchedule(fields, list, c.Row);
    EXPECT_EQ(r.Result, c.Result) << c.Name << " " << c.Cycles << "x" << c.Steps;
    EXPECT_EQ(r.Message, c.Message);
  }
}
