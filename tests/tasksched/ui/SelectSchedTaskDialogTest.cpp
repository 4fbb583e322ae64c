/*
 * Drives the task selection dialog over three tasks, two of which start AvStarter, through
 * TModalAnswers scripts that run when the dialog opens and answer message boxes in the order they
 * were queued. It checks the starter filter, the returned folder and trigger indices, run and stop
 * with confirmation, status polling, the enable switch, deletion down to the last task, sorting by
 * run time and the F1 help anchors. Backend calls and state are read from the fixture to confirm
 * what the dialog did.
 */
#include "tasksched/ui/SelectSchedTaskDialog.h"

#include "common/ProcessValues.h"
#include "common/ui/ShowHelp.h"
#include "support/ScopedValue.h"
#include "support/ui/WidgetDriving.h"
#include "tasksched/ui/SchedulerFixture.h"
#include "tasksched/ui/TaskScheduleDialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>

namespace {
QString Cell(QWidget* w, int Row, int Column) {
  return Child<QTreeWidget>(w, "lvTasks")->topLevelItem(Row)->text(Column);
}

// A detail field's whole text: the hint holds it when the field shows it shortened.
QString FieldText(QWidget* w, const char* Name) {
  auto* l = Child<QLabel>(w, Name);
  return l->toolTip().isEmpty() ? l->text() : l->toolTip();
}

// Other program sits between the two starter tasks in the folder, so the second row has folder
// index 2. The weekly task's path is quoted and still counts as the starter, and it has two
// triggers.
struct TSelectFixture : TSchedulerFixture {
  TSelectFixture() {
    TTaskTriggerData logon;
    logon.Type = TriggerTypeToPlatform(ttLogon);
    logon.UserId = "tester";
    Put("Starter-Nightly", Task(StarterProgram, "Daily /force", logon));
    Put("Other program", Task("/usr/bin/other", "", Daily()));
    TTaskDefinition two = Task("\"/opt/arcavo/AvStarter\"", "Weekly /force", Daily());
    two.Triggers.push_back(Daily("2026-01-06T20:00:00"));
    Put("Starter-Weekly", two);
  }
  // The script is queued before the dialog opens; only tasks whose program matches "AvStarter" are
  // listed.
  int Open(TModalAnswers& Modal, int& Trigger, int& Task, std::function<void(QWidget*)> Script) {
    Modal.Expect(std::move(Script));
    return SelectSchedTask(nullptr, "Start backups", *Scheduler, Trigger, Task, "AvStarter");
  }
};
}  // namespace

TEST(SelectSchedTaskDialog, NoTaskOfTheProgramReturns7WithoutAWindow) {
  TSchedulerFixture f;
  f.Put("Other program", TSchedulerFixture::Task("/usr/bin/other", "", TSchedulerFixture::Daily()));
  TModalAnswers Modal;
  int trigger = 5, task = 5;
  // With no matching task the call returns 7 at once, and no answer is ever consumed, so no window
  // was shown.
  EXPECT_EQ(SelectSchedTask(nullptr, "x", *f.Scheduler, trigger, task, "AvStarter"), 7);
  EXPECT_EQ(Modal.Answered(), 0);
}

// Only the program's tasks are listed, with their state and schedule; the
// chosen task and trigger line come back.
TEST(SelectSchedTaskDialog, ListsTheProgramsTasksAndReturnsTheChosenTrigger) {
  TSelectFixture f;
  TModalAnswers Modal;
  // Negative start values show that both results are really written.
  int trigger = -7, task = -7;
  const int r = f.Open(Modal, trigger, task, [](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), "Select Scheduled Task (Start backups)");
    auto* list = Child<QTreeWidget>(w, "lvTasks");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(Cell(w, 0, 0), "Starter-Nightly");
    EXPECT_EQ(Cell(w, 0, 1), "Ready");
    EXPECT_EQ(Cell(w, 0, 2), "Not yet run");
    EXPECT_EQ(Cell(w, 0, 3), "on logon");
    EXPECT_EQ(Child<QGroupBox>(w, "gbProperties")->title(), "Properties of task: Starter-Nightly");
    EXPECT_EQ(FieldText(w, "lbParameters"), "Daily /force");
    EXPECT_EQ(Child<QListWidget>(w, "lbTriggers")->item(0)->text(), "1: At logon of tester");
    list->setCurrentItem(list->topLevelItem(1));
    EXPECT_EQ(FieldText(w, "lbApplication"), StarterProgram);
    auto* triggers = Child<QListWidget>(w, "lbTriggers");
    ASSERT_EQ(triggers->count(), 2);
    // Trigger rows are zero-based, so the second trigger returns 1.
    triggers->setCurrentRow(1);
    Click(w, "btEdit");
  });
  EXPECT_EQ(r, QDialog::Accepted);
  EXPECT_EQ(task, 2);  // the folder index, not the row
  EXPECT_EQ(trigger, 1);
}

