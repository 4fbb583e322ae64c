#pragma once
// "Windows Scheduled Task Wizard": creates or edits one scheduled task that
// starts the running program with arguments. A settings page with the
// options of the started program (not for the starter), a schedule page with
// one sub-page per trigger kind, and the user-account page.
#include "tasksched/AdvancedSettings.h"
#include "tasksched/AvAction.h"
#include "tasksched/TaskOptions.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTimeEdit;
class TCheckComboBox;
class TRangeEdit;
class TWinTask;
class TWinTaskScheduler;
class TWinTaskTrigger;

// Results of Execute.
enum TScheduleResult {
  srRegistered = 1, srCancelled = 2, srLogonError = 4, srNoSelection = 6, srNoTask = 7
};

// Items of "Perform this task:".
enum TPerformKind { pkDaily, pkWeekly, pkMonthly, pkOnce, pkLogon, pkWakeUp };

class TTaskScheduleDialog : public QDialog {
  Q_OBJECT
public:
  explicit TTaskScheduleDialog(QWidget* Parent = nullptr);
  ~TTaskScheduleDialog() override;

  // Keeps the scheduler (not owned); without one nothing is available.
  void InitTaskScheduler(TWinTaskScheduler* Scheduler) { FScheduler = Scheduler; }
  bool GetIsAvailable() const { return FScheduler != nullptr; }

  // TaskIndex -1: a new task; 0: choose one of this program's tasks (or
  // create one when there is none); n >= 1: the task at folder index n-1.
  // Options: the caller's fixed options; Name: schedule or group name (or
  // task files); BaseFolder: the caller's task folder. ChosenTask receives
  // the folder index of the task chosen or registered.
  int Execute(int TaskIndex, int& TriggerIndex, TAvAction Action, const std::string& Options, const std::string& Name,
              const std::string& BaseFolder, int* ChosenTask = nullptr);
  int Execute(int TaskIndex, TAvAction Action, const std::string& Options, const std::string& Name,
              const std::string& BaseFolder);

  // The starter offers the arguments of a chosen task for editing in its
  // shortcut dialog before the wizard shows; false cancels.
  std::function<bool(std::string& Arguments, std::string& TaskName)> EditStarterArguments;
  // The program whose tasks are listed and started (default: the running one).
  std::string ProgramPath;

  void accept() override;

private:
  int Run(int TaskIndex, int& TriggerIndex, const std::string& Options, const std::string& Name, int* ChosenTask);
  void BuildSettingsPage(QWidget* Page);
  void BuildSchedulePage(QWidget* Page);
  void BuildAccountPage(QWidget* Page);
  void ResetFields();
  void ResetScheduleFields(TDateTime Now);
  bool TaskToFields(const std::string& Options);
  bool TriggerToFields(int TriggerIndex);
  int FieldsToTask();
  void StoreTrigger(TWinTaskTrigger& Trigger, int Kind);
  TTaskOptionFields OptionFields() const;
  void UpdateOptionText();
  void UpdateEnabled();
  void ShowPage(int Page);
  void Next();
  void Back();
  bool CheckSettingsPage();
  void AddTasks();
  int PerformKind() const;

  TWinTaskScheduler* FScheduler = nullptr;
  TAvAction AvAction = aaBackup;
  std::string FPath;
  TAdvancedSettings AdvSet;
  int ActErr = 0;
  std::string wut;
  bool ShowProgPage = true;
  std::string FFixedOptions;
  std::string FTaskName;
  std::string FScheduleName;
  std::unique_ptr<TWinTask> FNewTask;  // a task not yet registered
  TWinTask* FTask = nullptr;
  int FTriggerIndex = -1;
  bool FLoading = false;

  QStackedWidget* FPages;
  QPushButton *btBack, *btNext, *btCancel;
  // Settings page.
  QLabel* lbTasks;
  QLineEdit *edTasks, *edCmdParams, *edUserParams, *edStartIn, *edIniFile;
  QPushButton *btAddTask, *btStartIn, *btErrorHandling;
  QComboBox *cbStatusWindow, *cbSubsequent, *cbLogMode, *cbPriority;
  TRangeEdit* reCloseAfter;
  QCheckBox *cbNoSplash, *cbParallel;
  // Schedule page.
  QLabel* lbScheduleCaption;
  QComboBox* cbPerform;
  QStackedWidget* FKinds;
  QCheckBox* cbEnabled;
  QDateEdit* dtStartDate;
  QTimeEdit* dtStartTime;
  QRadioButton *rbEveryDay, *rbEveryNDays, *rbDays, *rbOn;
  TRangeEdit *reDays, *reWeeks, *reRandomDelay, *reDelay;
  QCheckBox* cbWeekDays[7];
  QCheckBox* cbMonths[12];
  TCheckComboBox *ccDays, *ccWeeks, *ccWeekdays;
  QCheckBox *cbRandomDelay, *cbActivate, *cbDelay;
  QComboBox *cbRandomUnit, *cbDelayUnit;
  QLabel* lbEventTitle;
  QLineEdit* edLogonUser;
  QPushButton *btUserEvent, *btResetEvent, *btAdvanced;
  // Account page.
  QLineEdit *edDescription, *edUser, *edPassword;
  QRadioButton *rbLoggedOn, *rbWithPassword;
  QCheckBox* cbHighest;
};
