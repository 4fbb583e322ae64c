#pragma once
// "Start an application under different user account": the account, a file
// manager and any other program, each with its own "Start". The program is
// started as that account without waiting for it. The dialog lives as long
// as the main window; its place, the paths and the history are kept in the
// section [Applications] of the starter's settings. Widgets: edUser,
// edFileManager, btSelectFileManager, btStartFileManager, cbApplication,
// btSelectApplication, btStartApplication, btClose.
#include "common/crypto/SecretBytes.h"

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
  // Starts a command line as an account; throws EProcessError.
  using TStarter = std::function<void(const std::string& User, const std::string& Password,
                                      const std::string& CommandLine)>;

  explicit TApplicationsDialog(QWidget* Parent = nullptr);
  void LoadSettings(const TMemIniFile& Ini);
  void SaveSettings(TMemIniFile& Ini) const;
  // Tests start through their own starter; the default is StartAsUser
  // with the program left running.
  void SetStarter(TStarter Starter) { FStarter = std::move(Starter); }

  // Shows the dialog for a group's account. GroupPassword: the group's
  // fixed password (empty: none), used while the account is not changed.
  void Execute(const QString& Account, const TSecretBytes& GroupPassword);

private:
  enum TChoice { chFileManager = 2, chApplication = 3 };
  void SelectFileManager();
  void SelectApplication();
  void StartClicked(TChoice Choice);
  void Start(const std::string& CommandLine);

  QLineEdit* FUser;
  QLineEdit* FFileManager;
  QComboBox* FApplication;
  QString FAccount;
  TSecretBytes FGroupPassword;
  TStarter FStarter;
  bool FPlaced = false;
};
