// The scheduled-task dialogs on a real (virtual) X display, photographed
// for review: the selection dialog and every page of the wizard.
#include "support/ui/WidgetDriving.h"
#include "support/ui/Screenshot.h"
#include "tasksched/ui/SchedulerFixture.h"
#include "tasksched/ui/SelectSchedTaskDialog.h"
#include "tasksched/ui/TaskScheduleDialog.h"

#include <QComboBox>
#include <QTest>

namespace {
// Waits until the window is exposed and then 100 ms more, so the saved picture shows the painted
// contents.
void Photograph(QWidget* w, const char* Name) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  QTest::qWait(100);
  SaveScreenshot(w, Name);
}
}  // namespace

TEST(RealWindowSchedTasks, SelectionDialogAndWizardPages) {
  TSchedulerFixture f;
  TTaskTriggerData weekly;
  weekly.Type = TriggerTypeToPlatform(ttWeekly);
  weekly.StartBoundary = "2026-01-05T21:00:00";
  weekly.WeeksInterval = 1;
  weekly.DaysOfWeek = 2 | 8 | 32;
  // Two starter tasks give the selection dialog rows, details and triggers to show.
  f.Put("Starter-Nightly", TSchedulerFixture::Task(StarterProgram, "Daily \"Weekly tasks\" /force /logmode:1", weekly));
  f.Put("Starter-Monthly", TSchedulerFixture::Task(StarterProgram, "Monthly /force", TSchedulerFixture::Daily()));

  TModalAnswers Modal;
  int trigger = 0, task = 0;
  // The script runs when the modal dialog opens; it takes the picture and closes the dialog so the
  // call returns.
  Modal.Expect([](QWidget* w) {
    Photograph(w, "tasksched-select-task");
    Click(w, "btClose");
  });
  SelectSchedTask(nullptr, "Start backups", *f.Scheduler, trigger, task, "AvStarter");

  TTaskScheduleDialog wizard;
  wizard.InitTaskScheduler(f.Scheduler.get());
  wizard.ProgramPath = "/opt/arcavo/AvPlaner";
  Modal.Expect([](QWidget* w) {
    Photograph(w, "tasksched-wizard-settings");
    Click(w, "btNext");
    // Each choice in cbPerform switches to its own schedule page, which is photographed in turn.
    Child<QComboBox>(w, "cbPerform")->setCurrentIndex(pkWeekly);
    Photograph(w, "tasksched-wizard-weekly");
    Child<QComboBox>(w, "cbPerform")->setCurrentIndex(pkMonthly);
    Photograph(w, "tasksched-wizard-monthly");
    Child<QComboBox>(w, "cbPerform")->setCurrentIndex(pkWakeUp);
    Photograph(w, "tasksched-wizard-wakeup");
    Click(w, "btNext");
    Photograph(w, "tasksched-wizard-account");
    Click(w, "btCancel");
  });
  // Cancelling on the account page makes Execute return srCancelled.
  EXPECT_EQ(wizard.Execute(-1, aaSchedule, "", "Daily Job", "/jobs"), srCancelled);
}
