// The Linux backend end to end: task files in the store, unit files, the
// calls a fake systemctl records, runs on demand through the runner
// (arcavo-taskrun) starting the stand-in main program, and the runner's
// checks when a timer fires.
#include "tasksched/SystemdTaskBackend.h"
#include "tasksched/SystemdUnits.h"
#include "tasksched/TaskAction.h"
#include "tasksched/TaskRunner.h"
#include "tasksched/TaskXml.h"
#include "tasksched/WinTaskScheduler.h"

#include "platform/SystemInfo.h"
#include "support/StandIn.h"
#include "support/TestEnv.h"
#include "TaskTestUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {
// A missing file yields an empty list, which several expectations rely on after a log has been
// removed.
std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Waits for something another process does; the limit only ends a broken run.
bool WaitFor(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::string ShellOutput(const std::string& command, int& status) {
  std::string out;
  // Standard error is merged, so warnings printed by systemd-analyze reach the expectation. status
  // is pclose's wait status, or -1 when popen failed.
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  char buf[4096];
  size_t n;
  while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  status = p ? pclose(p) : -1;
  return out;
}

// A user's folders of its own, a recording systemctl and loginctl, and the
// stand-in main program recording its calls.
class SystemdBackend : public ::testing::Test {
protected:
  ScopedTempDir Dir;
  // Each fixture gets its own temporary folder, so the logs and the record file start empty in
  // every test.
  std::string SystemctlLog = Dir / "systemctl.log", LoginctlLog = Dir / "loginctl.log", Record = Dir / "standin.txt";
  ScopedEnv Data{"XDG_DATA_HOME", Dir / "data"};
  ScopedEnv Config{"XDG_CONFIG_HOME", Dir / "config"};
  ScopedEnv Systemctl{"ARCAVO_SYSTEMCTL", Dir / "systemctl"};
  ScopedEnv Loginctl{"ARCAVO_LOGINCTL", Dir / "loginctl"};
  ScopedEnv StandInRecord{"ARCAVO_STANDIN_RECORD", Record};
  std::unique_ptr<TWinTaskScheduler> Scheduler;
  std::string TaskName = "Starter-Daily Job";
  // The task name escaped as in systemd unit names: '-' becomes \x2d and a space becomes \x20.
  std::string Stem = "arcavo-task-Starter\\x2dDaily\\x20Job";

  void SetUp() override {
    // The recording tools take the place of systemctl and loginctl through the ARCAVO_ variables
    // above, so their argument lines can be compared.
    WriteRecordingTool(Dir / "systemctl", SystemctlLog);
    WriteRecordingTool(Dir / "loginctl", LoginctlLog);
    ASSERT_EQ(InitTaskScheduler(Scheduler), 0u);
  }
  TWinTaskFolder& Folder() { return *Scheduler->TaskFolder(); }
  std::string StoreDir() { return Dir / "data/Arcavo6/tasks"; }
  std::string UnitDir() { return Dir / "config/systemd/user"; }

  // A new task starting the stand-in with two arguments, weekly at 08:30.
  std::unique_ptr<TWinTask> NewTask() {
    auto task = Scheduler->NewTask();
    task->SetDescription("This task was created by Arcavo");
    task->SetUserId(UserName());
    TWinTaskAction& a = task->NewAction(taExec);
    a.SetExecPath(QuotedStandIn());
    a.SetExecArguments("\"Daily Job\" /hide");
    TWinTaskTrigger& t = task->NewTrigger(ttWeekly);
    t.SetStartTime(EncodeDateTime(2026, 12, 1, 8, 30));
    // Bits 2, 8 and 32 are Monday, Wednesday and Friday in the Sunday-first mask, the days the
    // timer's OnCalendar line is expected to list.
    t.SetDaysOfWeek(2 | 8 | 32);
    return task;
  }
  static std::string QuotedStandIn() { return "\"" + StandInProgram() + "\""; }

  TWinRegisteredTask& Registered() {
    const int i = Folder().IndexOfTask(TaskName);
    EXPECT_GE(i, 0);
    return Folder().Tasks(i);
  }
  bool Idle() { return Registered().Status() != tsRunning; }
};
}  // namespace