// Run asks first; the running task then reads "Running" and offers Stop,
// also when the change comes from outside and the timer sees it.
TEST(SelectSchedTaskDialog, RunAndStopAfterConfirmationAndStatusPolling) {
  TSelectFixture f;
  TModalAnswers Modal;
  int trigger = 0, task = 0;
  const int r = f.Open(Modal, trigger, task, [&](QWidget* w) {
    auto* run = Child<QPushButton>(w, "btRun");
    EXPECT_EQ(run->text(), "Run task");
    // The queued No answers the confirmation, so the first click must not reach the backend.
    Modal.No();
    Click(w, "btRun");
    EXPECT_EQ(std::count(f.Backend->Calls.begin(), f.Backend->Calls.end(), "Run \\Starter-Nightly"), 0);
    QStringList texts;
    Modal.Yes(&texts);
    Click(w, "btRun");
    EXPECT_TRUE(texts.join("\n").contains("Run selected task?")) << texts.join("\n").toStdString();
    EXPECT_EQ(std::count(f.Backend->Calls.begin(), f.Backend->Calls.end(), "Run \\Starter-Nightly"), 1);
    EXPECT_EQ(Cell(w, 0, 1), "Running");
    EXPECT_NE(Cell(w, 0, 2), "Not yet run");
    EXPECT_EQ(run->text(), "Stop task");
    // The enable switch cannot be used while the task runs.
    EXPECT_FALSE(Child<QCheckBox>(w, "cbEnabled")->isEnabled());

    // Another task starts behind the dialog's back.
    f.Backend->Find("\\Starter-Weekly")->State.State = StatusToPlatform(tsRunning);
    EXPECT_EQ(Cell(w, 1, 1), "Ready");
    static_cast<TSelectSchedTaskDialog*>(w)->CheckStatus();
    EXPECT_EQ(Cell(w, 1, 1), "Running");
    EXPECT_EQ(Cell(w, 0, 0), "Starter-Nightly");  // the selection stays

    // Stopping asks as well; the Yes confirms it.
    Modal.Yes();
    Click(w, "btRun");
    EXPECT_EQ(f.Backend->Calls.back(), "Stop \\Starter-Nightly");
    EXPECT_EQ(Cell(w, 0, 1), "Ready");
    Click(w, "btClose");
  });
  // Closing returns Rejected, not the edit result.
  EXPECT_EQ(r, QDialog::Rejected);
}

// The switch disables a ready task; a disabled one cannot be run.
TEST(SelectSchedTaskDialog, EnabledSwitch) {
  TSelectFixture f;
  TModalAnswers Modal;
  int trigger = 0, task = 0;
  f.Open(Modal, trigger, task, [&](QWidget* w) {
    auto* enabled = Child<QCheckBox>(w, "cbEnabled");
    EXPECT_EQ(enabled->text(), "Yes");
    Click(w, "cbEnabled");
    // Unchecking sends SetEnabled off to the backend, and the row and label follow it.
    EXPECT_EQ(f.Backend->Calls.back(), "SetEnabled \\Starter-Nightly off");
    EXPECT_EQ(Cell(w, 0, 1), "Disabled");
    EXPECT_EQ(enabled->text(), "No");
    EXPECT_FALSE(Child<QPushButton>(w, "btRun")->isEnabled());
    Click(w, "btClose");
  });
}

