// The model over the in-memory backend: enumerations, masks, triggers,
// actions, folder operations and what a registration sends.
#include "tasksched/MemoryTaskBackend.h"
#include "tasksched/WinTaskScheduler.h"

#include "TaskTestUtil.h"

#include <gtest/gtest.h>

TEST(TaskEnums, PlatformValues) {
  struct Case {
    int Value;
    TWinTaskStatus Status;
  } statuses[] = {{0, tsUnknown}, {1, tsDisabled}, {2, tsQueued}, {3, tsReady}, {4, tsRunning}, {9, tsUnknown}};
  // Any value outside the known statuses reads as tsUnknown, as 9 shows.
  for (const Case& c : statuses) EXPECT_EQ(StatusFromPlatform(c.Value), c.Status) << c.Value;
  EXPECT_EQ(StatusToPlatform(tsReady), 3);
  EXPECT_EQ(CompatibilityFromPlatform(3), tcWin7);
  EXPECT_EQ(CompatibilityFromPlatform(6), tcWin10);
  EXPECT_EQ(ActionTypeFromPlatform(5), taCom);
  EXPECT_EQ(ActionTypeFromPlatform(3), taExec);
  EXPECT_EQ(ActionTypeToPlatform(taMessage), 7);
  EXPECT_EQ(TriggerTypeFromPlatform(11), ttSessionStateChange);
  EXPECT_EQ(TriggerTypeFromPlatform(10), ttCustom);
  EXPECT_EQ(TriggerTypeToPlatform(ttLogon), 9);
  EXPECT_EQ(StatusText(tsRunning), "Running");
  // The day-of-week monthly type is shown with the same text as a plain monthly trigger.
  EXPECT_EQ(TriggerTypeText(ttMonthlyDow), "Monthly");
  EXPECT_EQ(WeekOfMonthText(4), "Last");
}

TEST(TaskEnums, PriorityBothWays) {
  struct Case {
    TThreadPriority Priority;
    int Value;
  } writes[] = {{tpIdle, 10},  {tpLowest, 9},  {tpLower, 7},       {tpNormal, 5},
                {tpHigher, 3}, {tpHighest, 1}, {tpTimeCritical, 0}};
  // Each priority is written as its platform value and read back unchanged.
  for (const Case& c : writes) {
    EXPECT_EQ(PriorityToPlatform(c.Priority), c.Value);
    EXPECT_EQ(PriorityFromPlatform(c.Value), c.Priority);
  }
  // Every value from 0 to 10 reads as some priority; values between the written ones fall to a
  // neighbour: 2 is tpHigher, 4 and 6 are tpNormal, and 8 is tpLower.
  const TThreadPriority reads[] = {tpTimeCritical, tpHighest, tpHigher, tpHigher, tpNormal, tpNormal,
                                   tpNormal,       tpLower,   tpLower,  tpLowest, tpIdle};
  for (int v = 0; v <= 10; ++v) EXPECT_EQ(PriorityFromPlatform(v), reads[v]) << v;
}