TEST_F(SystemdBackend, RegisterRunShowAndDelete) {
  // Exit code 3 from the recorded program must come back as the task's last result.
  ScopedEnv exitCode("ARCAVO_STANDIN_EXIT", "3");
  auto task = NewTask();
  ASSERT_EQ(Folder().RegisterTask(TaskName, *task, "", ""), 0) << Folder().ErrorMessage();

  // The store holds the document, which reads back into the same task.
  const std::string xmlPath = StoreDir() + "/" + TaskName + ".xml";
  TTaskDefinition stored;
  std::string error;
  ASSERT_EQ(TaskFromXml(ReadFileBytes(xmlPath), stored, error), 0u) << error;
  // Compared both as serialised XML, which shows where they differ, and by operator== on the
  // definitions.
  EXPECT_EQ(TaskToXml(stored), TaskToXml(task->Definition()));
  EXPECT_TRUE(stored == task->Definition());

  // Both units written, valid to systemd, enabled and started.
  const std::string timer = UnitDir() + "/" + Stem + ".timer", service = UnitDir() + "/" + Stem + ".service";
  ASSERT_TRUE(fs::exists(timer));
  ASSERT_TRUE(fs::exists(service));
  EXPECT_NE(ReadFileBytes(timer).find("OnCalendar=Mon,Wed,Fri *-*-* 08:30:00\n"), std::string::npos);
  int status = 0;
  // Needs systemd-analyze on the machine. Status 0 and empty output mean both units parsed without
  // warnings.
  const std::string verify = ShellOutput("systemd-analyze verify '" + timer + "' '" + service + "'", status);
  EXPECT_EQ(status, 0) << verify;
  EXPECT_EQ(verify, "");
  // Registration reloads the manager before enabling, so the new unit files are known when the
  // timer is started.
  EXPECT_EQ(Lines(SystemctlLog), (std::vector<std::string>{"--user daemon-reload", "--user enable --now " + Stem + ".timer"}));

  // Listed, ready, never run, next start from the model.
  ASSERT_EQ(Folder().TaskCount(), 1);
  TWinRegisteredTask& t = Registered();
  EXPECT_EQ(t.Status(), tsReady);
  EXPECT_EQ(t.LastRunTimeAsString(), "");
  EXPECT_GT(t.NextRunTime(), NowDateTime());
  // Sunday is day 0, so the odd results 1, 3 and 5 are the three scheduled days.
  EXPECT_EQ(DayOfWeek(t.NextRunTime()) % 2, 1);  // Monday, Wednesday or Friday
  EXPECT_EQ(t.IndexOfApp("/Arcavo"), 0);

  // Run on demand: the runner starts the stand-in and records the result.
  const TDateTime before = NowDateTime();
  t.Run();
  // Run returns at once and the runner reports through the task's state. The test therefore waits
  // for both a non-running status and a final result.
  ASSERT_TRUE(WaitFor([&] { return Idle() && Registered().LastResult() != TaskResultRunning; }));
  EXPECT_EQ(ReadStandInCalls(Record), (std::vector<std::vector<std::string>>{{"Daily Job", "/hide"}}));
  EXPECT_EQ(Registered().LastResult(), 3);
  // One second of slack, written as a fraction of a day, the unit the date-time values count in.
  EXPECT_GE(Registered().LastRunTime(), before - 1.0 / 86400);
  EXPECT_NE(Registered().LastRunTimeAsString(), "");

  // Deleting removes the document, the run state and both units.
  ASSERT_TRUE(Folder().DeleteTask("starter-daily job")) << Folder().ErrorMessage();
  EXPECT_EQ(Folder().TaskCount(), 0);
  // The run state written by the runner must be gone too, not only the XML; the message names the
  // leftover file.
  EXPECT_TRUE(fs::is_empty(StoreDir())) << fs::directory_iterator(StoreDir())->path();
  EXPECT_FALSE(fs::exists(timer));
  EXPECT_FALSE(fs::exists(service));
  const auto calls = Lines(SystemctlLog);
  ASSERT_GE(calls.size(), 2u);
  // Only the last two calls belong to the delete; the earlier ones come from registering.
  EXPECT_EQ((std::vector<std::string>(calls.end() - 2, calls.end())),
            (std::vector<std::string>{"--user disable --now " + Stem + ".timer", "--user daemon-reload"}));
  EXPECT_FALSE(Folder().DeleteTask(TaskName));
  EXPECT_EQ(Folder().ErrorCode(), TaskErrTaskNotFound);
}

