// The starter's password dialogs: the run-time prompt and the new password
// with its confirmation, minimum length and quality bar.
#include "starter/StarterPasswords.h"
#include "starter/ui/PasswordDialogs.h"
#include "starter/ui/QualityBar.h"
#include "support/ui/WidgetDriving.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>

namespace {
// Types into both fields of the new-password dialog and presses OK.
void Enter(QWidget* Dlg, const QString& Password, const QString& Repeat) {
  TypeInto(Dlg, "edPassword", Password);
  TypeInto(Dlg, "edConfirm", Repeat);
  Click(Dlg, "btOK");
}
}  // namespace

// "Use fixed password": minimum length 2, confirmation. A one-character
// password and two different entries are refused with their messages (the
// dialog stays open, the focus goes to the field to correct); two equal
// entries are taken.
TEST(EnterNewPassword, RefusesShortAndDifferentEntriesThenTakesTheMatch) {
  TModalAnswers Modal;
  QStringList messages;
  Modal.Expect([&](QWidget* dlg) {
    EXPECT_EQ(dlg->windowTitle(), "User name: bob");
    EXPECT_TRUE(Child<QCheckBox>(dlg, "cbShowPassword")->isHidden());
    EXPECT_EQ(Child<QLineEdit>(dlg, "edPassword")->echoMode(), QLineEdit::Password);
    TModalAnswers inner;
    inner.Ok(&messages);
    Enter(dlg, "a", "a");
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->focusWidget(), Child<QLineEdit>(dlg, "edPassword"));
    inner.Ok(&messages);
    Enter(dlg, "ab", "ac");
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->focusWidget(), Child<QLineEdit>(dlg, "edConfirm"));
    Enter(dlg, "ab", "ab");
  });
  TSecretBytes password(std::string("old"));
  ASSERT_TRUE(EnterNewPassword("User name: bob", 2, false, true, password));
  EXPECT_EQ(password.Bytes(), "ab");
  ASSERT_EQ(messages.size(), 2);
  EXPECT_TRUE(messages[0].contains("Minimum length of password is 2 characters")) << messages[0].toStdString();
  EXPECT_TRUE(messages[1].contains("Passwords do not match!")) << messages[1].toStdString();
}

// An empty password is accepted (it means "no fixed password"); Cancel
// leaves the caller's password as it was.
TEST(EnterNewPassword, EmptyIsAcceptedCancelKeepsThePassword) {
  TModalAnswers Modal;
  Modal.Expect([](QWidget* dlg) { Enter(dlg, "", ""); });
  TSecretBytes password(std::string("old"));
  ASSERT_TRUE(EnterNewPassword("T", 2, false, true, password));
  EXPECT_TRUE(password.Empty());

  Modal.Expect([](QWidget* dlg) {
    TypeInto(dlg, "edPassword", "typed");
    Click(dlg, "btCancel");
  });
  password = TSecretBytes(std::string("kept"));
  EXPECT_FALSE(EnterNewPassword("T", 2, false, true, password));
  EXPECT_EQ(password.Bytes(), "kept");
}

// The mail dialog's use: no confirmation (the repeat field is hidden and
// anything is taken), the existing password shown in both fields and the
// "Show password" toggle unmasking them.
TEST(EnterNewPassword, ShowExistingWithoutConfirmation) {
  TModalAnswers Modal;
  Modal.Expect([](QWidget* dlg) {
    auto* edit = Child<QLineEdit>(dlg, "edPassword");
    EXPECT_TRUE(Child<QLineEdit>(dlg, "edConfirm")->isHidden());
    EXPECT_EQ(edit->text(), "current");
    Click(dlg, "cbShowPassword");
    EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(Child<QLineEdit>(dlg, "edConfirm")->echoMode(), QLineEdit::Normal);
    Click(dlg, "cbShowPassword");
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    TypeInto(dlg, "edPassword", "x");
    Click(dlg, "btOK");
  });
  TSecretBytes password(std::string("current"));
  ASSERT_TRUE(EnterNewPassword("Mail", 8, true, false, password));
  EXPECT_EQ(password.Bytes(), "x");
}

// The bar follows the first field as it is typed: 0% while the text is
// shorter than the minimum, then the password's rating.
TEST(EnterNewPassword, QualityBarFollowsTheTyping) {
  TModalAnswers Modal;
  Modal.Expect([](QWidget* dlg) {
    auto* bar = Child<TQualityBar>(dlg, "pbQuality");
    auto* edit = Child<QLineEdit>(dlg, "edPassword");
    EXPECT_EQ(bar->Percent(), 0);
    QTest::keyClicks(edit, "Ab3$x");
    EXPECT_EQ(bar->Percent(), 0) << "5 characters are below the minimum of 8";
    QTest::keyClicks(edit, "Yz9#");
    EXPECT_GT(PasswordQuality("Ab3$xYz9#"), 0);
    EXPECT_EQ(bar->Percent(), PasswordQuality("Ab3$xYz9#"));
    Click(dlg, "btCancel");
  });
  TSecretBytes password;
  EnterNewPassword("Mail", 8, false, false, password);
}

// Red at the left edge, yellow in the middle, green (0, 128, 0) at the right.
TEST(QualityBar, GradientFromRedOverYellowToGreen) {
  EXPECT_EQ(TQualityBar::GradientColor(0, 200), QColor(255, 0, 0));
  EXPECT_EQ(TQualityBar::GradientColor(50, 200), QColor(255, 128, 0));
  EXPECT_EQ(TQualityBar::GradientColor(100, 200), QColor(255, 255, 0));
  EXPECT_EQ(TQualityBar::GradientColor(199, 200), QColor(0, 128, 0));
  TQualityBar bar;
  bar.SetPercent(130);
  EXPECT_EQ(bar.Percent(), 100);
  bar.SetPercent(-1);
  EXPECT_EQ(bar.Percent(), 0);
}

// The run-time prompt: the prompt's lines, "Paste from clipboard" replacing
// the field, OK returning the text (also an empty one), Cancel nothing.
TEST(AskPassword, PromptPasteOkAndCancel) {
  QApplication::clipboard()->setText("from clipboard");
  TModalAnswers Modal;
  Modal.Expect([](QWidget* dlg) {
    EXPECT_EQ(dlg->windowTitle(), "AvStarter");
    EXPECT_EQ(Child<QLabel>(dlg, "laPrompt")->text(), "line one\nline two");
    TypeInto(dlg, "edPassword", "typed");
    Click(dlg, "btPaste");
    EXPECT_EQ(Child<QLineEdit>(dlg, "edPassword")->text(), "from clipboard");
    Click(dlg, "btOK");
  });
  TSecretBytes password;
  ASSERT_TRUE(AskPassword("AvStarter", "line one\r\nline two", password));
  EXPECT_EQ(password.Bytes(), "from clipboard");

  Modal.Expect([](QWidget* dlg) { Click(dlg, "btOK"); });
  ASSERT_TRUE(AskPassword("AvStarter", "p", password));
  EXPECT_TRUE(password.Empty());

  Modal.Expect([](QWidget* dlg) {
    TypeInto(dlg, "edPassword", "typed");
    Click(dlg, "btCancel");
  });
  password = TSecretBytes(std::string("kept"));
  EXPECT_FALSE(AskPassword("AvStarter", "p", password));
  EXPECT_EQ(password.Bytes(), "kept");
}
