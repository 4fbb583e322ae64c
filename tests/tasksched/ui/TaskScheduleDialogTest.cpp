/*
 * Tests drive the task-schedule wizard against an in-memory scheduler backend and then read back
 * what the backend registered. Each test queues scripted answers for the modal windows it expects
 * and calls Execute. Execute takes a task index (-1 for a new task, otherwise the folder index
 * plus one), an action kind, options, a name and a base folder. It returns srRegistered,
 * srCancelled or srLogonError. Scripts must be queued before the call that opens their window, in
 * the order the windows appear.
 */
#include "tasksched/ui/TaskScheduleDialog.h"

#include "common/ui/RangeEdit.h"
#include "platform/SystemInfo.h"
#include "support/TestEnv.h"
#include "support/ui/WidgetDriving.h"
#include "tasksched/ScheduleUnits.h"
#include "tasksched/ui/CheckComboBox.h"
#include "tasksched/ui/SchedulerFixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
// Holds the modal answer queue and one dialog per test. The dialog is bound to the fixture's
// scheduler and starter program before any Execute call.
struct TWizardFixture : TSchedulerFixture {
  TModalAnswers Modal;
  TTaskScheduleDialog Dialog;
  TWizardFixture() {
    // Without this binding the dialog reports that scheduled tasks are unavailable and returns
    // srCancelled, as the unbound dialog in UnavailableOrExistingTask shows.
    Dialog.InitTaskScheduler(Scheduler.get());
    Dialog.ProgramPath = StarterProgram;
  }
  // Queues the script for the wizard window and runs Execute with "/jobs" as the base folder,
  // returning Execute's result code.
  int Open(int Index, TAvAction Action, const std::string& Options, const std::string& Name,
           std::function<void(QWidget*)> Script) {
    Modal.Expect(std::move(Script));
    return Dialog.Execute(Index, Action, Options, Name, "/jobs");
  }
  const TTaskDefinition& Registered(const std::string& Name) {
    // Tasks live in the root folder, so "Starter-Nightly" is looked up as "\Starter-Nightly".
    TMemoryTaskBackend::TTask* t = Backend->Find("\\" + Name);
    EXPECT_NE(t, nullptr) << Name;
    // Returned when the task is missing, so callers still get a reference to read. The failed
    // EXPECT_NE has already reported the name.
    static const TTaskDefinition none;
    return t ? t->Definition : none;
  }
  // rfind with position 0 is a prefix test, so every call whose name starts with RegisterTask is
  // counted.
  int Registrations() const {
    return int(std::count_if(Backend->Calls.begin(), Backend->Calls.end(),
                             [](const std::string& c) { return c.rfind("RegisterTask", 0) == 0; }));
  }
};

// The pk constants are used directly as row indexes of the schedule-kind combo box.
void Perform(QWidget* w, int Kind) { Child<QComboBox>(w, "cbPerform")->setCurrentIndex(Kind); }
}  // namespace

