#pragma once
// The planner's window: the list of schedules, the fields of the selected
// one, and the buttons that add, replace, remove and start them.
#include "planer/PlanerSession.h"
#include "planer/ui/GuiPlanerQuery.h"

#include <QMainWindow>
#include <QString>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class TDesktopIconDialog;
class TRangeEdit;
class TTaskScheduleDialog;
class TWinTaskScheduler;

class THauptForm : public QMainWindow {
  Q_OBJECT
public:
  // Scheduler: the scheduled tasks' platform; none (null) leaves their
  // buttons disabled.
  THauptForm(TPlanerSession& Session, std::unique_ptr<TWinTaskScheduler> Scheduler, QWidget* Parent = nullptr);
  ~THauptForm() override;

  // Names of the schedules that have a scheduled task; Active follows them.
  void SetActiveTasks(const std::vector<std::string>& Names);
  TSchedules& Schedules() { return FSession.Settings.Schedules; }

  void ClearFields();
  int AddListRow(int Index);
  void ShowSchedule(int Index);
  void FillList(int Row);
  // The checks before Add (Row -1) and Replace: 0 valid, else the reason,
  // after its message and the focus move.
  int ValidateFields(int Row);

  // Controls, by object name for the tests.
  QTreeWidget* lvSchedules;
  QLineEdit* edName;
  QLineEdit* edTask;
  TRangeEdit* edCycles;
  TRangeEdit* edSteps;
  QComboBox* cbStartDay;
  QRadioButton* rbDifferential;
  QRadioButton* rbIncremental;
  QCheckBox* cbSilent;
  QPushButton *btNew, *btAdd, *btReplace, *btRemove, *btSelectTask, *btEditTask;
  QPushButton *btCreateSchedTask, *btEditSchedTask, *btShortcut, *btInfo, *btHelp, *btQuit, *btStartBackup;
  TDesktopIconDialog* ShortcutDialog;
  TTaskScheduleDialog* TaskDialog;

protected:
  void closeEvent(QCloseEvent* Event) override;

private:
  void BuildWindow();
  int SelectedRow() const;
  TSchedTask FieldValues() const;
  void UpdateActive();
  void ReadActiveTasks();
  void StepsChanged(int Steps);
  void StartDayChanged(int Index);
  void AddClicked();
  void ReplaceClicked();
  void RemoveClicked();
  void SelectTaskClicked();
  void EditTaskClicked();
  void CreateSchedTaskClicked();
  void EditSchedTaskClicked();
  void ShortcutClicked();
  void InfoClicked();
  void StartBackupClicked();
  void SaveSettings();

  TPlanerSession& FSession;
  std::unique_ptr<TWinTaskScheduler> TaskScheduler;
  TGuiPlanerQuery FQuery;
  std::vector<std::string> ActiveTasks;
  int LastWd = 1;
  QString FProgramDate;
};
