#include "common/base/IniFileUtils.h"
#include "starter/ui/MailControls.h"
#include "support/TestEnv.h"
#include "support/ui/ModalAnswers.h"
#include "support/ui/WidgetDriving.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <filesystem>

namespace {

struct Window {
  QWidget Form;
  QCheckBox* SendMail = new QCheckBox("Send mail on errors", &Form);
  QPushButton* Settings = new QPushButton("Settings for automatic E-Mail delivery after backup", &Form);
  TMailData Data = DefaultMailData();
  ScopedTempDir Dir;
  TMailControls Controls;
  Window() : Controls(&Form, SendMail, Settings, Data, Dir / "Arcavo.ini") {
    Data.SMTP = "smtp.example.org";
    Data.Recipients = "ops@example.org";
  }
};

// Answers the settings dialog: checks the enabling box's state and caption,
// sets it to Enable, then OK or Cancel.
void AnswerSettings(TModalAnswers& Modal, bool ExpectEnabled, bool Enable, bool Ok, const char* Server = nullptr) {
  Modal.Expect([=](QWidget* dlg) {
    auto* box = Child<QCheckBox>(dlg, "cbEnabled");
    if (!box) return;
    EXPECT_EQ(box->isChecked(), ExpectEnabled);
    EXPECT_EQ(box->text(), "Send mail on errors");
    box->setChecked(Enable);
    if (Server) Child<QComboBox>(dlg, "cbSmtpServer")->setEditText(Server);
    Click(dlg, Ok ? "btOK" : "btCancel");
  });
}

TEST(MailControls, CheckingTheBoxAsksForTheSettings) {
  TModalAnswers Modal;
  Window w;
  EXPECT_FALSE(w.SendMail->isChecked());

  AnswerSettings(Modal, true, true, true);
  w.SendMail->click();
  EXPECT_TRUE(w.Data.Enabled);
  EXPECT_TRUE(w.SendMail->isChecked());

  w.SendMail->click();  // unchecking turns mail off without asking
  EXPECT_FALSE(w.Data.Enabled);
  EXPECT_EQ(Modal.Answered(), 1);

  AnswerSettings(Modal, true, true, false, "other.example.org");  // Cancel
  w.SendMail->click();
  EXPECT_FALSE(w.SendMail->isChecked());
  EXPECT_FALSE(w.Data.Enabled);
  EXPECT_EQ(w.Data.SMTP, "smtp.example.org");

  AnswerSettings(Modal, true, false, true, "other.example.org");  // OK with the box cleared
  w.SendMail->click();
  EXPECT_FALSE(w.SendMail->isChecked());
  EXPECT_FALSE(w.Data.Enabled);
  EXPECT_EQ(w.Data.SMTP, "other.example.org");

  AnswerSettings(Modal, false, true, true);  // the button, any time
  w.Settings->click();
  EXPECT_TRUE(w.SendMail->isChecked());
  EXPECT_TRUE(w.Data.Enabled);
}

TEST(MailControls, HistoriesOnlyWhenTheWindowWasShown) {
  TModalAnswers Modal;
  {
    Window w;
    AnswerSettings(Modal, false, true, true);
    w.Settings->click();
    w.Controls.SaveHistories();
    EXPECT_FALSE(std::filesystem::exists(w.Dir / "Arcavo.ini"));
  }
  Window w;
  {
    TMemIniFile ini(w.Dir / "Arcavo.ini");
    ini.WriteString("SmtpServer", "History0", "old.example.org");
    ini.UpdateFile();
  }
  w.Controls.WindowShown();
  Modal.Expect([](QWidget* dlg) {
    auto* server = Child<QComboBox>(dlg, "cbSmtpServer");
    EXPECT_EQ(server->findText("old.example.org"), 0);
    Click(dlg, "btOK");
  });
  w.Settings->click();
  w.Controls.SaveHistories();
  TMemIniFile ini(w.Dir / "Arcavo.ini");
  EXPECT_EQ(ini.ReadString("SmtpServer", "History0", ""), "smtp.example.org");
  EXPECT_EQ(ini.ReadString("SmtpServer", "History1", ""), "old.example.org");
}

}  // namespace