TEST_F(SystemdBackend, StopEndsTheRunAndASecondRunIsIgnored) {
  // With a gate of 2, the first call waits for a second recorded call that never comes, so it
  // keeps running until Stop.
  ScopedEnv gate("ARCAVO_STANDIN_GATE", "2");  // holds the stand-in until stopped
  auto task = NewTask();
  ASSERT_EQ(Folder().RegisterTask(TaskName, *task, "", ""), 0);
  Registered().Run();
  ASSERT_TRUE(WaitFor([&] { return ReadStandInCalls(Record).size() == 1; }));
  EXPECT_EQ(Registered().Status(), tsRunning);
  EXPECT_EQ(Registered().LastResult(), TaskResultRunning);
  // Under the default instance setting, a second Run while one is running starts nothing, as the
  // single recorded call shows below.
  Registered().Run();  // one instance at a time: nothing new starts
  Registered().Stop();
  ASSERT_TRUE(WaitFor([&] { return Idle() && Registered().LastResult() != TaskResultRunning; }));
  EXPECT_EQ(Registered().LastResult(), TaskResultTerminated);
  EXPECT_EQ(ReadStandInCalls(Record).size(), 1u);
  EXPECT_THROW(Registered().Stop(), ETaskSchedulerError);
}

TEST_F(SystemdBackend, DisableAndEnableUndoTheUnits) {
  auto task = NewTask();
  ASSERT_EQ(Folder().RegisterTask(TaskName, *task, "", ""), 0);
  const std::string timer = UnitDir() + "/" + Stem + ".timer";
  // The log is cleared so that only the calls made by SetEnabled are compared.
  std::remove(SystemctlLog.c_str());
  Registered().SetEnabled(false);
  EXPECT_EQ(Registered().Status(), tsDisabled);
  EXPECT_FALSE(fs::exists(timer));
  EXPECT_FALSE(fs::exists(UnitDir() + "/" + Stem + ".service"));
  EXPECT_EQ(Lines(SystemctlLog), (std::vector<std::string>{"--user disable --now " + Stem + ".timer", "--user daemon-reload"}));
  EXPECT_EQ(Registered().NextRunTime(), 0);
  try {
    Registered().Run();
    FAIL() << "a disabled task ran";
  } catch (const ETaskSchedulerError& e) {
    EXPECT_EQ(e.Code, 0x80041326u);
  }
  std::remove(SystemctlLog.c_str());
  // Refresh rereads the task list, so the re-enable works from what the disable saved.
  ASSERT_EQ(Scheduler->Refresh(), 0u);
  Registered().SetEnabled(true);
  EXPECT_TRUE(fs::exists(timer));
  EXPECT_EQ(Lines(SystemctlLog), (std::vector<std::string>{"--user daemon-reload", "--user enable --now " + Stem + ".timer"}));
  ASSERT_EQ(Scheduler->Refresh(), 0u);
  EXPECT_TRUE(Registered().Enabled());
}

