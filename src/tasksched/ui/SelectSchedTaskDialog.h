#pragma once
// "Select Scheduled Task": the scheduled tasks that start one program, with
// the properties of the selected one; enable, run, stop and delete them,
// and choose the task (and trigger) to edit. The view is refreshed once a
// second while it is shown.
#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QCheckBox;
class QGroupBox;
class QTimer;
class QTreeWidget;
class TWinTaskScheduler;

class TSelectSchedTaskDialog : public QDialog {
  Q_OBJECT
public:
  TSelectSchedTaskDialog(TWinTaskScheduler& Scheduler, const std::string& Filter, QWidget* Parent = nullptr);
  // Rows listed; Refresh reads the folder afresh first.
  int FillList(bool Refresh);
  int SelectedTaskIndex() const { return FSelectedTaskIndex; }
  int SelectedTrigger() const;
  bool Changed() const { return FChanged; }
  // The timer's step: when the status of any task differs from the last
  // fill, the list is filled again.
  void CheckStatus();
  void accept() override;

protected:
  void showEvent(QShowEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;

private:
  void ShowDetails();
  void UpdateRunButton();
  void RunOrStop();
  void DeleteTask();
  void SetEnabled(bool On);

  TWinTaskScheduler* FScheduler;
  std::string FFilter;
  int FSelectedTaskIndex = -1;
  bool FChanged = false;
  bool FFilling = false;
  std::vector<int> LastStatus;
  QTreeWidget* lvTasks;
  QGroupBox* gbProperties;
  QLabel *lbUser, *lbDescription, *lbCreated, *lbCreator, *lbApplication, *lbParameters, *lbStartIn;
  QCheckBox* cbEnabled;
  QListWidget* lbTriggers;
  QPushButton *btRun, *btDelete, *btEdit, *btClose;
  QTimer* FTimer;
};

// Shows the dialog titled "Select Scheduled Task (Title)". 7: no task starts
// Filter (nothing shown); 6: no task selected at the end, or one was
// deleted; else QDialog::Accepted or Rejected. TaskIndex: the selected
// task's folder index; TriggerIndex (with Accepted): -1 without triggers,
// else the selected trigger line (0 when none is selected).
int SelectSchedTask(QWidget* Parent, const std::string& Title, TWinTaskScheduler& Scheduler, int& TriggerIndex,
                    int& TaskIndex, const std::string& Filter);
