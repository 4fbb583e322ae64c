#pragma once
// "Mail settings": server, account, security, addresses, recipients and the
// enabling box of the starter's error mail.
// Widgets: cbSmtpServer, edPort, cbUser, edPassword, btPassword,
// cbShowPassword, cbSecure, cbSender, cbReplyTo, lbRecipients,
// btAddRecipient, btEditRecipient, btRemoveRecipient, edSubject,
// cbWriteLog, cbEnabled, btOK, btCancel.
#include "starter/mail/MailData.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class TRangeEdit;

class TMailSettingsDialog : public QDialog {
  Q_OBJECT
public:
  explicit TMailSettingsDialog(QWidget* Parent = nullptr);

  // The caption of the enabling box, given by the caller.
  void SetEnableCaption(const QString& Caption);
  void SetData(const TMailData& Data);
  // The fields as they are now (on OK they have passed the checks).
  TMailData Data() const;

  // The address histories: read when the main window is first shown,
  // written back at the end (only then).
  void SetHistories(const TMailHistories& Histories);
  TMailHistories Histories() const;

  // Asks for a new password (Parent, Password); true with OK. The starter
  // gives its new-password dialog (minimum 8 characters, no confirmation).
  std::function<bool(QWidget*, QString&)> EnterPassword;

  void accept() override;

private:
  QComboBox* cbSmtpServer;
  TRangeEdit* edPort;
  QComboBox* cbUser;
  QLineEdit* edPassword;
  QCheckBox* cbShowPassword;
  QComboBox* cbSecure;
  QComboBox* cbSender;
  QComboBox* cbReplyTo;
  QListWidget* lbRecipients;
  QLineEdit* edSubject;
  QCheckBox* cbWriteLog;
  QCheckBox* cbEnabled;
  QString FPassword;
  std::vector<std::string> FAddresses;  // the address history

  void ShowPassword();
  void AskPassword();
  void SecureModeChosen(int Index);
  // Asks for an address (Title) with the address history; false on Cancel.
  bool AskAddress(const QString& Title, QString& Address);
  void AddRecipient();
  void EditRecipient();
  void RemoveRecipient();
  QStringList RecipientList() const;
};

// Opens Dialog on Data; true with OK, and Data then holds the fields.
bool EditMailSettings(TMailSettingsDialog& Dialog, TMailData& Data);