TEST_F(SystemdBackend, WithoutAManagerTasksAreStoredAndRunOnDemand) {
  // This systemctl records its calls but ends with status 1. Units are still written, and Run
  // still starts the program through the runner.
  WriteRecordingTool(Dir / "systemctl", SystemctlLog, 1);
  auto task = NewTask();
  ASSERT_EQ(Folder().RegisterTask(TaskName, *task, "", ""), 0) << Folder().ErrorMessage();
  EXPECT_TRUE(fs::exists(UnitDir() + "/" + Stem + ".timer"));
  EXPECT_FALSE(Scheduler->IsRunning());
  EXPECT_NE(Scheduler->StatusText().find("No user service manager is reachable"), std::string::npos);
  Registered().Run();
  ASSERT_TRUE(WaitFor([&] { return Idle() && Registered().LastResult() != TaskResultRunning; }));
  EXPECT_EQ(ReadStandInCalls(Record).size(), 1u);
  EXPECT_EQ(Registered().LastResult(), 0);
}

TEST_F(SystemdBackend, ManagerRefusalIsReported) {
  // This systemctl fails only when its arguments contain "enable", so daemon-reload succeeds and
  // the manager still counts as running.
  WriteFileBytes(Dir / "systemctl", "#!/bin/sh\ncase \"$*\" in *enable*) exit 1;; esac\nexit 0\n");
  auto task = NewTask();
  ASSERT_EQ(Folder().RegisterTask(TaskName, *task, "", ""), 0);
  EXPECT_TRUE(Scheduler->IsRunning());
  EXPECT_EQ(Scheduler->StatusText(),
            "The user service manager refused \"systemctl --user enable --now " + Stem + ".timer\"");
}

TEST_F(SystemdBackend, DamagedDocumentIsSkippedAndReported) {
  auto task = NewTask();
  ASSERT_EQ(Folder().RegisterTask(TaskName, *task, "", ""), 0);
  // A truncated document and an empty file are placed beside the good task.
  WriteFileBytes(StoreDir() + "/Broken.xml", "<Task><Triggers><CalendarTrigger>");
  WriteFileBytes(StoreDir() + "/Empty.xml", "");
  ASSERT_EQ(Scheduler->Refresh(), 0u);
  ASSERT_EQ(Folder().TaskCount(), 1);
  EXPECT_EQ(Folder().Tasks(0).TaskName(), TaskName);
  // Both bad files are reported, Broken.xml first and with the word malformed, while the valid
  // task still loads.
  ASSERT_EQ(Folder().Skipped().size(), 2u);
  EXPECT_NE(Folder().Skipped()[0].find("Broken.xml"), std::string::npos);
  EXPECT_NE(Folder().Skipped()[0].find("malformed"), std::string::npos);
}

TEST_F(SystemdBackend, OtherAccountsAreRefused) {
  struct Case {
    std::string User;
    uint32_t Code;
  } cases[] = {{"nobody", TaskErrAccessDenied}, {"HOST\\nobody", TaskErrAccessDenied},
               {"no-such-user-xq7", TaskErrAccountUnknown}};
  // Each case registers with a password for another account. The message must name that account,
  // and no document may be stored.
  for (const Case& c : cases) {
    auto task = NewTask();
    task->SetLogonType(ltPassword);
    EXPECT_EQ(Folder().RegisterTask(TaskName, *task, "secret", c.User), -1) << c.User;
    EXPECT_EQ(Folder().ErrorCode(), c.Code) << c.User;
    EXPECT_NE(Folder().ErrorMessage().find(c.User), std::string::npos) << Folder().ErrorMessage();
    EXPECT_FALSE(fs::exists(StoreDir() + "/" + TaskName + ".xml"));
  }
  auto task = NewTask();
  // No explicit account this time, but the task's own user id names another user, which is refused
  // in the same way.
  task->SetUserId("nobody");  // a token of another user as well
  EXPECT_EQ(Folder().RegisterTask(TaskName, *task, "", ""), -1);
  EXPECT_EQ(Folder().ErrorCode(), TaskErrAccessDenied);
}

