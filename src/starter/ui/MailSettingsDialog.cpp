/*
 * Edits the mail settings of a TMailData in a modal form and keeps three history lists for its
 * combos: server names, user names, and one address list shared by sender, reply-to and the
 * recipient prompt. EditMailSettings runs SetData, exec and Data in that order. The password is
 * held only in FPassword. The read-only field shows it masked, and the user can change it only
 * through the EnterPassword callback. accept checks the server and the recipients first, and only
 * then pushes the entered values into the histories, which Histories hands back to the caller.
 */
#include "starter/ui/MailSettingsDialog.h"

#include "common/base/IniFileUtils.h"
#include "common/base/SafeFormat.h"
#include "common/base/Translate.h"
#include "common/ui/FormHelpers.h"
#include "common/ui/HistoryCombo.h"
#include "common/ui/NamedWidget.h"
#include "common/ui/RangeEdit.h"
#include "common/ui/ShowMessageDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString Q(const std::string& S) { return QString::fromStdString(S); }
std::string S(const QString& Q) { return Q.toStdString(); }

// Every history-backed field is set up the same way here; the combo is owned by Parent.
QComboBox* HistoryField(QWidget* Parent, const char* Name) {
  auto* c = Named(new QComboBox(Parent), Name);
  MakeHistoryCombo(c);
  return c;
}

// Clearing also wipes an editable combo's text, and adding the first item makes that item current.
// Text is therefore set last; otherwise the first history entry would replace it.
void FillCombo(QComboBox* Combo, const std::vector<std::string>& Items, const QString& Text) {
  Combo->clear();
  for (const auto& i : Items) Combo->addItem(Q(i));
  Combo->setEditText(Text);
}

std::vector<std::string> ComboItems(const QComboBox* Combo) {
  std::vector<std::string> out;
  for (int i = 0; i < Combo->count(); ++i) out.push_back(S(Combo->itemText(i)));
  return out;
}

// The password is never shown: one black circle per character.
QString Masked(const QString& Password) { return QString(Password.size(), QChar(0x25CF)); }

// Puts Text on top of Combo's entries, keeping the typed text.
void PutOnTop(QComboBox* Combo, const QString& Text) {
  // An empty value never reaches the history.
  if (Text.isEmpty()) return;
  std::vector<std::string> items = ComboItems(Combo);
  // AddToHistory works on a copy of the entries with MailComboHistoryCount as its length argument,
  // and FillCombo then rebuilds the combo from that copy.
  AddToHistory(items, S(Text), MailComboHistoryCount);
  FillCombo(Combo, items, Text);
}

}  // namespace