// Deleting asks first and refreshes; deleting the last task closes with 6;
// a refused delete shows the scheduler's text and keeps the list.
TEST(SelectSchedTaskDialog, DeleteTasksUntilNoneIsLeft) {
  TSelectFixture f;
  TModalAnswers Modal;
  int trigger = 0, task = 0;
  const int r = f.Open(Modal, trigger, task, [&](QWidget* w) {
    // The next DeleteTask fails with this text. Yes confirms the delete and Ok acknowledges the
    // error box, whose text is captured.
    f.Backend->FailNext("DeleteTask", TaskErrAccessDenied, "Access is denied.");
    Modal.Yes();
    QStringList error;
    Modal.Ok(&error);
    Click(w, "btDelete");
    EXPECT_TRUE(error.join("\n").contains("Access is denied.")) << error.join("\n").toStdString();
    EXPECT_EQ(Child<QTreeWidget>(w, "lvTasks")->topLevelItemCount(), 2);

    Modal.Yes();
    Click(w, "btDelete");
    EXPECT_EQ(f.Backend->Find("\\Starter-Nightly"), nullptr);
    // After a delete the list is reloaded and the remaining task becomes the selection.
    ASSERT_EQ(Child<QTreeWidget>(w, "lvTasks")->topLevelItemCount(), 1);
    EXPECT_EQ(Child<QGroupBox>(w, "gbProperties")->title(), "Properties of task: Starter-Weekly");
    Modal.Yes();
    Click(w, "btDelete");
  });
  // Deleting the last listed task closes the dialog with 6; the task of the other program is left
  // in place.
  EXPECT_EQ(r, 6);
  EXPECT_EQ(f.Backend->Find("\\Starter-Weekly"), nullptr);
  EXPECT_NE(f.Backend->Find("\\Other program"), nullptr);
}

// Names sort as text, run times as date-times (not as the shown text).
TEST(SelectSchedTaskDialog, SortsByNameAndByRunTime) {
  TSelectFixture f;
  // Nightly ran later than Weekly, and Weekly ended with a nonzero result.
  f.Backend->Find("\\Starter-Nightly")->State.LastRunTime = EncodeDateTime(2026, 2, 1, 8, 0, 0);
  f.Backend->Find("\\Starter-Weekly")->State.LastRunTime = EncodeDateTime(2025, 12, 31, 9, 0, 0);
  f.Backend->Find("\\Starter-Weekly")->State.LastTaskResult = 1;
  TModalAnswers Modal;
  int trigger = 0, task = 0;
  f.Open(Modal, trigger, task, [](QWidget* w) {
    auto* list = Child<QTreeWidget>(w, "lvTasks");
    EXPECT_EQ(Cell(w, 0, 0), "Starter-Nightly");
    list->sortByColumn(0, Qt::DescendingOrder);
    EXPECT_EQ(Cell(w, 0, 0), "Starter-Weekly");
    list->sortByColumn(2, Qt::AscendingOrder);
    EXPECT_EQ(Cell(w, 0, 0), "Starter-Weekly");
    // Only the task with a nonzero last result has a hint on its status column.
    EXPECT_FALSE(list->topLevelItem(0)->toolTip(1).isEmpty());
    list->sortByColumn(2, Qt::DescendingOrder);
    EXPECT_EQ(Cell(w, 0, 0), "Starter-Nightly");
    EXPECT_TRUE(list->topLevelItem(0)->toolTip(1).isEmpty());
    Click(w, "btClose");
  });
}

// F1 opens the scheduling help at the part the window is about.
TEST(SelectSchedTaskDialog, F1OpensTheHelpAtItsAnchor) {
  ScopedValue<std::string> keepDir(ProgramDir, std::string(AV_TEST_BIN_DIR) + "/");
  std::vector<QString> opened;
  // The opener records file name and anchor instead of opening the help.
  SetHelpUrlOpener([&](const QUrl& Url) {
    opened.push_back(Url.fileName() + "#" + Url.fragment());
    return true;
  });
  TSelectFixture f;
  TModalAnswers Modal;
  int trigger = 0, task = 0;
  f.Open(Modal, trigger, task, [](QWidget* w) {
    // Key events reach the dialog only once it is the active window.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QTest::keyClick(Child<QTreeWidget>(w, "lvTasks"), Qt::Key_F1);
    Click(w, "btClose");
  });
  TTaskScheduleDialog wizard;
  wizard.InitTaskScheduler(f.Scheduler.get());
  wizard.ProgramPath = StarterProgram;
  Modal.Expect([](QWidget* w) {
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QTest::keyClick(Child<QComboBox>(w, "cbPerform"), Qt::Key_F1);
    Click(w, "btNext");
    // F1 on the account page opens the help at #account.
    QTest::keyClick(Child<QPushButton>(w, "btNext"), Qt::Key_F1);
    Click(w, "btCancel");
  });
  wizard.Execute(-1, aaStarter, "Daily /force", "F1", "/jobs");
  // The opener captures the local vector by reference, so it is cleared before the vector goes out
  // of scope.
  SetHelpUrlOpener({});
  EXPECT_EQ(opened, std::vector<QString>({"av-sched.html#tasks", "av-sched.html#schedule", "av-sched.html#account"}));
}