TEST_F(SystemdBackend, RunningWhileLoggedOffAsksForLingering) {
  auto task = NewTask();
  task->SetLogonType(ltPassword);
  ASSERT_EQ(Folder().RegisterTask(TaskName, *task, "secret", "HOST\\" + UserName()), 0) << Folder().ErrorMessage();
  EXPECT_EQ(Lines(LoginctlLog), (std::vector<std::string>{"show-user " + UserName() + " --property=Linger",
                                                          "enable-linger " + UserName()}));
  EXPECT_EQ(ReadFileBytes(StoreDir() + "/" + TaskName + ".xml").find("secret"), std::string::npos);
  EXPECT_EQ(Scheduler->StatusText().find("refused"), std::string::npos);

  // A loginctl that fails every call makes enable-linger fail. A second scheduler over its own
  // backend reports this as a refusal in StatusText.
  WriteRecordingTool(Dir / "loginctl", LoginctlLog, 1);
  std::shared_ptr<TSystemdTaskBackend> backend = std::make_shared<TSystemdTaskBackend>();
  std::unique_ptr<TWinTaskScheduler> s;
  ASSERT_EQ(InitTaskScheduler(s, backend), 0u);
  ASSERT_EQ(s->TaskFolder()->RegisterTask(TaskName, *task, "secret", ""), 0);
  EXPECT_NE(s->StatusText().find("refused"), std::string::npos) << s->StatusText();
}

namespace {
// The runner as the timer starts it, on a task whose trigger and last
// check a case sets.
struct TimerCase {
  const char* Name;
  TWinTaskTriggerType Kind;
  int DaysInterval;
  // Given in seconds and divided by 86400 when set, because the date-time values count days.
  double StartAgo, LastCheckAgo, EndAgo;  // seconds before now (EndAgo 0: no end)
  bool RunIfMissed;
  // Whether the runner is expected to start the program, and the MissedRuns count expected
  // afterwards.
  bool Starts;
  int Missed;
};
}  // namespace

TEST_F(SystemdBackend, TimerRunsOnlyWhatTheTriggerSays) {
  // A start at or after the last check is due: one minute old it runs, but two hours old it counts
  // as missed unless RunIfMissed is set. A start before the last check is not run again. With a
  // two-day interval, a start one day and a minute ago falls on an off day. An end time before
  // today's start suppresses the run.
  const TimerCase cases[] = {
      {"daily, due now", ttDaily, 1, 60, 120, 0, false, true, 0},
      {"every 2 days, off day", ttDaily, 2, 86400 + 60, 120, 0, false, false, 0},
      {"every 2 days, due day", ttDaily, 2, 2 * 86400 + 60, 120, 0, false, true, 0},
      {"late start missed", ttDaily, 1, 7200, 3 * 3600, 0, false, false, 1},
      {"late start made up", ttDaily, 1, 7200, 3 * 3600, 0, true, true, 0},
      {"expired before today's start", ttDaily, 1, 86400 + 60, 120, 3600, false, false, 0},
      {"expires after today's start", ttDaily, 1, 86400 + 60, 120, 30, false, true, 0},
      {"already checked", ttDaily, 1, 60, 30, 0, false, false, 0},
  };
  for (const TimerCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The record is removed so each case counts only its own calls.
    std::remove(Record.c_str());
    const TDateTime now = NowDateTime();
    auto task = NewTask();
    task->DeleteTrigger(0);
    TWinTaskTrigger& t = task->NewTrigger(c.Kind);
    t.SetStartTime(now - c.StartAgo / 86400);
    t.SetDaysInterval(c.DaysInterval);
    if (c.EndAgo > 0) t.SetEndTime(now - c.EndAgo / 86400);
    task->Settings().SetRunIfMissed(c.RunIfMissed);
    ASSERT_EQ(Folder().RegisterTask(TaskName, *task, "", ""), 0);
    // The run state is read back, given the case's last check and written again, so the runner
    // sees it as the previous timer check.
    const TTaskStore store(StoreDir());
    TStoredRunState state = store.ReadState("\\", TaskName);
    state.LastCheck = now - c.LastCheckAgo / 86400;
    state.MissedRuns = 0;
    ASSERT_EQ(store.WriteState("\\", TaskName, state), 0);

    // Called in this process as the timer would start the runner. By the time it returns, the
    // record and the run state already show the outcome.
    const TRunnerResult r = RunTask(store, "\\" + TaskName, TRunnerMode::Timer);
    EXPECT_EQ(r.Started, c.Starts) << r.Message;
    EXPECT_EQ(ReadStandInCalls(Record).size(), c.Starts ? 1u : 0u);
    const TStoredRunState after = store.ReadState("\\", TaskName);
    EXPECT_EQ(after.MissedRuns, c.Missed);
    // In every case, started or not, the last check moves to now and no process id is left.
    EXPECT_GE(after.LastCheck, now);
    EXPECT_EQ(after.Pid, 0);
  }
}

