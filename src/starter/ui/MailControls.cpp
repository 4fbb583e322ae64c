/*
 * Ties the send-mail box and the settings button to the window's TMailData, which is edited
 * through a settings dialog that Dialog makes on first use. The box is set from the data with its
 * signals blocked, so ShowData never runs SendMailToggled again. The histories are read once by
 * WindowShown and handed to the dialog whenever both exist. SaveHistories writes the dialog's copy
 * if there is a dialog, else the copy that was read.
 */
#include "starter/ui/MailControls.h"

#include "common/base/Translate.h"
#include "starter/ui/MailSettingsDialog.h"
#include "starter/ui/PasswordDialogs.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalBlocker>

TMailControls::TMailControls(QWidget* Window, QCheckBox* SendMail, QPushButton* Settings, TMailData& Data,
                             std::string HistoryIni)
    : QObject(Window), FWindow(Window), FSendMail(SendMail), FData(Data), FHistoryIni(std::move(HistoryIni)) {
  // The default new-password prompt; the window may replace it by assigning EnterPassword.
  EnterPassword = [](QWidget*, QString& Password) {
    TSecretBytes entered;
    if (!EnterNewPassword(QString::fromStdString(Tr("Password")), MailPasswordMinLength, false, false, entered))
      return false;
    Password = QString::fromStdString(entered.Bytes());
    return true;
  };
  connect(SendMail, &QCheckBox::toggled, this, &TMailControls::SendMailToggled);
  connect(Settings, &QPushButton::clicked, this, [this] { EditSettings(); });
  ShowData();
}

TMailControls::~TMailControls() = default;

void TMailControls::ShowData() {
  const QSignalBlocker block(FSendMail);
  FSendMail->setChecked(FData.Enabled);
}

void TMailControls::WindowShown() {
  if (FHistoriesRead) return;
  FHistories = ReadMailHistories(FHistoryIni);
  FHistoriesRead = true;
  if (FDialog) FDialog->SetHistories(FHistories);
}

void TMailControls::SaveHistories() {
  if (!FHistoriesRead) return;
  WriteMailHistories(FHistoryIni, FDialog ? FDialog->Histories() : FHistories);
}

TMailSettingsDialog& TMailControls::Dialog() {
  if (!FDialog) {
    FDialog = std::make_unique<TMailSettingsDialog>(FWindow);
    FDialog->SetEnableCaption(FSendMail->text());
    // The dialog calls through this member at click time, so a later change to EnterPassword still
    // applies; an empty function counts as Cancel.
    FDialog->EnterPassword = [this](QWidget* Parent, QString& Password) {
      return EnterPassword && EnterPassword(Parent, Password);
    };
    if (FHistoriesRead) FDialog->SetHistories(FHistories);
  }
  return *FDialog;
}

bool TMailControls::EditSettings() {
  const bool ok = EditMailSettings(Dialog(), FData);
  ShowData();
  return ok;
}

void TMailControls::SendMailToggled(bool On) {
  if (!On) {
    FData.Enabled = false;
    return;
  }
  if (FData.Enabled) return;
  // Mail that was off needs its settings first; they decide whether it is on.
  TMailData edited = FData;
  edited.Enabled = true;
  if (EditMailSettings(Dialog(), edited)) FData = edited;
  ShowData();
}
