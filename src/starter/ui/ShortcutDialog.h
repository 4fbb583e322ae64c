#pragma once
// The dialog that composes the command line of a starter shortcut or
// scheduled task: groups, action after the backups, log and lock options,
// and the name of the shortcut or task.
#include <QDialog>
#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TShortcutDialog : public QDialog {
  Q_OBJECT
public:
  explicit TShortcutDialog(QWidget* Parent = nullptr);
  // The switches in CommandLine preset the dialog; on OK it is rebuilt and
  // Name holds the name field. SettingsPath is shown when the command line
  // names no settings file.
  bool Execute(const QString& Title, const QString& NameCaption, const QString& OkCaption, QString& CommandLine,
               QString& Name, const QStringList& GroupNames, bool ShowLock, const QString& SettingsPath);

  void accept() override;

private:
  void UpdateTerminate();

  QListWidget* lbGroups;
  QButtonGroup* FActions;
  QCheckBox *cbTerminate, *cbWriteLog, *cbLockScreen;
  QLabel *lbName, *lbSettingsPath;
  QLineEdit* edName;
  QPushButton* btOK;
  QStringList FGroups;
  QString FIniPath;
  bool FShowLock = true;
};
