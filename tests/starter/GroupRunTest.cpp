#include "starter/GroupRun.h"

#include "StarterTestUtil.h"

#include <gtest/gtest.h>

namespace {
using Args = std::vector<std::string>;

TEST(BuildCommonCommandLine, ModeWordsAndOptionalSwitchesInOrder) {
  TTaskProperties g("G");
  const TRunEnvironment plain{"/opt/arcavo/Arcavo", "", ""};
  // Status picks the /prompt word. Modes 1 and 3 add /wait with a delay of 5, and an unknown mode
  // such as 9 falls back to delay with no wait.
  struct Case {
    int status;
    std::string tail;
  } modes[] = {{0, " /prompt:quiet /force /noaction"},
               {1, " /prompt:delay /wait:5 /force /noaction"},
               {2, " /prompt:wait /force /noaction"},
               {3, " /prompt:error /wait:5 /force /noaction"},
               {4, " /prompt:silent /force /noaction"},
               {9, " /prompt:delay /force /noaction"}};
  for (const Case& c : modes) {
    g.Status = c.status;
    EXPECT_EQ(BuildCommonCommandLine(g, plain), "/opt/arcavo/Arcavo /startapp:avstarter" + c.tail) << c.status;
  }
  g.Status = 3;
  g.Delay = 12;
  g.AltLogDir = "/var/log/my logs";
  g.NoSplash = true;
  g.PlaySound = false;
  g.RunAs = true;
  // After the mode the switches keep a fixed order: /ini, /logdir, /hide, /nosound, /elevate, then
  // /wait, /force and /noaction. Any argument holding a blank is quoted whole, switch name
  // included.
  EXPECT_EQ(BuildCommonCommandLine(g, {"/my programs/Arcavo", "/etc/av/", ""}),
            "\"/my programs/Arcavo\" /startapp:avstarter /prompt:error /ini:/etc/av/ \"/logdir:/var/log/my logs\""
            " /hide /nosound /elevate /wait:12 /force /noaction");
}

TEST(RunGroup, ParallelStartsOneInstancePerEnabledTaskWithDelayAndInstance) {
  TStandInFolder f;
  // Each instance waits until both have recorded their call: the run must
  // have started every instance before it waits for the first.
  ScopedEnv gate("ARCAVO_STANDIN_GATE", "2");
  TTaskProperties g("Par");
  g.ParProc = true;
  // With StartDelay 10, b (second in the list) gets /delay:10 and /xinst:2, and c gets /delay:20
  // and /xinst:3; the disabled first task starts nothing.
  g.StartDelay = 10;
  g.AddTask(f.Task("a.buj"), false);
  g.AddTask(f.Task("b.buj"), true);
  g.AddTask(f.Task("c d.buj"), true);
  TRecordingQuery q;
  TGroupRun run(q, f.Env(), false);
  ASSERT_TRUE(run.RunGroup(g));
  EXPECT_EQ(run.ErrCount(), 0) << testing::PrintToString(run.LogList());
  TCalls calls = f.Calls();
  ASSERT_EQ(calls.size(), 2u);
  // Parallel instances record their calls in any order, so the calls are sorted by their last
  // argument, the task file.
  std::sort(calls.begin(), calls.end(), [](const auto& x, const auto& y) { return x.back() < y.back(); });
  EXPECT_EQ(TaskArguments(calls[0]), (Args{"/delay:10", "/xinst:2", f.Dir / "b.buj"}));
  EXPECT_EQ(TaskArguments(calls[1]), (Args{"/delay:20", "/xinst:3", f.Dir / "c d.buj"}));
  EXPECT_EQ(run.LogList(), (Args{"      Backup task: " + (f.Dir / "b.buj"), "      Backup task: " + (f.Dir / "c d.buj")}));
}

TEST(RunGroup, SequentialPassesAllEnabledFilesToOneInstance) {
  TStandInFolder f;
  TTaskProperties g("Seq");
  g.AddTask(f.Task("a.buj"), true);
  g.AddTask(f.Task("skip.buj"), false);
  g.AddTask(f.Task("b.buj"), true);
  g.AddTask(f.Task("c.buj"), true);
  TRecordingQuery q;
  // One instance gets the common command line followed by every enabled file in list order, with
  // skip.buj left out.
  TGroupRun run(q, f.Env(), true);
  ASSERT_TRUE(run.RunGroup(g));
  ASSERT_EQ(f.Calls().size(), 1u);
  EXPECT_EQ(f.Calls()[0], (Args{"/startapp:avstarter", "/prompt:delay", "/wait:5", "/force", "/noaction",
                                f.Dir / "a.buj", f.Dir / "b.buj", f.Dir / "c.buj"}));
  EXPECT_TRUE(q.Errors.empty());
}

// Exit code 4 is not shown interactively when the main program's status
// window shows errors itself (modes 2 and up); the unattended log counts it.
TEST(RunGroup, ErrorReportingDependsOnRunAndStatusMode) {
  struct Case {
    int exitCode, status;
    bool parallel, interactive;
    int shown, counted;
  } cases[] = {
      {4, 3, false, true, 0, 0}, {4, 3, false, false, 0, 1}, {4, 1, false, true, 1, 0},
      {4, 2, true, true, 0, 0},  {2, 3, false, true, 1, 0},  {4, 4, true, false, 0, 1},
  };
  for (const Case& c : cases) {
    TStandInFolder f;
    TTaskProperties g("E");
    g.Status = c.status;
    g.ParProc = c.parallel;
    const std::string task = f.Task("t.buj", c.exitCode);
    g.AddTask(task, true);
    TRecordingQuery q;
    TGroupRun run(q, f.Env(), c.interactive);
    ASSERT_TRUE(run.RunGroup(g));
    const std::string where = testing::PrintToString(std::vector<int>{c.exitCode, c.status, c.parallel, c.interactive});
    EXPECT_EQ(static_cast<int>(q.Errors.size()), c.shown) << where;
    EXPECT_EQ(run.ErrCount(), c.counted) << where;
  }
  // The texts: the main program's message, in a parallel run with the task.
  TStandInFolder f;
  TTaskProperties g("E");
  g.ParProc = true;
  const std::string task = f.Task("t.buj", 2);
  g.AddTask(task, true);
  TRecordingQuery q;
  TGroupRun run(q, f.Env(), false);
  run.RunGroup(g);
  // Exit code 2 becomes the main program's message, and the parallel run appends the task file to
  // it.
  EXPECT_EQ(run.LogList().back(),
            "  *** Error reported by Arcavo: Destination path not found! - Backup task: " + task);
}

TEST(RunGroup, NoTasksAndFailedStartsAreReported) {
  TStandInFolder f;
  TRecordingQuery q;
  TGroupRun run(q, f.Env(), false);
  // An empty group is no failure: RunGroup returns true and only logs that no tasks were given.
  EXPECT_TRUE(run.RunGroup(TTaskProperties("Empty")));
  TTaskProperties g("G");
  g.AddTask(f.Task("a.buj"), true);
  TGroupRun missing(q, {f.Dir / "no-such-program", "", ""}, false);
  EXPECT_TRUE(missing.RunGroup(g));
  g.ParProc = true;
  EXPECT_TRUE(missing.RunGroup(g));
  EXPECT_EQ(run.LogList(), Args{"  *** No backup tasks specified!"});
  ASSERT_EQ(missing.ErrCount(), 2);
  // Each failed start first logs its task line, so the errors of the two runs sit at indices 1 and
  // 3, each ending in the start error's code in hex.
  for (int i : {1, 3}) {
    const std::string& line = missing.LogList()[static_cast<size_t>(i)];
    EXPECT_EQ(line.rfind("  *** Error on starting Arcavo: ", 0), 0u) << line;
    EXPECT_TRUE(line.ends_with("(0x00000002)")) << line;
  }
  EXPECT_TRUE(f.Calls().empty());
}

TEST(RunGroup, PasswordOfAnotherAccount) {
  TStandInFolder f;
  TTaskProperties g("Other");
  g.User = "DOMAIN\\arcavo-absent-user";
  g.AddTask(f.Task("a.buj"), true);
  {
    // Asked with the window's caption; Cancel stops the run.
    TRecordingQuery q;
    TGroupRun run(q, f.Env(), true);
    // The recording query answers the password prompt with Cancel, and RunGroup returns false.
    EXPECT_FALSE(run.RunGroup(g));
    EXPECT_EQ(q.Prompts, Args{"AvStarter|Enter the password for user \"DOMAIN\\arcavo-absent-user\"\r\n"
                              "to start the the backups of group \"Other\""});
  }
  {
    // Nobody to ask: an error in the log, the run goes on.
    TRecordingQuery q;
    q.Askable = false;
    TGroupRun run(q, f.Env(), false);
    EXPECT_TRUE(run.RunGroup(g));
    EXPECT_EQ(run.LogList(), Args{"  *** No password for user \"DOMAIN\\arcavo-absent-user\" - the group was not started"});
    EXPECT_TRUE(q.Prompts.empty());
  }
  {
    // A fixed password is used without asking, whatever PwdPrompt says
    // once it is off; the current account needs no password at all.
    TRecordingQuery q;
    TTaskProperties mine("Mine");
    mine.AddTask(f.Task("a.buj"), true);
    TGroupRun run(q, f.Env(), true);
    EXPECT_TRUE(run.RunGroup(mine));
    EXPECT_TRUE(q.Prompts.empty());
    EXPECT_EQ(f.Calls().size(), 1u);
  }
  EXPECT_EQ(f.Calls().size(), 1u) << "no start for the unknown account";
}

TEST(EditTask, OpensTheEntryInTheEditorAndShowsFailures) {
  TStandInFolder f;
  TTaskProperties g("G");
  g.AltLogDir = "/logs";
  g.AddTask(f.Task("a.buj"), true);
  g.AddTask(f.Task("b.buj", 5), false);
  TRecordingQuery q;
  TGroupRun run(q, f.Env(), true);
  // Index 7 lies outside the two-entry list and opens the first entry. The edit line carries only
  // the start switch, /logdir, the file and /edit, with no prompt mode or /force.
  run.EditTask(g, 7);  // outside the list: the first entry
  run.EditTask(g, 1);
  run.EditTask(TTaskProperties("Empty"), 0);
  EXPECT_EQ(f.Calls(), (TCalls{{"/startapp:avstarter", "/logdir:/logs", f.Dir / "a.buj", "/edit"},
                               {"/startapp:avstarter", "/logdir:/logs", f.Dir / "b.buj", "/edit"}}));
  EXPECT_EQ(q.Errors, (Args{"Error reported by Arcavo: The backup was aborted by the user or due to an error!",
                            "No backup tasks specified!"}));
}
}  // namespace
