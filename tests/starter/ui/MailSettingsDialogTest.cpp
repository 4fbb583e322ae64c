/*
 * Drives the mail settings dialog through its widgets, looked up by object name, to check that
 * SetData and Data round-trip the fields, that choosing a security mode sets the port, and that
 * recipients are added, edited and removed. It also checks that OK demands a server and a
 * recipient and updates the histories, and that EditMailSettings writes back only on OK. Modal
 * dialogs opened by a click are answered by handlers queued on a TModalAnswers before that click,
 * in the order the dialogs appear.
 */
#include "starter/ui/MailSettingsDialog.h"
#include "support/ui/ModalAnswers.h"
#include "support/ui/WidgetDriving.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

// Collects the row texts top to bottom so a whole list can be compared with one QStringList.
QStringList Items(QListWidget* List) {
  QStringList out;
  for (int i = 0; i < List->count(); ++i) out << List->item(i)->text();
  return out;
}

// Answers the address input: checks its title, types Address, OK.
void AnswerAddress(TModalAnswers& Modal, const QString& Title, const QString& Address) {
  Modal.Expect([=](QWidget* dlg) {
    EXPECT_EQ(dlg->windowTitle(), Title);
    auto* combo = Child<QComboBox>(dlg, "cbText");
    // Without a cbText combo box the handler neither types nor clicks OK, so only the title check
    // has run.
    if (!combo) return;
    combo->setEditText(Address);
    Click(dlg, "btOK");
  });
}

// Default data with the fields the dialog edits set to non-default values; Subject stays at its
// default. Recipients holds one plain address and one quoted display-name address.
TMailData Filled() {
  TMailData d = DefaultMailData();
  d.SMTP = "smtp.example.org";
  d.Port = 587;
  d.Username = "me";
  d.Password = "abc";
  d.Sender = "Backup";
  d.ReplyTo = "me@example.org";
  d.Recipients = "a@example.org,\"Chef <c@example.org>\"";
  d.SecureMode = TSecTransfer::stRequired;
  d.Enabled = true;
  return d;
}

TEST(MailSettingsDialog, FieldsRoundTripAndThePasswordStaysHidden) {
  TMailSettingsDialog dlg;
  dlg.SetData(Filled());
  dlg.show();
  // The password is masked as one U+25CF bullet per character, 3 for "abc", and this dialog keeps
  // the show-password box hidden.
  EXPECT_EQ(Child<QLineEdit>(&dlg, "edPassword")->text(), QString(3, QChar(0x25CF)));
  EXPECT_FALSE(Child<QCheckBox>(&dlg, "cbShowPassword")->isVisibleTo(&dlg));
  // The comma-separated Recipients string becomes one row per address, with the quotes around the
  // display-name entry dropped.
  EXPECT_EQ(Items(Child<QListWidget>(&dlg, "lbRecipients")), (QStringList{"a@example.org", "Chef <c@example.org>"}));
  TMailData d = dlg.Data();
  const TMailData f = Filled();
  EXPECT_EQ(d.SMTP, f.SMTP);
  EXPECT_EQ(d.Port, f.Port);
  EXPECT_EQ(d.Username, f.Username);
  EXPECT_EQ(d.Password, f.Password);
  EXPECT_EQ(d.Sender, f.Sender);
  EXPECT_EQ(d.ReplyTo, f.ReplyTo);
  EXPECT_EQ(d.Recipients, f.Recipients);
  EXPECT_EQ(d.Subject, f.Subject);
  EXPECT_EQ(d.SecureMode, f.SecureMode);
  EXPECT_TRUE(d.Enabled);

  // The password button takes a new password, shown masked.
  dlg.EnterPassword = [](QWidget*, QString& pw) {
    pw = "longer-secret";
    return true;
  };
  // The EnterPassword hook stands in for the password dialog; returning true takes pw, and the
  // mask follows its length: 13 bullets for "longer-secret".
  Click(&dlg, "btPassword");
  EXPECT_EQ(Child<QLineEdit>(&dlg, "edPassword")->text(), QString(13, QChar(0x25CF)));
  EXPECT_EQ(dlg.Data().Password, "longer-secret");
}

TEST(MailSettingsDialog, ChoosingTheSecurityModeSetsThePort) {
  TMailSettingsDialog dlg;
  dlg.SetData(Filled());
  auto* secure = Child<QComboBox>(&dlg, "cbSecure");
  auto* port = Child<QSpinBox>(&dlg, "edPort");
  dlg.show();
  secure->setFocus();
  // From stRequired one Down step reaches index 3 and sets port 465; Up returns to index 2, which
  // sets port 25 in place of Filled's 587 and still maps to stRequired.
  QTest::keyClick(secure, Qt::Key_Down);  // "Always (implicit)"
  EXPECT_EQ(secure->currentIndex(), 3);
  EXPECT_EQ(port->value(), 465);
  QTest::keyClick(secure, Qt::Key_Up);
  EXPECT_EQ(port->value(), 25);
  EXPECT_EQ(dlg.Data().SecureMode, TSecTransfer::stRequired);
}