TEST(TaskTriggers, MasksWrittenOnlyInRange) {
  TWinTask task;
  TWinTaskTrigger& weekly = task.NewTrigger(ttWeekly);
  weekly.SetDaysOfWeek(2);
  // 0 and 128 lie outside the seven-day mask, so they are ignored and the earlier 2 stays.
  for (int bad : {0, 128}) weekly.SetDaysOfWeek(bad);
  EXPECT_EQ(weekly.DaysOfWeek(), 2);
  weekly.SetDaysInterval(3);  // not a daily trigger
  EXPECT_EQ(weekly.DaysInterval(), 0);
  // The definition is not written either.
  EXPECT_EQ(task.Definition().Triggers[0].DaysInterval, 0);

  TWinTaskTrigger& monthly = task.NewTrigger(ttMonthly);
  monthly.SetMonthsOfYear(4095);
  // 4096 is beyond the twelve month bits, so 4095 stays.
  monthly.SetMonthsOfYear(4096);
  EXPECT_EQ(monthly.MonthsOfYear(), 4095);
  monthly.SetDaysOfMonth(1u | (1u << 14));
  // The last-day flag is bit 0x80000000 of DaysOfMonth.
  monthly.SetRunOnLastDayOfMonth(true);
  EXPECT_EQ(monthly.DaysOfMonth(), 1u | (1u << 14) | 0x80000000u);
  monthly.SetDaysOfMonth(0);
  // Writing zero days does not clear the last-day flag.
  EXPECT_TRUE(monthly.RunOnLastDayOfMonth());

  TWinTaskTrigger& dow = task.NewTrigger(ttMonthlyDow);
  dow.SetWeeksOfMonth(2 | 16);  // second and last week
  // The getter merges the last-week flag back in as bit 16, but the definition keeps only 2, with
  // the last week held in RunOnLastWeekOfMonth.
  EXPECT_EQ(dow.WeeksOfMonth(), 18);
  EXPECT_TRUE(dow.RunOnLastWeekOfMonth());
  EXPECT_EQ(task.Definition().Triggers[2].WeeksOfMonth, 2);
  // 32 is beyond the last-week bit, so it is rejected.
  dow.SetWeeksOfMonth(32);
  EXPECT_EQ(dow.WeeksOfMonth(), 18);

  TWinTaskTrigger& logon = task.NewTrigger(ttLogon);
  logon.SetRandomDelay(60);  // logon triggers have no random delay
  logon.SetDelay(90);
  EXPECT_EQ(logon.RandomDelay(), 0);
  EXPECT_EQ(logon.Delay(), 90);
  // 90 seconds are written as the ISO duration PT1M30S.
  EXPECT_EQ(task.Definition().Triggers[3].Delay, "PT1M30S");
}

TEST(TaskTriggers, NewAndDelete) {
  TWinTask task;
  task.SetUserId("HOST\\anna");
  const TDateTime before = NowDateTime();
  TWinTaskTrigger& logon = task.NewTrigger(ttLogon);
  // A new logon trigger takes the task's user id.
  EXPECT_EQ(logon.LogonUserId(), "HOST\\anna");
  // The start defaults to about now; the tolerance is one second in day units.
  EXPECT_GE(logon.StartTime(), before - 1.0 / 86400);
  task.NewTrigger(ttDaily).SetDaysInterval(2);
  task.NewTrigger(ttWeekly);

  EXPECT_TRUE(task.DeleteTrigger(0));  // removes platform trigger number 1
  ASSERT_EQ(task.TriggerCount(), 2);
  EXPECT_EQ(task.Triggers(0).TriggerType(), ttDaily);
  EXPECT_EQ(task.Triggers(0).DaysInterval(), 2);
  EXPECT_EQ(task.Triggers(1).TriggerType(), ttWeekly);
  // Out-of-range indices return true but delete nothing, so two triggers remain.
  for (int outside : {-1, 2, 10}) EXPECT_TRUE(task.DeleteTrigger(outside)) << outside;
  EXPECT_EQ(task.Definition().Triggers.size(), 2u);
  EXPECT_TRUE(task.DeleteTrigger(1));
  EXPECT_EQ(task.Triggers(0).TriggerType(), ttDaily);
}

TEST(TaskTriggers, StartWithZoneOnlyWhenReadWithOne) {
  ScopedTimeZone tz("UTC");
  TTaskDefinition def;
  def.Triggers.push_back(MakeTrigger(ttDaily, 0));
  // A boundary written with a trailing Z is read as using a time zone.
  def.Triggers[0].StartBoundary = "2026-12-13T08:30:00Z";
  def.Triggers.push_back(MakeTrigger(ttDaily, EncodeDateTime(2026, 12, 13, 8, 30)));
  TWinTask task(def);
  EXPECT_TRUE(task.Triggers(0).UseTimeZone());
  EXPECT_FALSE(task.Triggers(1).UseTimeZone());
  task.Triggers(0).SetStartTime(EncodeDateTime(2026, 12, 14, 9, 0));
  task.Triggers(1).SetStartTime(EncodeDateTime(2026, 12, 14, 9, 0));
  // Writing a start keeps each trigger's form: the Z stays only on the trigger that was read with
  // one.
  EXPECT_EQ(task.Definition().Triggers[0].StartBoundary, "2026-12-14T09:00:00Z");
  EXPECT_EQ(task.Definition().Triggers[1].StartBoundary, "2026-12-14T09:00:00");
}

