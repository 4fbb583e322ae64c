#pragma once
// The AvStarter main window: the group list, the shown group's task list
// and options, the account and its password, the log buttons and "Start
// backup". A run is an engine job on its own thread; it asks through
// TGuiStarterQuery, whose questions are answered on the GUI thread while
// the job waits, and the window only disables its actions meanwhile.
#include "common/crypto/SecretBytes.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QWidget;
class TApplicationsDialog;
class TGuiStarterQuery;
class TRangeEdit;
class ITaskBackend;
class TWinTaskScheduler;
struct TStarterStart;

class TAvStarterMain : public QMainWindow {
  Q_OBJECT
public:
  // Start: the command line, the settings file with its groups and the
  // main program, as LoadStarterStart found them.
  explicit TAvStarterMain(TStarterStart Start, QWidget* Parent = nullptr);
  ~TAvStarterMain() override;

  // The index of the shown group, -1 when there is none.
  int TaskIndex() const { return FTaskIndex; }
  int GroupCount() const;
  // A run started by "Start backup" or "Edit backup task" is active.
  bool Running() const;
  TGuiStarterQuery& Query() { return *FQuery; }
  const std::string& IniName() const;
  const std::string& LogName() const;
  TApplicationsDialog& ApplicationsDialog() { return *FApplications; }
  // Writes the settings (what "Start backup" and closing do); false when
  // the file could not be written (the message was shown).
  bool SaveSettings();
  // Where scheduled tasks are kept; by default the Linux backend of this
  // user, made when a scheduled-task entry is first chosen.
  std::function<std::shared_ptr<ITaskBackend>()> TaskBackend;

signals:
  // A job started by the window has ended (GUI thread).
  void RunEnded();

protected:
  void closeEvent(QCloseEvent* Event) override;
  void showEvent(QShowEvent* Event) override;

private:
  struct TState;

  void BuildWindow();
  void BuildKeys();
  void Connect();

  // Groups (AvStarterMainGroups.cpp).
  void ShowGroup(int Index);
  void StoreGroup();
  void FillTaskList();
  void UpdateParallelControls();
  void UpdateDisplayTime();
  void GroupChosen(int Index);
  void AddGroupClicked();
  void EditGroupsClicked();
  void AddTaskClicked();
  void RemoveTaskClicked();
  void MoveTask(int Delta);
  void SelectLogDirClicked();
  void UpdateLogButton();
  void PromptClicked();
  void FixedClicked();
  void PasswordClicked();
  bool EnterGroupPassword();

  // Runs and logs (AvStarterMainRun.cpp).
  void StartClicked();
  void EditTaskClicked();
  void StartJob(std::function<void()> Work);
  void SetRunning(bool On);
  void ShowBackupLogClicked();
  void ShowStarterLogClicked();
  void ApplicationsClicked();
  void HelpClicked();

  // Shortcuts and scheduled tasks (AvStarterMainShortcuts.cpp).
  void DesktopShortcutClicked();
  void CreateScheduledTaskClicked();
  void EditScheduledTaskClicked();
  QStringList GroupNames() const;
  QString CommandLineIni() const;
  TWinTaskScheduler* TaskScheduler();
  QPoint BelowOf(const QWidget* Control) const;

  std::unique_ptr<TState> S;
  int FTaskIndex = -1;
  TSecretBytes FUserPwd;
  bool FStarted = false;
  bool FCloseRequested = false;
  bool FRunActive = false;
  bool FSettingsSaved = false;

  TGuiStarterQuery* FQuery = nullptr;
  TApplicationsDialog* FApplications = nullptr;
  std::unique_ptr<TWinTaskScheduler> FScheduler;
  uint32_t FSchedulerStatus = 0;

  QComboBox* cbTasks = nullptr;
  QPushButton *btAddGroup = nullptr, *btEditGroups = nullptr;
  QListWidget* lvTasks = nullptr;
  QPushButton *btAddTask = nullptr, *btRemoveTask = nullptr, *btTaskUp = nullptr, *btTaskDown = nullptr;
  QPushButton *btEditTask = nullptr, *btShowLog = nullptr;
  QRadioButton* rbStatus[5] = {};
  QWidget* pnDisplayTime = nullptr;
  TRangeEdit* edDelay = nullptr;
  QCheckBox *cbNoSplash = nullptr, *cbPlaySound = nullptr, *cbParallel = nullptr, *cbRunAs = nullptr;
  QCheckBox* cbStartDelay = nullptr;
  TRangeEdit* edStartDelay = nullptr;
  QLineEdit* edLogDir = nullptr;
  QPushButton* btLogDir = nullptr;
  QLineEdit* edUser = nullptr;
  QRadioButton *rbPrompt = nullptr, *rbFixed = nullptr;
  QPushButton* btPassword = nullptr;
  QPushButton *btStart = nullptr, *btStarterLog = nullptr, *btApplications = nullptr;
  QPushButton *btHelp = nullptr, *btQuit = nullptr, *btShortcuts = nullptr;
};