TMailSettingsDialog::TMailSettingsDialog(QWidget* Parent) : QDialog(Parent) {
  setObjectName("MailSettingsDialog");
  setWindowTitle(Q(Tr("Mail settings")));
  auto* form = new QFormLayout;

  cbSmtpServer = HistoryField(this, "cbSmtpServer");
  form->addRow(Q(Tr("SMTP server:")), cbSmtpServer);
  // The port is limited to MinSmtpPort..MaxSmtpPort and starts at DefaultSmtpPort until SetData or
  // a secure-mode choice changes it.
  edPort = Named(new TRangeEdit(this), "edPort");
  edPort->SetMinValue(MinSmtpPort);
  edPort->SetMaxValue(MaxSmtpPort);
  edPort->SetRangeCheck(true);
  edPort->SetValue(DefaultSmtpPort);
  form->addRow(Q(Tr("Port:")), edPort);
  cbUser = HistoryField(this, "cbUser");
  form->addRow(Q(Tr("User name:")), cbUser);

  auto* pwRow = new QHBoxLayout;
  edPassword = Named(new QLineEdit(this), "edPassword");
  // Read-only: FPassword changes only through SetData or the Password button, and this field only
  // shows whatever ShowPassword renders.
  edPassword->setReadOnly(true);
  auto* btPassword = Named(new QPushButton(Q(Tr("Password")), this), "btPassword");
  btPassword->setToolTip(Q(Tr("Enter password")));
  cbShowPassword = Named(new QCheckBox(Q(Tr("Show password")), this), "cbShowPassword");
  cbShowPassword->setVisible(false);  // the starter never shows it in clear
  pwRow->addWidget(edPassword, 1);
  pwRow->addWidget(btPassword);
  pwRow->addWidget(cbShowPassword);
  form->addRow(Q(Tr("Password:")), pwRow);

  cbSecure = Named(new QComboBox(this), "cbSecure");
  // The item order must match TSecTransfer, because the index is cast to and from that enum in
  // SetData, Data and SecureModeChosen. N_ only marks these texts; Tr translates them here.
  for (const char* t : {N_("None"), N_("If available (explicit)"), N_("Require (explicit)"), N_("Always (implicit)")})
    cbSecure->addItem(Q(Tr(t)));
  form->addRow(Q(Tr("Use secure data connection")), cbSecure);

  cbSender = HistoryField(this, "cbSender");
  form->addRow(Q(Tr("Sender:")), cbSender);
  cbReplyTo = HistoryField(this, "cbReplyTo");
  form->addRow(Q(Tr("Reply-To:")), cbReplyTo);

  auto* rcptRow = new QHBoxLayout;
  lbRecipients = Named(new QListWidget(this), "lbRecipients");
  auto* rcptButtons = new QVBoxLayout;
  auto* btAdd = Named(new QPushButton(Q(Tr("Add recipient")), this), "btAddRecipient");
  auto* btEdit = Named(new QPushButton(Q(Tr("Edit recipient")), this), "btEditRecipient");
  auto* btRemove = Named(new QPushButton(Q(Tr("Remove recipient")), this), "btRemoveRecipient");
  rcptButtons->addWidget(btAdd);
  rcptButtons->addWidget(btEdit);
  rcptButtons->addWidget(btRemove);
  rcptButtons->addStretch();
  rcptRow->addWidget(lbRecipients, 1);
  rcptRow->addLayout(rcptButtons);
  form->addRow(Q(Tr("Recipients:")), rcptRow);

  edSubject = Named(new QLineEdit(this), "edSubject");
  form->addRow(Q(Tr("Subject:")), edSubject);
  cbWriteLog = Named(new QCheckBox(Q(Tr("Write communication log to file")), this), "cbWriteLog");
  form->addRow(cbWriteLog);
  cbEnabled = Named(new QCheckBox(Q(Tr("Send mail on errors")), this), "cbEnabled");
  form->addRow(cbEnabled);

  auto* top = new QVBoxLayout(this);
  top->addLayout(form);
  top->addLayout(NewOkCancelRow(this));

  connect(btPassword, &QPushButton::clicked, this, &TMailSettingsDialog::AskPassword);
  connect(cbShowPassword, &QCheckBox::toggled, this, &TMailSettingsDialog::ShowPassword);
  // activated fires only for a choice made by the user, so the setCurrentIndex in SetData keeps
  // the loaded port, while a user choice resets it.
  connect(cbSecure, &QComboBox::activated, this, &TMailSettingsDialog::SecureModeChosen);
  connect(btAdd, &QPushButton::clicked, this, &TMailSettingsDialog::AddRecipient);
  connect(btEdit, &QPushButton::clicked, this, &TMailSettingsDialog::EditRecipient);
  connect(btRemove, &QPushButton::clicked, this, &TMailSettingsDialog::RemoveRecipient);
  connect(lbRecipients, &QListWidget::itemDoubleClicked, this, &TMailSettingsDialog::EditRecipient);
  PrepareForm(this);
}

void TMailSettingsDialog::SetEnableCaption(const QString& Caption) { cbEnabled->setText(Caption); }

