#pragma once
// The options of a desktop shortcut that starts a schedule: its name,
// description, and what the main program is told (status window, action
// after the backup, splash screen).
#include <QDialog>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TDesktopIconDialog : public QDialog {
  Q_OBJECT
public:
  explicit TDesktopIconDialog(QWidget* Parent = nullptr);
  // Tasks: the text shown as the tasks to be executed; AutoTasks: not used
  // by the planner (the selection stays hidden). RunAs < 0 hides "Run as
  // administrator", else it is set to 0 or 1. Options are read on entry and
  // rebuilt on OK, as are Description and Name. True with OK.
  bool Execute(const QString& Caption, const QString& Tasks, const std::vector<std::string>& AutoTasks,
               int& AutoTaskNr, int& RunAs, std::string& Options, std::string& Description, std::string& Name);

  QLineEdit* edName;
  QLineEdit* edDescription;
  QLineEdit* edTasks;
  QComboBox* cbStatus;
  QComboBox* cbAction;
  QCheckBox* cbChangeable;
  QPushButton* btErrorActions;
  QCheckBox* cbNoSplash;
  QCheckBox* cbRunAs;
  QCheckBox* cbParallel;

private:
  void ActionChanged(int Index);
  void ParallelChanged(bool On);
  void ErrorActionsClicked();

  int ActErr = 0;        // error-action mask
  bool FSeveralTasks = false;
  std::string FOpt;      // switches passed in that the dialog does not show
};