// A new starter task: no settings page, a weekly schedule on Mon/Wed/Fri,
// run as the logged-on user, which sends neither user nor password.
TEST(TaskScheduleDialog, NewStarterTaskWeekly) {
  TWizardFixture f;
  const int r = f.Open(-1, aaStarter, "Daily /force /logmode:1", "Nightly", [](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), "Windows Scheduled Task Wizard (Start backups)");
    EXPECT_TRUE(Child<QComboBox>(w, "cbPerform")->isVisible());
    EXPECT_FALSE(Child<QPushButton>(w, "btBack")->isEnabled());
    EXPECT_EQ(Child<QLabel>(w, "lbScheduleCaption")->text(), "New schedule");
    // A fresh weekly schedule starts with Monday checked, and the only checked day refuses to be
    // cleared.
    Perform(w, pkWeekly);
    auto* monday = Child<QCheckBox>(w, "cbWeekDay0");
    EXPECT_TRUE(monday->isChecked());
    Click(w, "cbWeekDay0");  // the last day cannot go
    EXPECT_TRUE(monday->isChecked());
    Click(w, "cbWeekDay2");
    Click(w, "cbWeekDay4");
    Click(w, "btNext");
    EXPECT_EQ(Child<QPushButton>(w, "btNext")->text(), "Done");
    EXPECT_TRUE(Child<QRadioButton>(w, "rbLoggedOn")->isChecked());
    EXPECT_FALSE(Child<QLineEdit>(w, "edUser")->isEnabled());
    Click(w, "btBack");
    EXPECT_EQ(Child<QPushButton>(w, "btNext")->text(), "Next >");
    // The first Next returns to the account page, now labelled "Done", and the second one finishes
    // the wizard.
    Click(w, "btNext");
    Click(w, "btNext");
  });
  EXPECT_EQ(r, srRegistered);
  const TTaskDefinition& d = f.Registered("Starter-Nightly");
  EXPECT_EQ(d.Data, "Starter-Nightly");
  ASSERT_EQ(d.Actions.size(), 1u);
  EXPECT_EQ(d.Actions[0].Path, StarterProgram);
  EXPECT_EQ(d.Actions[0].Arguments, "Daily /force /logmode:1");
  ASSERT_EQ(d.Triggers.size(), 1u);
  EXPECT_EQ(d.Triggers[0].Type, TriggerTypeToPlatform(ttWeekly));
  // The platform mask puts Sunday at bit 0. Boxes cbWeekDay0, 2 and 4 (Mon, Wed, Fri) therefore
  // become bits 1, 3 and 5, which is 2 | 8 | 32 = 42.
  EXPECT_EQ(d.Triggers[0].DaysOfWeek, 2 | 8 | 32);
  EXPECT_EQ(d.Triggers[0].WeeksInterval, 1);
  EXPECT_EQ(d.Triggers[0].EndBoundary, "");
  // A logged-on-user task registers with the token logon type and stores an empty user and
  // password.
  EXPECT_EQ(d.Principal.LogonType, LogonTypeToPlatform(ltToken));
  EXPECT_EQ(f.Backend->Find("\\Starter-Nightly")->User, "");
  EXPECT_EQ(f.Backend->Find("\\Starter-Nightly")->Password, "");
}