TEST(TaskActions, ExecPathAndIndexOfApp) {
  struct Case {
    const char* Stored;
    const char* Read;
  } paths[] = {{"\"/opt/Ar cavo/AvStarter\"", "/opt/Ar cavo/AvStarter"},
               {"/usr/bin/AvPlaner", "/usr/bin/AvPlaner"},
               {"\"/opt/a\"b/AvStarter\"", "/opt/a\"b/AvStarter"},
               {"\"", "\""}};
  for (const Case& c : paths) EXPECT_EQ(UnquoteExecPath(c.Stored), c.Read) << c.Stored;

  TWinTask task;
  task.NewAction(taMessage);
  task.NewAction(taExec).SetExecPath("/usr/bin/AvPlaner");
  task.NewAction(taExec).SetExecPath("\"/opt/Ar cavo/AVSTARTER\"");
  // After these calls the last action created is the selected one.
  EXPECT_EQ(task.SelectedAction(), 2);
  // The file name is matched without case and after unquoting, and the match becomes the
  // selection; with no match the selection becomes -1.
  EXPECT_EQ(task.IndexOfApp("avstarter"), 2);
  EXPECT_EQ(task.SelectedAction(), 2);
  EXPECT_EQ(task.IndexOfApp("AvRestore"), -1);
  EXPECT_EQ(task.SelectedAction(), -1);
  // Returns the first exec action at or after the index: from 0 it skips the message action, and 3
  // is past the end.
  EXPECT_EQ(task.IndexOfNextExecAction(0), 1);
  EXPECT_EQ(task.IndexOfNextExecAction(2), 2);
  EXPECT_EQ(task.IndexOfNextExecAction(3), -1);
  task.Actions(0).SetExecPath("/bin/x");  // not an exec action
  // Reading the path back gives an empty string.
  EXPECT_EQ(task.Actions(0).ExecPath(), "");
}

TEST(TaskSettings, UnitsOfTheProperties) {
  TWinTask task;
  TWinTaskSettings& s = task.Settings();
  // -1 means unset and is written as an empty string, as the call below shows.
  EXPECT_EQ(s.DeleteExpiredTaskAfter(), -1);
  s.SetDeleteExpiredTaskAfter(0);
  EXPECT_EQ(task.Definition().Settings.DeleteExpiredTaskAfter, "PT0S");
  EXPECT_EQ(s.DeleteExpiredTaskAfter(), 0);
  // Hours: 48 becomes P2D.
  s.SetDeleteExpiredTaskAfter(48);
  EXPECT_EQ(task.Definition().Settings.DeleteExpiredTaskAfter, "P2D");
  s.SetDeleteExpiredTaskAfter(-1);
  EXPECT_EQ(task.Definition().Settings.DeleteExpiredTaskAfter, "");
  EXPECT_EQ(s.ExecutionTimeLimit(), 72);
  s.SetExecutionTimeLimit(0);  // no limit, which is not the same as none given
  EXPECT_EQ(task.Definition().Settings.ExecutionTimeLimit, "PT0S");
  // Minutes: 90 becomes PT1H30M.
  s.SetRestartInterval(90);
  EXPECT_EQ(task.Definition().Settings.RestartInterval, "PT1H30M");
  s.SetPriority(tpLowest);
  // The priority is stored as its platform value.
  EXPECT_EQ(task.Definition().Settings.Priority, 9);
  // Seconds: 120 becomes PT2M.
  s.IdleSettings().SetWaitTimeout(120);
  EXPECT_EQ(task.Definition().Settings.IdleSettings.WaitTimeout, "PT2M");
}

