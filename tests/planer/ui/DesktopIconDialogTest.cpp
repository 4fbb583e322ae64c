/*
 * Opens the desktop-shortcut dialog from the main window and checks the defaults it derives from
 * the schedule name. It then reads back the launcher file written: comment, working folder, and
 * the Exec line with the schedule name and rebuilt switches. A second creation under the same name
 * asks before replacing.
 */
#include "PlanerWindowFixture.h"
#include "planer/ui/DesktopIconDialog.h"
#include "platform/DesktopLauncher.h"
#include <QDialogButtonBox>

using DesktopShortcut = PlanerWindowFixture;

namespace {
// The Exec line of a launcher file.
std::string ExecLine(const std::string& File) {
  const std::string text = ReadFileBytes(File);
  const size_t at = text.find("\nExec=");
  // Returns the text from after "Exec=" to the end of that line, or empty when there is no Exec
  // line.
  return at == std::string::npos ? "" : text.substr(at + 6, text.find('\n', at + 1) - at - 6);
}

void ClickOk(QWidget* Dialog) {
  // The OK button is found by its object name.
  QTest::mouseClick(Dialog->findChild<QPushButton*>("btOK"), Qt::LeftButton);
}
}  // namespace

TEST_F(DesktopShortcut, DefaultsFromTheScheduleAndTheOptionsRebuilt) {
  Open({});
  W->edName->setText("Weekly.full");
  TModalAnswers answers;
  answers.ExpectOf<TDesktopIconDialog>([](TDesktopIconDialog* d) {
    EXPECT_EQ(d->windowTitle(), "Create desktop shortcut for alternating backup");
    // The shortcut name is "AvSched-" plus the schedule name without its extension; the task field
    // keeps the full name.
    EXPECT_EQ(d->edName->text(), "AvSched-Weekly");
    EXPECT_EQ(d->edDescription->text(), "Weekly");
    EXPECT_EQ(d->edTasks->text(), "Weekly.full");
    EXPECT_TRUE(d->edTasks->isReadOnly());
    EXPECT_EQ(d->cbStatus->currentText(), "Close automatically");
    EXPECT_EQ(d->cbAction->currentText(), "None");
    EXPECT_FALSE(d->btErrorActions->isEnabled());
    EXPECT_TRUE(d->cbNoSplash->isChecked());
    EXPECT_TRUE(d->cbChangeable->isChecked());
    EXPECT_TRUE(d->cbParallel->isHidden());
    ClickOk(d);
  });
  Click(W->btShortcut);
  const std::string file = DesktopLauncherPath("AvSched-Weekly");
  ASSERT_FALSE(file.empty());
  const std::string text = ReadFileBytes(file);
  EXPECT_NE(text.find("\nComment=Weekly\n"), std::string::npos) << text;
  // The launcher's working folder is the job folder.
  EXPECT_NE(text.find("\nPath=" + Session.Settings.JobDir + "\n"), std::string::npos) << text;
  EXPECT_NE(ExecLine(file).find(" Weekly.full /prompt:delay /hide /logmode:1 /interactive"), std::string::npos)
      << ExecLine(file);
}

TEST_F(DesktopShortcut, RestartFixedByTheShortcutAndNoKeepsTheOldOne) {
  Open({});
  W->edName->setText("My plan");
  TModalAnswers answers;
  answers.ExpectOf<TDesktopIconDialog>([](TDesktopIconDialog* d) {
    d->cbAction->setCurrentIndex(d->cbAction->findText("Restart"));
    // Choosing an end action enables the error actions.
    EXPECT_TRUE(d->btErrorActions->isEnabled());
    d->cbChangeable->setChecked(false);
    ClickOk(d);
  });
  Click(W->btShortcut);
  const std::string file = DesktopLauncherPath("AvSched-My plan");
  const std::string exec = ExecLine(file);
  // The space makes the name quoted, and the unchecked Changeable box shows as /noaction.
  EXPECT_NE(exec.find(" \"My plan\" /prompt:delay /hide /noaction /end:restart /logmode:1 /interactive"),
            std::string::npos)
      << exec;

  // Again with the same name: No leaves the old shortcut as it was.
  const std::string before = ReadFileBytes(file);
  QStringList texts;
  answers.ExpectOf<TDesktopIconDialog>([](TDesktopIconDialog* d) {
    // Changes the status, so a replacement would differ from the old file.
    d->cbStatus->setCurrentIndex(0);
    ClickOk(d);
  });
  answers.No(&texts);
  Click(W->btShortcut);
  EXPECT_EQ(texts.join("|"), "Replace existing desktop shortcut: AvSched-My plan?");
  EXPECT_EQ(ReadFileBytes(file), before);
}