// The planner's task: the schedule name quoted before the options the
// settings page builds; editing it again shows the same fields.
TEST(TaskScheduleDialog, PlannerTaskRoundTrip) {
  TWizardFixture f;
  // The task name is the action prefix plus the given name, here "Schedule-Daily Job". The Data
  // field carries the same text.
  int r = f.Open(-1, aaSchedule, "", "Daily Job", [](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), "Windows Scheduled Task Wizard (Alternating schedule)");
    auto* tasks = Child<QLineEdit>(w, "edTasks");
    EXPECT_EQ(tasks->text(), "\"Daily Job\"");
    EXPECT_TRUE(tasks->isReadOnly());
    EXPECT_FALSE(Child<QPushButton>(w, "btAddTask")->isVisible());
    EXPECT_FALSE(Child<QPushButton>(w, "btErrorHandling")->isVisible());
    Child<QComboBox>(w, "cbStatusWindow")->setCurrentIndex(swWaitOnErrors);
    Child<TRangeEdit>(w, "reCloseAfter")->SetValue(12);
    Child<QComboBox>(w, "cbSubsequent")->setCurrentIndex(saShutdown);
    Child<QComboBox>(w, "cbLogMode")->setCurrentIndex(2);
    Child<QLineEdit>(w, "edIniFile")->setText("/x/p.ini");
    EXPECT_EQ(Child<QLineEdit>(w, "edCmdParams")->text(), "/hide /prompt:error /wait:12 /logmode:2 /end:shutdown");
    Click(w, "btNext");
    Perform(w, pkMonthly);
    Click(w, "rbOn");
    Child<TCheckComboBox>(w, "ccWeeks")->SetSelected(2);     // second
    // The weekday box is Monday-based, so mask 2 is Tuesday. It is registered shifted into the
    // Sunday-based platform mask as 4, while the week mask 2 (second week) is kept as is.
    Child<TCheckComboBox>(w, "ccWeekdays")->SetSelected(2);  // Tuesday
    EXPECT_EQ(Child<TCheckComboBox>(w, "ccWeeks")->ShortText(), "2nd");
    Click(w, "btNext");
    Child<QLineEdit>(w, "edDescription")->setText("Planner run");
    Click(w, "btNext");
  });
  ASSERT_EQ(r, srRegistered);
  const TTaskDefinition d = f.Registered("Schedule-Daily Job");
  EXPECT_EQ(d.Data, "Schedule-Daily Job");
  EXPECT_EQ(d.RegistrationInfo.Description, "Planner run");
  EXPECT_EQ(d.Actions[0].Arguments, "\"Daily Job\" /hide /prompt:error /wait:12 /ini:/x/p.ini /logmode:2 /end:shutdown");
  EXPECT_EQ(d.Triggers[0].Type, TriggerTypeToPlatform(ttMonthlyDow));
  EXPECT_EQ(d.Triggers[0].WeeksOfMonth, 2);
  EXPECT_EQ(d.Triggers[0].DaysOfWeek, 4);
  // 4095 is 2^12 - 1, so all twelve months are set.
  EXPECT_EQ(d.Triggers[0].MonthsOfYear, 4095);

  // Execute's index for an existing task is its folder index plus one.
  const int index = f.Folder().IndexOfTask("Schedule-Daily Job");
  r = f.Open(index + 1, aaSchedule, "", "Daily Job", [](QWidget* w) {
    EXPECT_EQ(Child<QLineEdit>(w, "edTasks")->text(), "\"Daily Job\"");
    EXPECT_EQ(Child<QComboBox>(w, "cbStatusWindow")->currentIndex(), int(swWaitOnErrors));
    EXPECT_EQ(Child<TRangeEdit>(w, "reCloseAfter")->Value(), 12);
    EXPECT_EQ(Child<QComboBox>(w, "cbSubsequent")->currentIndex(), int(saShutdown));
    EXPECT_EQ(Child<QLineEdit>(w, "edIniFile")->text(), "/x/p.ini");
    // An edited schedule is captioned by its position, whereas a new one reads "New schedule".
    EXPECT_EQ(Child<QLabel>(w, "lbScheduleCaption")->text(), "1st Schedule");
    EXPECT_EQ(Child<QComboBox>(w, "cbPerform")->currentIndex(), int(pkMonthly));
    EXPECT_TRUE(Child<QRadioButton>(w, "rbOn")->isChecked());
    EXPECT_EQ(Child<TCheckComboBox>(w, "ccWeekdays")->Selected(), 2u);
    EXPECT_EQ(Child<QLineEdit>(w, "edDescription")->text(), "Planner run");
    Click(w, "btCancel");
  });
  EXPECT_EQ(r, srCancelled);
  // Cancelling the edit registers nothing, so only the first registration is counted.
  EXPECT_EQ(f.Registrations(), 1);
}

// A logon trigger without a user cannot be edited here: the message names
// the trigger kind, and nothing is written.
TEST(TaskScheduleDialog, LogonWithoutUserIsNotSupported) {
  TWizardFixture f;
  TTaskTriggerData logon;
  logon.Type = TriggerTypeToPlatform(ttLogon);
  // Put stores the task directly in the backend, bypassing the wizard.
  f.Put("Starter-Logon", TSchedulerFixture::Task(StarterProgram, "Daily /force", logon));
  QStringList texts;
  f.Modal.Ok(&texts);
  // Only a message box is answered here, since the wizard never opens for this trigger kind.
  EXPECT_EQ(f.Dialog.Execute(1, aaStarter, "", "x", "/jobs"), srCancelled);
  EXPECT_TRUE(texts.join("\n").contains("The trigger mode \"At log on\" is not supported")) << texts.join("\n").toStdString();
  EXPECT_EQ(f.Registrations(), 0);
}

