/*
 * Checks the two directions between the wizard's option fields and a command line. BuildOptions
 * writes the switches in a fixed order. ParseOptions reads them back, including abbreviated and
 * dash forms, and may change the action. Task files are taken relative to a base folder, and
 * switches it does not know are kept as user parameters. TaskArguments joins task files, options
 * and user parameters, and NewTaskCall and TaskUserData derive the scheduler task's name,
 * arguments and data. AllSet and SameFields let every loop compare whole field sets.
 */
#include "tasksched/TaskOptions.h"

#include <gtest/gtest.h>

namespace {
// Gives each field that SameFields compares a value away from its default, so a round trip that
// drops or swaps a field fails. The ini path has a space, which tests the quoting of the whole
// switch.
TTaskOptionFields AllSet() {
  TTaskOptionFields f;
  f.StatusWindow = swWaitOnErrors;
  f.CloseAfter = 12;
  f.NoSplash = true;
  f.Parallel = true;
  f.SubsequentAction = saHibernate;
  // Combined, these two flags are written as /erractions:18 in the expected string below.
  f.ErrActions = eaDestination | eaOtherErrors;
  f.LogMode = 3;
  f.Priority = prLow;
  f.IniFile = "/home/u/my settings.ini";
  return f;
}

// Leaves out Tasks and UserParams, because ParseOptions fills them from other parts of the line;
// the tests check them on their own.
bool SameFields(const TTaskOptionFields& a, const TTaskOptionFields& b) {
  return a.StatusWindow == b.StatusWindow && a.CloseAfter == b.CloseAfter && a.NoSplash == b.NoSplash &&
         a.Parallel == b.Parallel && a.SubsequentAction == b.SubsequentAction && a.ErrActions == b.ErrActions &&
         a.LogMode == b.LogMode && a.Priority == b.Priority && a.IniFile == b.IniFile;
}
}  // namespace

TEST(TaskOptions, BuildsTheSwitchesInTheirOrder) {
  // The order is action switch, /startapp, window, parallel, prompt, wait, error actions, speed,
  // ini, log mode, suspend. The ini switch is quoted as a whole because its path holds a space.
  EXPECT_EQ(BuildOptions(aaBackup, AllSet(), true),
            " /force /startapp:scheduler /hide /parallel /prompt:error /wait:12 /erractions:18 /speed:slow"
            " \"/ini:/home/u/my settings.ini\" /logmode:3 /suspend:hibernate");
  // The ini switch only when the task is written; /wait only for the two
  // status windows that close by themselves.
  TTaskOptionFields f = AllSet();
  // An invisible window gives /prompt:quiet and no /wait; the restore action writes no /startapp
  // switch.
  f.StatusWindow = swNotVisible;
  EXPECT_EQ(BuildOptions(aaRestore, f, false),
            " /restore /hide /parallel /prompt:quiet /erractions:18 /speed:slow /logmode:3 /suspend:hibernate");
  // aaSchedule writes an empty action switch, so its separator stays and the line starts with two
  // spaces. Default fields give /hide, /prompt:delay and /wait:3.
  EXPECT_EQ(BuildOptions(aaSchedule, TTaskOptionFields{}, false), "  /hide /prompt:delay /wait:3");
}

// What the wizard writes reads back into the same fields, for every action
// and every value of the lists.
TEST(TaskOptions, ParseReadsBackWhatBuildWrote) {
  // 5 actions times every status window times every subsequent action, each built with the ini
  // switch and parsed back.
  for (TAvAction action : {aaBackup, aaRestore, aaCleanup, aaSchedule, aaVerify}) {
    for (int status = swWaitPrompt; status <= swNotVisibleExceptErrors; ++status) {
      for (int sub = saNone; sub <= saRestart; ++sub) {
        TTaskOptionFields f = AllSet();
        f.StatusWindow = status;
        f.SubsequentAction = sub;
        // Priority, the two flags and the log mode are tied to the loop indices, so each of their
        // values occurs somewhere in the loops.
        f.Priority = (status + sub) % 3;
        f.NoSplash = status % 2;
        f.Parallel = sub % 2;
        f.LogMode = sub % 4;
        // Status windows other than these two write no /wait, so CloseAfter cannot round trip. It
        // is set to 3, the value default fields carry (they write /wait:3).
        if (status != swCloseAuto && status != swWaitOnErrors) f.CloseAfter = 3;
        TTaskOptionFields back;
        // Default fields write /hide, so clearing NoSplash here makes the check prove that /hide
        // is actually read.
        back.NoSplash = false;
        // The parse starts from another action, so the action switch must set it. aaSchedule
        // writes no action switch, so it has to start as aaSchedule.
        TAvAction a = action == aaSchedule ? aaSchedule : aaVerify;
        // The line holds no task files, so Tasks must stay empty; every switch is known, so
        // UserParams must stay empty too.
        ParseOptions(BuildOptions(action, f, true), "/jobs", a, back);
        EXPECT_TRUE(SameFields(f, back)) << BuildOptions(action, f, true);
        EXPECT_EQ(a, action);
        EXPECT_EQ(back.UserParams, "");
        EXPECT_EQ(back.Tasks, "");
      }
    }
  }
}