// The order of SetData and SetHistories does not matter: each rebuilds the sender and reply-to
// combos while keeping the texts to show.
void TMailSettingsDialog::SetData(const TMailData& Data) {
  cbSmtpServer->setEditText(Q(Data.SMTP));
  edPort->SetValue(Data.Port);
  cbUser->setEditText(Q(Data.Username));
  FPassword = Q(Data.Password);
  // Refreshes the read-only field, which stays masked while the hidden show box is unchecked.
  ShowPassword();
  cbSecure->setCurrentIndex(static_cast<int>(Data.SecureMode));
  FillCombo(cbSender, FAddresses, Q(Data.Sender));
  FillCombo(cbReplyTo, FAddresses, Q(Data.ReplyTo));
  lbRecipients->clear();
  // Empty entries from SplitCommaText are skipped.
  for (const auto& r : SplitCommaText(Data.Recipients))
    if (!r.empty()) lbRecipients->addItem(Q(r));
  // Selecting the first recipient gives Edit and Remove a current row to act on.
  if (lbRecipients->count()) lbRecipients->setCurrentRow(0);
  edSubject->setText(Q(Data.Subject));
  cbWriteLog->setChecked(Data.WriteLog);
  cbEnabled->setChecked(Data.Enabled);
}

TMailData TMailSettingsDialog::Data() const {
  TMailData d;
  // Server, user and address texts are trimmed of surrounding blanks; the subject below is kept as
  // typed.
  d.SMTP = S(cbSmtpServer->currentText().trimmed());
  d.Port = edPort->Value();
  d.Username = S(cbUser->currentText().trimmed());
  d.Password = S(FPassword);
  // currentIndex is -1 when nothing is selected; the clamp turns that into index 0, the first
  // mode.
  d.SecureMode = static_cast<TSecTransfer>(std::max(0, cbSecure->currentIndex()));
  d.Sender = S(cbSender->currentText().trimmed());
  d.ReplyTo = S(cbReplyTo->currentText().trimmed());
  std::vector<std::string> rcpt;
  for (const auto& r : RecipientList()) rcpt.push_back(S(r));
  // Recipients go out in list order as one comma text, the same form that SetData splits again.
  d.Recipients = JoinCommaText(rcpt);
  d.Subject = S(edSubject->text());
  d.WriteLog = cbWriteLog->isChecked();
  d.Enabled = cbEnabled->isChecked();
  return d;
}

void TMailSettingsDialog::SetHistories(const TMailHistories& Histories) {
  // The current texts are read before FillCombo clears the combos and are then restored as edit
  // texts. A server name typed before the histories arrive therefore stays in its field.
  TMailData d = Data();
  FillCombo(cbSmtpServer, Histories.Servers, Q(d.SMTP));
  FillCombo(cbUser, Histories.Users, Q(d.Username));
  FAddresses = Histories.Addresses;
  FillCombo(cbSender, FAddresses, Q(d.Sender));
  FillCombo(cbReplyTo, FAddresses, Q(d.ReplyTo));
}

TMailHistories TMailSettingsDialog::Histories() const {
  // The sender and reply-to combo lists are not read back; FAddresses, fed by AskAddress and
  // accept, is the only address history returned.
  return {ComboItems(cbSmtpServer), ComboItems(cbUser), FAddresses};
}

void TMailSettingsDialog::ShowPassword() {
  edPassword->setText(cbShowPassword->isChecked() ? FPassword : Masked(FPassword));
}

void TMailSettingsDialog::AskPassword() {
  // Without an EnterPassword callback the button does nothing; on Cancel, FPassword keeps its old
  // value.
  if (!EnterPassword) return;
  QString pw;
  if (!EnterPassword(this, pw)) return;
  FPassword = pw;
  ShowPassword();
}

void TMailSettingsDialog::SecureModeChosen(int Index) {
  // Each user choice overwrites the port: implicit TLS gets ImplicitTlsPort and the other three
  // modes get DefaultSmtpPort, so a custom port must be entered again afterwards.
  edPort->SetValue(static_cast<TSecTransfer>(Index) == TSecTransfer::stImplicit ? ImplicitTlsPort : DefaultSmtpPort);
}