namespace {
// The backend is shared, so a test can seed it, make it fail and inspect it while driving the
// scheduler.
struct MemoryScheduler {
  std::shared_ptr<TMemoryTaskBackend> Backend = std::make_shared<TMemoryTaskBackend>();
  std::unique_ptr<TWinTaskScheduler> Scheduler;
  // InitTaskScheduler returns 0 when it connects.
  MemoryScheduler() { EXPECT_EQ(InitTaskScheduler(Scheduler, Backend), 0u); }
  // TaskFolder is null after a failed init (see InitFailureAndDamagedTasksReported), so this is
  // only used once init has succeeded.
  TWinTaskFolder& Folder() { return *Scheduler->TaskFolder(); }
};
}  // namespace

TEST(TaskFolder, RegisterSendsTheCredentialsOfTheLogonType) {
  struct Case {
    TLogonType Logon;
    const char* User;
    const char* Password;
  } cases[] = {{ltToken, "", ""}, {ltService, "HOST\\anna", ""}, {ltPassword, "HOST\\anna", "secret"}};
  for (const Case& c : cases) {
    MemoryScheduler m;
    auto task = m.Scheduler->NewTask();
    // A new task defaults to tcWin10 compatibility.
    EXPECT_EQ(task->Settings().Compatibility(), tcWin10);
    task->SetLogonType(c.Logon);
    // The password comes before the user; the result is the task's index in the folder.
    ASSERT_EQ(m.Folder().RegisterTask("Starter-Daily", *task, "secret", "HOST\\anna"), 0);
    // The task is stored under its name with a leading backslash.
    const auto* stored = m.Backend->Find("\\Starter-Daily");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->User, c.User) << c.Logon;
    EXPECT_EQ(stored->Password, c.Password) << c.Logon;
  }
}

TEST(TaskFolder, ListsFindsAndReportsErrors) {
  MemoryScheduler m;
  auto task = m.Scheduler->NewTask();
  task->NewAction(taExec).SetExecPath("/usr/bin/AvPlaner");
  ASSERT_EQ(m.Folder().RegisterTask("Schedule-B", *task, "", ""), 0);
  // Indices follow registration order, not name order.
  ASSERT_EQ(m.Folder().RegisterTask("Schedule-A", *task, "", ""), 1);
  // Lookup by name ignores case.
  EXPECT_EQ(m.Folder().IndexOfTask("schedule-a"), 1);
  EXPECT_EQ(m.Folder().Tasks(1).TaskIndex(), 1);
  EXPECT_EQ(m.Folder().Tasks(1).Path(), "\\Schedule-A");
  EXPECT_EQ(m.Folder().Tasks(1).IndexOfApp("AvPlaner"), 0);

  // Same name in other case: the task is replaced, not doubled.
  EXPECT_EQ(m.Folder().RegisterTask("SCHEDULE-A", *task, "", ""), 1);
  EXPECT_EQ(m.Folder().TaskCount(), 2);

  // FailNext makes the next call of the named operation fail; RegisterTask then returns -1 and the
  // folder keeps the code and message.
  m.Backend->FailNext("RegisterTask", 0x80070534, "No mapping between account names");
  EXPECT_EQ(m.Folder().RegisterTask("Schedule-C", *task, "pw", "HOST\\nobody"), -1);
  EXPECT_EQ(m.Folder().ErrorCode(), 0x80070534u);
  EXPECT_EQ(m.Folder().ErrorMessage(), "No mapping between account names");
  EXPECT_TRUE(m.Folder().DeleteTask("Schedule-B"));
  EXPECT_EQ(m.Folder().ErrorCode(), 0u);  // cleared by the next operation
  EXPECT_EQ(m.Folder().TaskCount(), 1);
  EXPECT_FALSE(m.Folder().DeleteTask("Schedule-B"));
  // Deleting a task that does not exist returns false and sets an error code.
  EXPECT_EQ(m.Folder().ErrorCode(), 0x80070002u);

  TTaskDefinition hidden;
  hidden.Settings.Hidden = true;
  // Put bypasses the folder, so Refresh is needed before the folder sees the task; hidden tasks
  // are not listed.
  m.Backend->Put("Hidden", hidden);
  ASSERT_EQ(m.Folder().Refresh(), 0u);
  EXPECT_EQ(m.Folder().IndexOfTask("Hidden"), -1);
  EXPECT_EQ(m.Folder().TaskCount(), 1);

  // CreateFolder returns 0 on success; the folder name is matched without case when deleting.
  ASSERT_EQ(m.Folder().CreateFolder("Sub"), 0);
  EXPECT_EQ(m.Folder().Folders(0).Path(), "\\Sub");
  EXPECT_EQ(m.Folder().Folders(0).Name(), "Sub");
  EXPECT_TRUE(m.Folder().DeleteFolder("sub"));
  EXPECT_EQ(m.Folder().FolderCount(), 0);
}

