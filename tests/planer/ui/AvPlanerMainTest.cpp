/*
 * Drives the planner's main window through the fixture. It covers the list columns, adding,
 * replacing and removing schedules with their confirmations and refusals, and the start-day box
 * that only weekly schedules use. It also covers saving on close and marking schedules that have a
 * scheduled task. Modal boxes and dialogs are answered by queued TModalAnswers entries, which also
 * collect the texts shown.
 */
#include "PlanerWindowFixture.h"
#include "platform/SpecialFolders.h"
#include "tasksched/MemoryTaskBackend.h"
#include "tasksched/ui/TaskScheduleDialog.h"

using AvPlanerMain = PlanerWindowFixture;

TEST_F(AvPlanerMain, ListShowsTheColumns) {
  TSchedTask weekly = Schedule("Weekly");
  weekly.Steps = 7;
  weekly.FirstDay = 3;
  weekly.Diff = false;
  Open({Schedule("Daily", 4), weekly});
  // Active names are matched without regard to case.
  W->SetActiveTasks({"weekly"});
  ASSERT_EQ(W->lvSchedules->topLevelItemCount(), 2);
  QStringList row;
  for (int c = 0; c < 7; ++c) row << W->lvSchedules->topLevelItem(1)->text(c);
  // The columns are name, task file name, active mark, cycles, steps, start day and mode; FirstDay
  // 3 shows as Wed.
  EXPECT_EQ(row.join("|"), "Weekly|daily.buj|A|2|7|Wed|Incr");
  // An inactive row shows a single space as its mark, and a non-weekly row shows no start day.
  EXPECT_EQ(W->lvSchedules->topLevelItem(0)->text(2), " ");
  EXPECT_EQ(W->lvSchedules->topLevelItem(0)->text(5), "");
  EXPECT_EQ(W->lvSchedules->topLevelItem(0)->text(6), "Diff");
}

TEST_F(AvPlanerMain, AddRefusesThenAppends) {
  Open({Schedule("Daily", 4)});
  W->show();
  // The window must be active so the focus checks below can hold.
  ASSERT_TRUE(QTest::qWaitForWindowActive(W.get()));
  TModalAnswers answers;
  QStringList texts;
  answers.Ok(&texts);
  TypeSchedule("DAILY", 2, 3);
  // A name differing only in case is refused, and focus returns to the name field.
  Click(W->btAdd);
  EXPECT_EQ(texts.join("|"), "Please select a unique name for this schedule!");
  EXPECT_EQ(W->focusWidget(), W->edName);
  ASSERT_EQ(W->Schedules().size(), 1u);

  answers.Ok(&texts);
  TypeSchedule("Weekly", 100, 7);
  // 100 x 7 exceeds 693 steps, so focus goes to the cycles field.
  Click(W->btAdd);
  EXPECT_TRUE(texts.last().contains("maximum of 693")) << texts.last().toStdString();
  EXPECT_EQ(W->focusWidget(), W->edCycles);
  ASSERT_EQ(W->Schedules().size(), 1u);

  W->edCycles->SetValue(99);
  W->cbStartDay->setCurrentIndex(5);
  W->rbDifferential->setChecked(true);
  // Now valid: the schedule is appended as row 2 and selected, with a fresh rotation (NextCyc 0).
  Click(W->btAdd);
  ASSERT_EQ(W->Schedules().size(), 2u);
  const TSchedTask& added = W->Schedules()[1];
  EXPECT_EQ(added.SName, "Weekly");
  EXPECT_EQ(added.Cycles, 99);
  EXPECT_EQ(added.FirstDay, 5);
  EXPECT_TRUE(added.Diff);
  EXPECT_EQ(added.NextCyc, 0);
  EXPECT_EQ(W->lvSchedules->topLevelItemCount(), 2);
  EXPECT_EQ(W->lvSchedules->currentItem(), W->lvSchedules->topLevelItem(1));
}

TEST_F(AvPlanerMain, ReplaceAsksAndResetsTheRotation) {
  Open({Schedule("Daily", 4), Schedule("Weekly", 2)});
  SelectRow(0);
  W->edCycles->SetValue(5);
  {
    TModalAnswers answers;
    QStringList texts;
    answers.No(&texts);
    // Answering No leaves the stored schedule as it was.
    Click(W->btReplace);
    EXPECT_EQ(texts.join("|"), "Replace and reset selected backup schedule \"Daily\"?");
    EXPECT_EQ(W->Schedules()[0].Cycles, 2);
    EXPECT_EQ(W->Schedules()[0].NextCyc, 4);
  }
  {
    TModalAnswers answers;
    answers.Yes();
    W->edName->setText("daily");  // its own name in another case is allowed
    // Yes stores the fields and zeroes NextCyc, LastFull and LastDay of this row only.
    Click(W->btReplace);
  }
  const TSchedTask& s = W->Schedules()[0];
  EXPECT_EQ(s.SName, "daily");
  EXPECT_EQ(s.Cycles, 5);
  EXPECT_EQ(s.NextCyc, 0);
  EXPECT_EQ(s.LastFull, 0);
  EXPECT_EQ(s.LastDay, 0);
  EXPECT_EQ(W->Schedules()[1].NextCyc, 2);
  EXPECT_EQ(W->lvSchedules->currentItem(), W->lvSchedules->topLevelItem(0));
  EXPECT_EQ(W->lvSchedules->topLevelItem(0)->text(3), "5");
}