bool TMailSettingsDialog::AskAddress(const QString& Title, QString& Address) {
  // A modal dialog on the stack; its layout and widgets are children of dlg and are destroyed with
  // it.
  QDialog dlg(this);
  dlg.setObjectName("AddressDialog");
  dlg.setWindowTitle(Title);
  auto* layout = new QVBoxLayout(&dlg);
  QLabel* desc = NewDescriptorLabel(&dlg);
  desc->setText(Q(Tr("Address:")));
  layout->addWidget(desc);
  auto* combo = HistoryField(&dlg, "cbText");
  // The combo offers the address history with the given Address as edit text, so editing starts
  // from the old value.
  FillCombo(combo, FAddresses, Address);
  layout->addWidget(combo);
  layout->addLayout(NewOkCancelRow(&dlg));
  PrepareForm(&dlg);
  if (dlg.exec() != QDialog::Accepted) return false;
  // On OK, Address is overwritten even when the result is empty. An empty answer returns false,
  // like Cancel, and leaves the history unchanged.
  Address = combo->currentText().trimmed();
  if (!Address.isEmpty()) AddToHistory(FAddresses, S(Address), DefaultHistoryLength);
  return !Address.isEmpty();
}

void TMailSettingsDialog::AddRecipient() {
  QString address;
  if (!AskAddress(Q(Tr("New mail recipient")), address)) return;
  // MatchFixedString without MatchCaseSensitive compares whole strings case-insensitively. An
  // address that differs only in case therefore selects the existing entry instead of adding a
  // second one.
  const auto found = lbRecipients->findItems(address, Qt::MatchFixedString);
  if (!found.isEmpty()) {
    lbRecipients->setCurrentItem(found.first());
    return;
  }
  lbRecipients->addItem(address);
  lbRecipients->setCurrentRow(lbRecipients->count() - 1);
}

void TMailSettingsDialog::EditRecipient() {
  auto* item = lbRecipients->currentItem();
  if (!item) return;
  // Only the current item's text changes; Cancel or an empty answer leaves it as it was.
  QString address = item->text();
  if (AskAddress(Q(Tr("Edit mail recipient")), address)) item->setText(address);
}

void TMailSettingsDialog::RemoveRecipient() {
  const int row = lbRecipients->currentRow();
  if (row < 0) return;
  const QString text = Q(SafeFormat(Tr("Remove recipient:\r\n%s\r\nfrom list?"), {S(lbRecipients->item(row)->text())}));
  if (!ConfirmText(text)) return;
  // takeItem hands ownership of the item back to the caller, hence the delete.
  delete lbRecipients->takeItem(row);
  // The selection stays on the same row or moves to the new last row. Removing row 2 of 3 leaves a
  // count of 2 and selects row 1; removing the only row gives -1, which means no selection.
  lbRecipients->setCurrentRow(std::min(row, lbRecipients->count() - 1));
}

QStringList TMailSettingsDialog::RecipientList() const {
  QStringList out;
  for (int i = 0; i < lbRecipients->count(); ++i) out << lbRecipients->item(i)->text();
  return out;
}

void TMailSettingsDialog::accept() {
  // The checks run in this order, and each failing check returns without closing the dialog.
  if (cbSmtpServer->currentText().trimmed().isEmpty()) {
    ShowErrorText(Q(Tr("Please specify an SMTP server!")));
    cbSmtpServer->setFocus();
    return;
  }
  if (lbRecipients->count() == 0) {
    ShowErrorText(Q(Tr("Please specify at least one recipient!")));
    // Opens the add prompt right away. Even if a recipient is added, the dialog stays open and OK
    // must be pressed again.
    AddRecipient();
    return;
  }
  // The server and user histories change only here, after both checks pass. Sender and reply-to
  // texts go into FAddresses, which AskAddress also feeds, even in a dialog that is later
  // cancelled.
  PutOnTop(cbSmtpServer, cbSmtpServer->currentText().trimmed());
  PutOnTop(cbUser, cbUser->currentText().trimmed());
  for (QComboBox* c : {cbSender, cbReplyTo}) {
    const QString text = c->currentText().trimmed();
    if (!text.isEmpty()) AddToHistory(FAddresses, S(text), DefaultHistoryLength);
  }
  QDialog::accept();
}

// Data is written only on OK, so a cancelled edit leaves the caller's copy as it was.
bool EditMailSettings(TMailSettingsDialog& Dialog, TMailData& Data) {
  Dialog.SetData(Data);
  if (Dialog.exec() != QDialog::Accepted) return false;
  Data = Dialog.Data();
  return true;
}
