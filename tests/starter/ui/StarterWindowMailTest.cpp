// The main window's "Send mail on errors" and the mail settings it keeps.
#include "common/base/IniFileUtils.h"
#include "starter/StarterMail.h"
#include "starter/ui/StarterWindowFixture.h"

#include <QCheckBox>
#include <QComboBox>

namespace {

using StarterWindowMail = StarterWindowFixture;

// Mail starts disabled, so clicking the box must open the settings dialog and, once it is
// accepted, save mail as enabled with the new sender and a password.
TEST_F(StarterWindowMail, CheckingSendMailKeepsTheSettingsWithTheirPassword) {
  WriteGroups({Group("Daily", {{Task("a.buj"), true}})});
  {
    // The settings file gets a server and recipients but mail turned off, so the checkbox starts
    // unchecked.
    TMemIniFile f(ini);
    f.WriteString("Mail", "SMTP", "smtp.example.org");
    f.WriteString("Mail", "Recipients", "ops@example.org");
    f.WriteBool("Mail", "Enabled", false);
    f.UpdateFile();
  }
  {
    // The address history lives in Arcavo.ini under root, apart from the settings file, and is
    // what the sender combo box offers.
    TMemIniFile history(root / "Arcavo.ini");
    history.WriteString("MailTo", "Address0", "old@example.org");
    history.UpdateFile();
  }
  Open();
  auto* sendMail = Find<QCheckBox>("cbSendMail");
  EXPECT_FALSE(sendMail->isChecked());

  TModalAnswers modal;
  modal.Expect([&](QWidget* dlg) {
    EXPECT_EQ(dlg->objectName(), "MailSettingsDialog");
    // The address history was read when the window was shown.
    EXPECT_EQ(Child<QComboBox>(dlg, "cbSender")->findText("old@example.org"), 0);
    Child<QComboBox>(dlg, "cbSender")->setEditText("backup@example.org");
    // This answer is queued only inside the settings dialog's answer, so it is ready before
    // btPassword opens the password dialog on top of it.
    modal.Expect([](QWidget* pw) {  // the starter's new-password dialog
      TypeInto(pw, "edPassword", "mail-pass-1");
      Click(pw, "btOK");
    });
    Click(dlg, "btPassword");
    Click(dlg, "btOK");
  });
  // The click opens the dialog, and the queued answers run while it is shown; the box counts as
  // checked only after the dialog is accepted.
  Click(w.get(), "cbSendMail");
  EXPECT_TRUE(sendMail->isChecked());
  CloseAndReload();

  TMemIniFile f(ini);
  EXPECT_TRUE(f.ReadBool("Mail", "Enabled", false));
  EXPECT_EQ(f.ReadString("Mail", "Sender", ""), "backup@example.org");
  // The stored password must not be empty and must not contain the typed text, yet
  // LoadStarterMailData must turn it back into that text.
  const std::string stored = f.ReadString("Mail", "Password", "");
  EXPECT_FALSE(stored.empty());
  EXPECT_EQ(stored.find("mail-pass-1"), std::string::npos);
  EXPECT_EQ(LoadStarterMailData(f).Password, "mail-pass-1");
  // Accepting the dialog also puts the new sender and the configured server first in their history
  // lists.
  TMemIniFile history(root / "Arcavo.ini");
  EXPECT_EQ(history.ReadString("MailTo", "Address0", ""), "backup@example.org");
  EXPECT_EQ(history.ReadString("SmtpServer", "History0", ""), "smtp.example.org");
}

}  // namespace