// A refused account (1326..1332) or parameter (87) gives 4, so that the
// caller can open the wizard again; other failures give 2.
TEST(TaskScheduleDialog, RegistrationFailures) {
  struct Case {
    uint32_t Code;
    int Result;
  } cases[] = {{TaskErrFromWin32(1326), srLogonError}, {TaskErrFromWin32(87), srLogonError},
               {TaskErrAccessDenied, srCancelled}};
  for (const Case& c : cases) {
    TWizardFixture f;
    // The next RegisterTask call fails with the given code and the message "refused", which the
    // error box must show.
    f.Backend->FailNext("RegisterTask", c.Code, "refused");
    QStringList texts;
    const int r = f.Open(-1, aaStarter, "Daily /force", "Nightly", [&](QWidget* w) {
      Click(w, "btNext");
      Click(w, "rbWithPassword");
      Child<QLineEdit>(w, "edUser")->setText("other");
      Child<QLineEdit>(w, "edPassword")->setText("secret");
      // The OK answer is queued inside the script, before the final Next that registers the task
      // and raises the error box.
      f.Modal.Ok(&texts);
      Click(w, "btNext");
    });
    EXPECT_EQ(r, c.Result) << std::hex << c.Code;
    EXPECT_TRUE(texts.join("\n").contains("Could not create or modify scheduled task!")) << texts.join("\n").toStdString();
    EXPECT_TRUE(texts.join("\n").contains("refused"));
    // Whatever result is returned, a failed registration leaves no task in the backend.
    EXPECT_EQ(f.Backend->Find("\\Starter-Nightly"), nullptr);
  }
}

// Delays are shown in the unit that keeps them exact; an end in the past
// loads with "Expire" off.
TEST(TaskScheduleDialog, RandomDelayShownAndPastEndIgnored) {
  struct Case {
    const char* Delay;
    int Value, Unit;
    const char* Hint;
  } cases[] = {{"PT2H", 2, duHours, "Number of hours"}, {"PT1M30S", 90, duSeconds, "Number of seconds"},
               {"PT5M", 5, duMinutes, "Number of minutes"}};
  for (const Case& c : cases) {
    TWizardFixture f;
    TTaskTriggerData once;
    once.Type = TriggerTypeToPlatform(ttTime);
    once.StartBoundary = "2026-03-01T09:15:00";
    once.EndBoundary = "2026-03-02T09:15:00";
    once.RandomDelay = c.Delay;
    f.Put("Starter-Once", TSchedulerFixture::Task(StarterProgram, "Daily /force", once));
    const int r = f.Open(1, aaStarter, "", "x", [&](QWidget* w) {
      EXPECT_EQ(Child<QComboBox>(w, "cbPerform")->currentIndex(), int(pkOnce));
      EXPECT_TRUE(Child<QCheckBox>(w, "cbRandomDelay")->isChecked());
      auto* value = Child<TRangeEdit>(w, "reRandomDelay");
      EXPECT_EQ(value->Value(), c.Value) << c.Delay;
      EXPECT_EQ(Child<QComboBox>(w, "cbRandomUnit")->currentIndex(), c.Unit) << c.Delay;
      EXPECT_EQ(value->toolTip(), c.Hint);
      // The advanced dialog's script is queued inside the wizard script, before btAdvanced opens
      // that dialog.
      f.Modal.Expect([](QWidget* a) {
        EXPECT_FALSE(Child<QCheckBox>(a, "cbExpire")->isChecked());
        Click(a, "btCancel");
      });
      Click(w, "btAdvanced");
      Click(w, "btNext");
      Click(w, "btNext");
    });
    EXPECT_EQ(r, srRegistered);
    const TTaskTriggerData& t = f.Registered("Starter-Once").Triggers.at(0);
    EXPECT_EQ(t.RandomDelay, c.Delay);
    EXPECT_EQ(t.EndBoundary, "");  // "Expire" off: no end
    // Only the date, hour and minute are compared; the seconds part is not checked.
    EXPECT_EQ(t.StartBoundary.substr(0, 16), "2026-03-01T09:15");
  }
}