TEST(TaskOptions, ParseAcceptsAbbreviationsAndKeepsUnknownSwitches) {
  struct Case {
    const char* Args;
    int Status, Sub, Priority;
    const char* Tasks;
    const char* User;
  } cases[] = {
      {"/end:poweroff", swCloseAuto, saShutdown, prNormal, "", ""},
      {"-end:l /sp:f", swCloseAuto, saLogoff, prHigh, "", ""},
      {"/q", swNotVisible, saNone, prNormal, "", ""},
      {"/pro:si /sus:st", swNotVisibleExceptErrors, saStandby, prNormal, "", ""},
      {"/sched /startapp:scheduler /keep /x:\"a b\"", swCloseAuto, saNone, prNormal, "", "/keep \"/x:a b\""},
      {"/jobs/a.buj \"/jobs/sub/My Task.buj\" /other/c.buj", swCloseAuto, saNone, prNormal,
       "a.buj,\"sub/My Task.buj\",/other/c.buj", ""},
      {"/end:unknown /speed:", swCloseAuto, saNone, prNormal, "", ""},
  };
  for (const Case& c : cases) {
    TTaskOptionFields f;
    TAvAction a = aaBackup;
    // The base folder here ends in a slash; files below it come back relative and are quoted when
    // they hold a space, and files outside it stay absolute. Switches it does not know are kept in
    // UserParams and re-quoted whole, while known switches with values it does not recognise are
    // dropped and leave the defaults.
    ParseOptions(c.Args, "/jobs/", a, f);
    EXPECT_EQ(f.StatusWindow, c.Status) << c.Args;
    EXPECT_EQ(f.SubsequentAction, c.Sub) << c.Args;
    EXPECT_EQ(f.Priority, c.Priority) << c.Args;
    EXPECT_EQ(f.Tasks, c.Tasks) << c.Args;
    EXPECT_EQ(f.UserParams, c.User) << c.Args;
  }
}

// /force turns any action into a backup except aaMailBackup, which it leaves as it is.
TEST(TaskOptions, ActionSwitchesChangeTheAction) {
  struct Case {
    TAvAction From;
    const char* Args;
    TAvAction To;
  } cases[] = {{aaVerify, "/force", aaBackup}, {aaMailBackup, "/force", aaMailBackup}, {aaBackup, "/clean", aaCleanup},
               {aaBackup, "/restore", aaRestore}, {aaBackup, "/verify", aaVerify}, {aaBackup, "/mode", aaSchedule}};
  for (const Case& c : cases) {
    TTaskOptionFields f;
    TAvAction a = c.From;
    ParseOptions(c.Args, "", a, f);
    EXPECT_EQ(a, c.To) << c.Args;
  }
}

// The arguments of an edited task: task files expanded against the base
// folder and quoted, or for the schedule its name; options and user
// parameters after them; the starter keeps its fixed command line.
TEST(TaskOptions, ArgumentsOfTheWizardResult) {
  TTaskOptionFields f;
  // A comma-separated list in which quoted entries may hold spaces; relative entries are expanded
  // against the base folder and absolute ones are kept.
  f.Tasks = "a.buj,\"sub/b c.buj\",/x/d.buj";
  f.UserParams = "/keep";
  EXPECT_EQ(TaskArguments(aaBackup, f, "/jobs", ""),
            "/jobs/a.buj \"/jobs/sub/b c.buj\" /x/d.buj /force /startapp:scheduler /hide /prompt:delay /wait:3 /keep");
  f.Tasks = "\"Daily Job\",Other";
  f.UserParams.clear();
  // For the schedule only the first name of the list is used, still quoted.
  EXPECT_EQ(TaskArguments(aaSchedule, f, "/jobs", ""), "\"Daily Job\" /hide /prompt:delay /wait:3");
  // The starter ignores the fields and returns its fixed command line with the trailing space
  // trimmed.
  EXPECT_EQ(TaskArguments(aaStarter, f, "/jobs", "Daily /force "), "Daily /force");

  // Round trip through ParseOptions.
  TTaskOptionFields back;
  TAvAction a = aaSchedule;
  ParseOptions(TaskArguments(aaSchedule, f, "/jobs", ""), "/jobs", a, back);
  // The schedule name comes back as Tasks and keeps its quotes.
  EXPECT_EQ(back.Tasks, "\"Daily Job\"");
}

TEST(TaskOptions, NewTaskNamesArgumentsAndUserData) {
  const TNewTaskCall planner = NewTaskCall(aaSchedule, "Daily Job", "/hide", "/jobs");
  // The task name is the action's prefix, a dash and the name.
  EXPECT_EQ(planner.TaskName, "Schedule-Daily Job");
  EXPECT_EQ(planner.Arguments, "\"Daily Job\" /hide");
  EXPECT_EQ(TaskUserData(aaSchedule, "Daily Job"), "Schedule-Daily Job");

  const TNewTaskCall starter = NewTaskCall(aaStarter, "Nightly", "Daily /force", "/jobs");
  EXPECT_EQ(starter.TaskName, "Starter-Nightly");
  EXPECT_EQ(starter.Arguments, "Daily /force");
  EXPECT_EQ(TaskUserData(aaStarter, "Nightly"), "Starter-Nightly");

  const TNewTaskCall backup = NewTaskCall(aaBackup, "/jobs/My Data.buj,\"/jobs/x,y.buj\",/other/z.buj", "/force", "/jobs");
  // For a backup the name part is the first task file's base name without extension. In the
  // arguments, files under the base folder become relative and are quoted when they hold a space
  // or a comma.
  EXPECT_EQ(backup.TaskName, "Backup-My Data");
  EXPECT_EQ(backup.Arguments, "\"My Data.buj\" \"x,y.buj\" /other/z.buj /force");
  // For a backup the user data is the prefix alone, whatever name is passed.
  EXPECT_EQ(TaskUserData(aaBackup, "x"), "Backup");
}