TEST(TaskFolder, LiveStateAndOperationsRaise) {
  MemoryScheduler m;
  // TDateTime counts in days, so the one-time trigger starts a day from now.
  TTaskDefinition def = MakeTask("/usr/bin/AvStarter", "/g:Daily", MakeTrigger(ttTime, NowDateTime() + 1));
  m.Backend->Put("Starter-Daily", def);
  ASSERT_EQ(m.Scheduler->Refresh(), 0u);
  TWinRegisteredTask& t = m.Folder().Tasks(0);
  EXPECT_EQ(t.Status(), tsReady);
  // The tolerance is 1e-6 of a day, below a tenth of a second.
  EXPECT_NEAR(t.NextRunTime(), IsoToDateTime(def.Triggers[0].StartBoundary), 1e-6);
  EXPECT_EQ(t.LastRunTimeAsString(), "");
  // RunTime sets the time the backend records as the last run.
  m.Backend->RunTime = EncodeDateTime(2026, 12, 13, 7, 0);
  t.Run();
  EXPECT_EQ(t.Status(), tsRunning);  // seen without a refresh
  EXPECT_EQ(t.StatusAsString(), "Running");
  EXPECT_NE(t.LastRunTimeAsString(), "");
  t.Stop();
  // A second Stop, with the task already stopped, throws.
  EXPECT_THROW(t.Stop(), ETaskSchedulerError);
  t.SetEnabled(false);
  EXPECT_EQ(t.Status(), tsDisabled);
  EXPECT_FALSE(t.Enabled());
  m.Backend->FailNext("Run", 0x80041326, "disabled");
  try {
    t.Run();
    FAIL() << "no error";
  } catch (const ETaskSchedulerError& e) {
    // The error code given to FailNext reaches the exception unchanged.
    EXPECT_EQ(e.Code, 0x80041326u);
  }
}

TEST(TaskScheduler, InitFailureAndDamagedTasksReported) {
  auto backend = std::make_shared<TMemoryTaskBackend>();
  // The connect failure code is returned, and s is still created so that Init can retry.
  backend->FailNext("Connect", TaskErrServiceNotRunning);
  std::unique_ptr<TWinTaskScheduler> s;
  EXPECT_EQ(InitTaskScheduler(s, backend), TaskErrServiceNotRunning);
  EXPECT_EQ(s->TaskFolder(), nullptr);

  // SkippedLines lists definitions the backend could not read; after a successful Init the folder
  // reports them in Skipped.
  backend->SkippedLines = {"/x/broken.xml: The task XML is malformed"};
  EXPECT_EQ(s->Init(), 0u);
  EXPECT_EQ(s->TaskFolder()->Skipped(), backend->SkippedLines);
  // With the backend not running, IsRunning is false and StatusText returns the backend's text.
  backend->Running = false;
  EXPECT_FALSE(s->IsRunning());
  EXPECT_EQ(s->StatusText(), backend->NotRunningText);
}