TEST(TaskScheduleDialog, UnavailableOrExistingTask) {
  TModalAnswers Modal;
  TTaskScheduleDialog none;
  QStringList texts;
  Modal.Ok(&texts);
  // With no scheduler bound, the dialog only shows the availability message and returns
  // srCancelled.
  EXPECT_EQ(none.Execute(-1, aaStarter, "", "x", "/jobs"), srCancelled);
  EXPECT_TRUE(texts.join("\n").contains("Scheduled tasks are not available on this computer!"));

  TWizardFixture f;
  f.Put("Starter-Nightly", TSchedulerFixture::Task(StarterProgram, "Daily /force", TSchedulerFixture::Daily()));
  texts.clear();
  // Answering No to the "already exists - edit?" question cancels without registering anything.
  f.Modal.No(&texts);
  EXPECT_EQ(f.Dialog.Execute(-1, aaStarter, "Weekly /force", "Nightly", "/jobs"), srCancelled);
  EXPECT_TRUE(texts.join("\n").contains("Task \"Starter-Nightly\" already exists - edit?"));
  EXPECT_EQ(f.Registrations(), 0);
}

// A backup task: the name is asked until it is a valid file name; the task
// file is listed relative to the base folder and written expanded.
TEST(TaskScheduleDialog, BackupTaskAsksForAValidName) {
  TWizardFixture f;
  ScopedTempDir jobs;
  WriteFileBytes(jobs / "My Data.buj", "[Task]\n");
  // Queues one answer for the name prompt: the given text, then OK.
  auto Name = [&f](const char* Text) {
    f.Modal.Expect([Text](QWidget* w) {
      Child<QLineEdit>(w, "edText")->setText(Text);
      Click(w, "btOK");
    });
  };
  QStringList error;
  // The prompt is prefilled with "Backup-" and the task file's base name. An invalid name brings
  // an error box and then the prompt again, which is why the answers are queued as prompt, OK,
  // prompt, wizard.
  f.Modal.Expect([](QWidget* w) {
    EXPECT_EQ(Child<QLineEdit>(w, "edText")->text(), "Backup-My Data");
    Child<QLineEdit>(w, "edText")->setText("Bad:Name");
    Click(w, "btOK");
  });
  f.Modal.Ok(&error);
  Name("Nightly data");
  f.Modal.Expect([](QWidget* w) {
    EXPECT_EQ(Child<QLineEdit>(w, "edTasks")->text(), "\"My Data.buj\"");
    EXPECT_TRUE(Child<QPushButton>(w, "btErrorHandling")->isVisible());
    Click(w, "btNext");
    Click(w, "btNext");
    Click(w, "btNext");
  });
  // The name argument is the full task file path. The base folder makes the wizard list that file
  // relative to it.
  EXPECT_EQ(f.Dialog.Execute(-1, aaBackup, "", jobs / "My Data.buj", jobs.Path()), srRegistered);
  EXPECT_TRUE(error.join("\n").contains("\"Bad:Name\" contains invalid characters (* ? < > : \" / \\ |)!"))
      << error.join("\n").toStdString();
  // The arguments hold the full path, quoted, followed by fixed options.
  EXPECT_EQ(f.Registered("Nightly data").Actions.at(0).Arguments,
            "\"" + jobs / "My Data.buj" + "\" /force /startapp:scheduler /hide /prompt:delay /wait:3");
  // Unlike starter and planner tasks, Data here is just "Backup" rather than the task name.
  EXPECT_EQ(f.Registered("Nightly data").Data, "Backup");
}