TEST(TaskRunner, BadArgumentsAndUnreadableTasks) {
  ScopedTempDir dir;
  // Exit status 2 for no arguments, for a mode flag with too few arguments, for a task not in the
  // store, and for a document that does not parse.
  EXPECT_EQ(RunnerMain({}), 2);
  EXPECT_EQ(RunnerMain({"--timer", dir.Path()}), 2);
  EXPECT_EQ(RunnerMain({dir.Path(), "\\Missing"}), 2);
  WriteFileBytes(dir / "Broken.xml", "<Task>");
  EXPECT_EQ(RunnerMain({dir.Path(), "\\Broken"}), 2);
}

TEST_F(SystemdBackend, FailedRegistrationLeavesNothingBehind) {
  fs::create_directories(Dir / "config/systemd");
  // A plain file where the unit folder must be makes writing the units fail, and the task document
  // must not be left in the store.
  WriteFileBytes(UnitDir(), "a file where the unit folder belongs");
  auto task = NewTask();
  EXPECT_EQ(Folder().RegisterTask(TaskName, *task, "", ""), -1);
  EXPECT_NE(Folder().ErrorMessage().find("systemd/user"), std::string::npos) << Folder().ErrorMessage();
  EXPECT_FALSE(fs::exists(StoreDir() + "/" + TaskName + ".xml"));
  ASSERT_EQ(Scheduler->Refresh(), 0u);
  EXPECT_EQ(Folder().TaskCount(), 0);
}

TEST_F(SystemdBackend, TaskDeletedWhileRunningLeavesNoState) {
  ScopedEnv gate("ARCAVO_STANDIN_GATE", "2");  // the first call waits for a second one
  auto task = NewTask();
  task->Settings().SetMultipleInstances(miParallel);
  ASSERT_EQ(Folder().RegisterTask(TaskName, *task, "", ""), 0);
  Registered().Run();
  ASSERT_TRUE(WaitFor([&] { return ReadStandInCalls(Record).size() == 1; }));
  // The runner's process id, read from the run state, is what tells the test when that runner has
  // exited.
  const int firstRunner = TTaskStore(StoreDir()).ReadState("\\", TaskName).Pid;
  ASSERT_TRUE(Folder().DeleteTask(TaskName));
  // A second run lets the first end; it is a program of its own, not the task.
  TTaskActionData second;
  second.Path = QuotedStandIn();
  // Starting the program directly records the second call, which opens the gate for the first.
  EXPECT_EQ(RunExecAction(second), 0);
  // kill with signal 0 only tests whether the process exists; it fails once the runner is gone.
  ASSERT_TRUE(WaitFor([&] { return kill(firstRunner, 0) != 0; }));
  // The runner, ending after its task was deleted, must not write its run state back.
  EXPECT_TRUE(fs::is_empty(StoreDir()));
}