TEST(MailSettingsDialog, RecipientListEditing) {
  TModalAnswers Modal;
  TMailSettingsDialog dlg;
  dlg.SetData(Filled());
  dlg.show();
  auto* list = Child<QListWidget>(&dlg, "lbRecipients");

  AnswerAddress(Modal, "New mail recipient", "new@example.org");
  Click(&dlg, "btAddRecipient");
  AnswerAddress(Modal, "New mail recipient", "a@example.org");  // already there
  Click(&dlg, "btAddRecipient");
  EXPECT_EQ(Items(list), (QStringList{"a@example.org", "Chef <c@example.org>", "new@example.org"}));
  EXPECT_EQ(list->currentRow(), 0);

  list->setCurrentRow(2);
  AnswerAddress(Modal, "Edit mail recipient", "changed@example.org");
  Click(&dlg, "btEditRecipient");
  QStringList texts;
  // Remove asks for confirmation; No keeps all 3 rows and captures the question, which names the
  // address, and the following Yes removes it.
  Modal.No(&texts);
  Click(&dlg, "btRemoveRecipient");
  EXPECT_TRUE(texts.join("\n").contains("changed@example.org")) << texts.join("\n").toStdString();
  EXPECT_EQ(Items(list).size(), 3);
  Modal.Yes();
  Click(&dlg, "btRemoveRecipient");
  EXPECT_EQ(Items(list), (QStringList{"a@example.org", "Chef <c@example.org>"}));
  // The addresses typed went into the history.
  const auto addresses = dlg.Histories().Addresses;
  EXPECT_NE(std::find(addresses.begin(), addresses.end(), "changed@example.org"), addresses.end());
}

// Sends OK with an empty server and no recipients, expecting one refusal per missing field before
// the dialog is accepted.
TEST(MailSettingsDialog, OkNeedsServerAndRecipient) {
  TModalAnswers Modal;
  TMailSettingsDialog dlg;
  TMailData d = Filled();
  d.SMTP = "";
  d.Recipients = "";
  dlg.SetData(d);
  dlg.SetHistories({{"old.server"}, {}, {"old@example.org"}});
  dlg.show();

  QStringList texts;
  Modal.Ok(&texts);
  Click(&dlg, "btOK");
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_TRUE(texts.join("\n").contains("Please specify an SMTP server!"));
  auto* server = Child<QComboBox>(&dlg, "cbSmtpServer");
  EXPECT_TRUE(dlg.focusWidget() == server || dlg.focusWidget() == server->lineEdit());

  server->setEditText("smtp.example.org");
  texts.clear();
  Modal.Ok(&texts);
  // After the recipient message, the dialog opens the new-recipient input itself, so its answer is
  // queued right behind the Ok.
  AnswerAddress(Modal, "New mail recipient", "ops@example.org");  // the input opens at once
  Click(&dlg, "btOK");
  EXPECT_TRUE(texts.join("\n").contains("Please specify at least one recipient!"));
  EXPECT_TRUE(dlg.isVisible());

  // Server and recipient are both set now, so this OK is accepted and Recipients holds just the
  // typed address.
  Click(&dlg, "btOK");
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.Data().Recipients, "ops@example.org");
  const TMailHistories h = dlg.Histories();
  EXPECT_EQ(h.Servers, (std::vector<std::string>{"smtp.example.org", "old.server"}));
  // Sender and reply-to were put on top of the address history.
  ASSERT_GE(h.Addresses.size(), 3u);
  EXPECT_EQ(h.Addresses[0], "me@example.org");
  EXPECT_EQ(h.Addresses[1], "Backup");
}

// EditMailSettings runs the dialog on d: after Cancel it returns false and d keeps its server,
// after OK it returns true and d takes the edited value.
TEST(MailSettingsDialog, CancelKeepsTheSettings) {
  TModalAnswers Modal;
  TMailSettingsDialog dlg;
  TMailData d = Filled();
  Modal.Expect([](QWidget* w) {
    Child<QComboBox>(w, "cbSmtpServer")->setEditText("changed");
    Click(w, "btCancel");
  });
  EXPECT_FALSE(EditMailSettings(dlg, d));
  EXPECT_EQ(d.SMTP, "smtp.example.org");
  Modal.Expect([](QWidget* w) {
    Child<QComboBox>(w, "cbSmtpServer")->setEditText("changed");
    Click(w, "btOK");
  });
  EXPECT_TRUE(EditMailSettings(dlg, d));
  EXPECT_EQ(d.SMTP, "changed");
}

}  // namespace
