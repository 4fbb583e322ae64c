/*
 * Tests call Open with the schedules to show, which builds a new window and hands it the optional
 * scheduler. They then drive the window through Click, SelectRow and TypeSchedule, and read its
 * fields and list directly.
 */
#pragma once
// The planner window over a session of its own: settings in a temporary
// folder, one task file, starts of the main program recorded.
#include "common/ui/RangeEdit.h"
#include "planer/PlanerSettings.h"
#include "planer/ui/AvPlanerMain.h"
#include "tasksched/WinTaskScheduler.h"
#include "support/FixtureFiles.h"
#include "support/TestEnv.h"
#include "support/ui/ModalAnswers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

class PlanerWindowFixture : public ::testing::Test {
protected:
  PlanerWindowFixture() {
    Task = Dir / "daily.buj";
    WriteFileBytes(Task, "[Task]\r\n");
    Session.Startup.IniName = Dir / "AvPlaner.ini";
    Session.Run.IniName = Session.Startup.IniName;
    Session.Run.DefOptions = " /hide /logmode:1";
    Session.Settings.JobDir = Dir.Path() + "/";
  }

  void Open(const TSchedules& Schedules, std::unique_ptr<TWinTaskScheduler> Scheduler = nullptr) {
    Session.Settings.Schedules = Schedules;
    W = std::make_unique<THauptForm>(Session, std::move(Scheduler));
  }

  TSchedTask Schedule(const std::string& Name, int NextCyc = 0) const {
    TSchedTask s;
    s.SName = Name;
    s.Task = Task;
    s.Cycles = 2;
    s.Steps = 3;
    s.FirstDay = 0;
    s.NextCyc = NextCyc;
    s.LastFull = NextCyc;
    // A nonzero NextCyc makes the schedule look already run: LastFull equals it and LastDay is
    // nonzero. NextCyc 0 leaves both at 0.
    s.LastDay = NextCyc ? 46000 : 0;
    return s;
  }

  void Click(QPushButton* Button) { QTest::mouseClick(Button, Qt::LeftButton); }
  void SelectRow(int Row) {
    QTreeWidgetItem* item = W->lvSchedules->topLevelItem(Row);
    W->lvSchedules->setCurrentItem(item);
    // ShowSchedule fills the fields from that row directly, without relying on the selection
    // change alone.
    W->ShowSchedule(Row);
  }
  // The fields of a new, valid schedule.
  void TypeSchedule(const QString& Name, int Cycles, int Steps) {
    // New is clicked first, so no field of a selected schedule remains.
    Click(W->btNew);
    W->edName->setText(Name);
    W->edTask->setText(QString::fromStdString(Task));
    W->edCycles->SetValue(Cycles);
    W->edSteps->SetValue(Steps);
  }

  ScopedTempDir Dir;
  std::string Task;
  TPlanerSession Session;
  // Declared last, so the window is destroyed before the session and the temporary folder.
  std::unique_ptr<THauptForm> W;
};
