#pragma once
// "Start an application under different user account": the account, a file
// manager and any other program, each with its own "Start". The program is
// started as that account without waiting for it. The dialog lives as long
// as the main window; its place, the paths and the history are kept in the
// section [Applications] of the starter's settings. Widgets: edUser,
// edFileManager, btSelectFileManager, btStartFileManager, cbApplication,
// btSelectApplication, btStartApplication, btClose.
#include "common/crypto/SecretBytes.h"
#include "starter/TaskProperties.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <string>

class QComboBox;
class QLineEdit;
class TMemIniFile;

class TApplicationsDialog : public QDialog {
  Q_OBJECT
public:
  // Starts a command line as an account without waiting; the error
  // message, empty on success.
  using TStarter = std::function<std::string(const std::string& Account, const TSecretBytes& Password,
                                             const std::string& CommandLine)>;

  explicit TApplicationsDialog(QWidget* Parent = nullptr);
  void LoadSettings(const TMemIniFile& Ini);
  void SaveSettings(TMemIniFile& Ini) const;
  // Tests start through their own starter; the default is
  // StartApplicationAs.
  void SetStarter(TStarter Starter) { FStarter = std::move(Starter); }

  // Shows the dialog for a group's account; the group's fixed password
  // serves while the account is the group's.
  void Execute(const TTaskProperties& Group);

private:
  enum TChoice { chFileManager = 2, chApplication = 3 };
  void SelectFileManager();
  void SelectApplication();
  void StartClicked(TChoice Choice);
  void Start(const std::string& CommandLine);

  QLineEdit* FUser;
  QLineEdit* FFileManager;
  QComboBox* FApplication;
  TTaskProperties FGroup;  // the account and fixed password of the group shown
  TStarter FStarter;
  bool FPlaced = false;
};