TEST_F(AvPlanerMain, RemoveUntilTheFieldsAreCleared) {
  Open({Schedule("Daily", 4), Schedule("Weekly", 2)});
  W->rbDifferential->setChecked(true);
  SelectRow(1);
  {
    TModalAnswers answers;
    QStringList texts;
    answers.Yes(&texts);
    Click(W->btRemove);
    EXPECT_EQ(texts.join("|"), "Remove selected backup schedule \"Weekly\" from list?");
  }
  ASSERT_EQ(W->Schedules().size(), 1u);
  EXPECT_EQ(W->Schedules()[0].SName, "Daily");
  EXPECT_EQ(W->edName->text(), "Daily");  // the row before moved into place
  {
    TModalAnswers answers;
    answers.Yes();
    // Removing the last schedule resets the fields to their defaults: 2 cycles of 7 steps, start
    // day 1, incremental.
    Click(W->btRemove);
  }
  EXPECT_TRUE(W->Schedules().empty());
  EXPECT_EQ(W->edName->text(), "");
  EXPECT_EQ(W->edCycles->Value(), 2);
  EXPECT_EQ(W->edSteps->Value(), 7);
  EXPECT_EQ(W->cbStartDay->currentIndex(), 1);
  EXPECT_TRUE(W->rbIncremental->isChecked());
}

TEST_F(AvPlanerMain, StartDayFollowsSteps) {
  TSchedTask weekly = Schedule("Weekly");
  weekly.Steps = 7;
  weekly.FirstDay = 4;
  Open({weekly});
  EXPECT_TRUE(W->cbStartDay->isEnabled());
  EXPECT_EQ(W->cbStartDay->currentIndex(), 4);
  // Below 7 steps the box is disabled and shows the blank entry; going back to 7 restores the
  // earlier day.
  W->edSteps->SetValue(6);
  EXPECT_FALSE(W->cbStartDay->isEnabled());
  EXPECT_EQ(W->cbStartDay->currentIndex(), 0);
  W->edSteps->SetValue(7);
  EXPECT_TRUE(W->cbStartDay->isEnabled());
  EXPECT_EQ(W->cbStartDay->currentIndex(), 4);
  W->cbStartDay->setCurrentIndex(0);  // the blank entry stands for Monday
  EXPECT_EQ(W->cbStartDay->currentIndex(), 1);
}

TEST_F(AvPlanerMain, ClosingWritesTheWholeFile) {
  Open({Schedule("Daily", 4), Schedule("Weekly", 2)});
  SelectRow(1);
  {
    TModalAnswers answers;
    answers.Yes();
    Click(W->btRemove);
  }
  // Closing saves the whole list and the job folder to the settings file, and the kept schedule's
  // rotation is unchanged.
  W->close();
  const TPlanerSettings saved = LoadPlanerSettings(Session.Startup.IniName, {});
  ASSERT_EQ(saved.Schedules.size(), 1u);
  EXPECT_EQ(saved.Schedules[0].SName, "Daily");
  EXPECT_EQ(saved.Schedules[0].NextCyc, 4);
  EXPECT_EQ(saved.JobDir, Session.Settings.JobDir);
}

TEST_F(AvPlanerMain, ScheduledTasksMarkTheirSchedulesAndNeedValidNames) {
  auto backend = std::make_shared<TMemoryTaskBackend>();
  std::unique_ptr<TWinTaskScheduler> scheduler;
  ASSERT_EQ(InitTaskScheduler(scheduler, backend), 0u);
  auto task = scheduler->NewTask();
  task->NewAction(taExec).SetExecPath(ExecutablePath());  // this program stands for the planner
  // A task named "Schedule-weekly" marks the schedule Weekly as active.
  ASSERT_GE(scheduler->TaskFolder()->RegisterTask("Schedule-weekly", *task, "", ""), 0);
  Open({Schedule("Daily"), Schedule("Weekly")}, std::move(scheduler));
  EXPECT_TRUE(W->btCreateSchedTask->isEnabled());
  EXPECT_EQ(W->lvSchedules->topLevelItem(0)->text(2), " ");
  EXPECT_EQ(W->lvSchedules->topLevelItem(1)->text(2), "A");

  TModalAnswers answers;
  QStringList texts;
  answers.Ok(&texts);
  // A name containing | is refused before the task wizard opens.
  W->edName->setText("Mon|Fri");
  Click(W->btCreateSchedTask);
  EXPECT_EQ(texts.join("|"), "\"Mon|Fri\" contains invalid characters (* ? < > : \" / \\ |)!");
  // An empty name passes: the wizard opens.
  answers.ExpectOf<TTaskScheduleDialog>([](TTaskScheduleDialog* d) { d->reject(); });
  W->edName->clear();
  Click(W->btCreateSchedTask);
  // Two answers: the refusal message and the dialog.
  EXPECT_EQ(answers.Answered(), 2);
}
