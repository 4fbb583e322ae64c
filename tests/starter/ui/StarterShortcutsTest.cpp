/*
 * Tests the shortcut dialog, which spreads a starter command line over group, end-action and
 * option controls, checks its entries and rebuilds the line on OK. It also tests the functions
 * built on it: CreateDesktopShortcut writes a .desktop launcher into the XDG desktop folder, and
 * CreateStarterTask and EditStarterTask follow the dialog with the schedule wizard against an
 * in-memory task backend. Each dialog is answered by a TModalAnswers handler queued before the
 * call that opens it, in the order the dialogs appear.
 */
#include "starter/ui/ShortcutDialog.h"
#include "starter/ui/StarterShortcuts.h"

#include "support/ui/WidgetDriving.h"
#include "support/ScopedEnv.h"
#include "support/TestEnv.h"
#include "tasksched/ui/SchedulerFixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

namespace {
// The groups offered in every case; "Weekly tasks" contains a space, so rebuilt lines quote it.
const QStringList Groups = {"Daily", "Weekly tasks", "Monthly"};

// Sets each row's selection by whether its text is in Names, so any earlier selection is cleared.
void SelectGroups(QWidget* w, const QStringList& Names) {
  auto* list = Child<QListWidget>(w, "lbGroups");
  for (int i = 0; i < list->count(); ++i) list->item(i)->setSelected(Names.contains(list->item(i)->text()));
}
}  // namespace

// end:poweroff preselects "Shutdown"; the lock box shows only for desktop
// shortcuts; OK rebuilds the command line in the starter's order.
TEST(ShortcutDialog, PresetAndRebuild) {
  TModalAnswers Modal;
  TShortcutDialog d;
  // The options are out of the starter's order; Execute spreads them over the controls and writes
  // the rebuilt line back into line.
  QString line = "Monthly /force /end:poweroff /term /logmode:1 /ini:/s/a.ini", name = "Backup";
  Modal.Expect([](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), "Create Windows Scheduled Task");
    EXPECT_EQ(Child<QPushButton>(w, "btOK")->text(), "Next");
    // /end:poweroff checks rbShutdown, /term cbTerminate and /logmode:1 cbWriteLog; the /ini: path
    // becomes the tooltip, and only Monthly is preselected.
    EXPECT_TRUE(Child<QRadioButton>(w, "rbShutdown")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(w, "cbTerminate")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(w, "cbWriteLog")->isChecked());
    // The lock-screen box is hidden because the desktop flag passed to Execute is false.
    EXPECT_FALSE(Child<QCheckBox>(w, "cbLockScreen")->isVisible());
    EXPECT_EQ(Child<QLabel>(w, "lbSettingsPath")->toolTip(), "/s/a.ini");
    EXPECT_EQ(Child<QListWidget>(w, "lbGroups")->selectedItems().size(), 1);
    // Standby disables and unchecks terminate, so the rebuilt line drops /term and ends with
    // /suspend:standby.
    Click(w, "rbStandby");  // no terminate with standby
    EXPECT_FALSE(Child<QCheckBox>(w, "cbTerminate")->isEnabled());
    EXPECT_FALSE(Child<QCheckBox>(w, "cbTerminate")->isChecked());
    SelectGroups(w, {"Daily", "Weekly tasks"});
    Click(w, "btOK");
  });
  ASSERT_TRUE(d.Execute("Create Windows Scheduled Task", "Name of task:", "Next", line, name, Groups, false, "/home/u"));
  // Groups come first, quoted where they contain a space, then /force, /ini:, /logmode:1 and the
  // end action.
  EXPECT_EQ(line, "Daily \"Weekly tasks\" /force /ini:/s/a.ini /logmode:1 /suspend:standby");
  EXPECT_EQ(name, "Backup");
}

// No group, no name or a name no file may have keeps the dialog open.
TEST(ShortcutDialog, Validation) {
  TModalAnswers Modal;
  TShortcutDialog d;
  QString line, name;
  QStringList errors;
  // An Ok answer is queued before each of the three failing clicks (no group, no name, invalid
  // characters); the last click needs none.
  Modal.Expect([&](QWidget* w) {
    Modal.Ok(&errors);
    Click(w, "btOK");
    SelectGroups(w, {"Daily"});
    Modal.Ok(&errors);
    Click(w, "btOK");
    // The colon is one of the characters a name may not contain.
    Child<QLineEdit>(w, "edName")->setText("Daily: all");
    Modal.Ok(&errors);
    Click(w, "btOK");
    EXPECT_TRUE(w->isVisible());
    Child<QLineEdit>(w, "edName")->setText("Daily all");
    Click(w, "btOK");
  });
  ASSERT_TRUE(d.Execute("t", "Name of shortcut:", "OK", line, name, Groups, true, "/home/u"));
  const QString all = errors.join("\n");
  EXPECT_TRUE(all.contains("Please select at least one backup group!")) << all.toStdString();
  EXPECT_TRUE(all.contains("Please specify a name for this task!"));
  EXPECT_TRUE(all.contains("\"Daily: all\" contains invalid characters (* ? < > : \" / \\ |)!"));
  EXPECT_EQ(name, "Daily all");
  // From an empty start line the rebuilt line holds only the selected group and /force.
  EXPECT_EQ(line, "Daily /force");
}

// The launcher goes to the desktop folder; an existing one is replaced only
// after Yes.
TEST(StarterShortcuts, DesktopShortcutReplacedOnlyAfterConfirmation) {
  // HOME and XDG_CONFIG_HOME point at a temporary folder whose user-dirs.dirs names $HOME/Desktop,
  // so the launcher lands in home/Desktop.
  ScopedTempDir home;
  ScopedEnv h("HOME", home.Path());
  ScopedEnv cfg("XDG_CONFIG_HOME", home / "config");
  ScopedEnv path("PATH", "/nonexistent");  // no gio
  std::filesystem::create_directories(home / "config");
  std::ofstream(home / "config/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n";
  const std::string file = home / "Desktop/Nightly backup.desktop";

  TModalAnswers Modal;
  // Queues a handler that selects Chosen, names the shortcut "Nightly backup", ticks lock screen
  // and presses OK; the file name is that name plus .desktop.
  auto Dialog = [&](const QStringList& Chosen) {
    Modal.Expect([Chosen](QWidget* w) {
      EXPECT_EQ(w->windowTitle(), "Create Desktop shortcut");
      EXPECT_TRUE(Child<QCheckBox>(w, "cbLockScreen")->isVisible());
      EXPECT_TRUE(Child<QCheckBox>(w, "cbWriteLog")->isChecked());
      SelectGroups(w, Chosen);
      Child<QLineEdit>(w, "edName")->setText("Nightly backup");
      Click(w, "cbLockScreen");
      Click(w, "btOK");
    });
  };
  Dialog({"Weekly tasks"});
  // The Exec line is StarterProgram followed by the rebuilt arguments, /lockscreen last.
  CreateDesktopShortcut(nullptr, Groups, "", StarterProgram);
  const std::string first = ReadFileBytes(file);
  EXPECT_NE(first.find("Exec=/opt/arcavo/AvStarter \"Weekly tasks\" /force /logmode:1 /lockscreen\n"), std::string::npos)
      << first;

  Dialog({"Daily"});
  QStringList question;
  // Answering the replace question with No leaves the file byte for byte as before.
  Modal.No(&question);
  CreateDesktopShortcut(nullptr, Groups, "", StarterProgram);
  EXPECT_TRUE(question.join("\n").contains("Replace existing desktop shortcut \"Nightly backup\"?"));
  EXPECT_EQ(ReadFileBytes(file), first);

  Dialog({"Daily"});
  // After Yes the launcher is rewritten for Daily.
  Modal.Yes();
  CreateDesktopShortcut(nullptr, Groups, "", StarterProgram);
  EXPECT_NE(ReadFileBytes(file).find("Exec=/opt/arcavo/AvStarter Daily /force"), std::string::npos);
}

// "Create Windows Scheduled Task": the shortcut dialog, then the wizard.
TEST(StarterShortcuts, CreateAndEditScheduledTask) {
  // TSchedulerFixture supplies the scheduler and the in-memory Backend that the created task is
  // looked up in.
  TSchedulerFixture f;
  TModalAnswers Modal;
  Modal.Expect([](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), "Create Windows Scheduled Task");
    SelectGroups(w, {"Weekly tasks"});
    Child<QLineEdit>(w, "edName")->setText("Nightly");
    Click(w, "btOK");
  });
  // The wizard is answered by two Next clicks.
  Modal.Expect([](QWidget* w) {
    EXPECT_EQ(w->objectName(), "TaskScheduleDialog");
    Click(w, "btNext");
    Click(w, "btNext");
  });
  CreateStarterTask(nullptr, f.Scheduler.get(), 0, Groups, "", StarterProgram);
  // The task is stored as "\Starter-" followed by the shortcut name.
  TMemoryTaskBackend::TTask* task = f.Backend->Find("\\Starter-Nightly");
  ASSERT_NE(task, nullptr);
  // The action's arguments are the rebuilt command line without the program.
  EXPECT_EQ(task->Definition.Actions.at(0).Arguments, "\"Weekly tasks\" /force /logmode:1");

  // Editing: the task is chosen, its arguments edited, then the wizard.
  Modal.Expect([](QWidget* w) {
    // Editing first lists the matching scheduled tasks; the one created above is the only one.
    EXPECT_EQ(w->objectName(), "SelectSchedTaskDialog");
    EXPECT_EQ(Child<QTreeWidget>(w, "lvTasks")->topLevelItemCount(), 1);
    Click(w, "btEdit");
  });
  Modal.Expect([](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), "Edit Windows Scheduled Task");
    // The dialog preselects the group parsed from the stored arguments; rbRestart adds
    // /end:restart.
    EXPECT_EQ(Child<QListWidget>(w, "lbGroups")->selectedItems().at(0)->text(), "Weekly tasks");
    Click(w, "rbRestart");
    Click(w, "btOK");
  });
  Modal.Expect([](QWidget* w) {
    // The wizard opens on the task's existing schedule, which is kept: still one trigger
    // afterwards.
    EXPECT_EQ(Child<QLabel>(w, "lbScheduleCaption")->text(), "1st Schedule");
    Click(w, "btNext");
    Click(w, "btNext");
  });
  EditStarterTask(nullptr, f.Scheduler.get(), 0, Groups, "", StarterProgram);
  task = f.Backend->Find("\\Starter-Nightly");
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->Definition.Actions.at(0).Arguments, "\"Weekly tasks\" /force /logmode:1 /end:restart");
  EXPECT_EQ(task->Definition.Triggers.size(), 1u);
}

// Without tasks, editing says so and offers a new one; without a
// scheduler, its status is the message.
TEST(StarterShortcuts, NoTaskOrNoScheduler) {
  TSchedulerFixture f;
  TModalAnswers Modal;
  QStringList texts;
  // The first box gets Ok and the next No; both texts are collected, so the second is the offer to
  // create a task, declined.
  Modal.Ok(&texts);
  Modal.No(&texts);
  EditStarterTask(nullptr, f.Scheduler.get(), 0, Groups, "", StarterProgram);
  EXPECT_TRUE(texts.join("\n").contains("No scheduled tasks using AvStarter found!")) << texts.join("\n").toStdString();
  EXPECT_TRUE(texts.join("\n").contains("Create new task?"));

  texts.clear();
  Modal.Ok(&texts);
  // With no scheduler and a not-running status a single message appears, and Pending 0 shows no
  // queued answer is left over.
  CreateStarterTask(nullptr, nullptr, TaskErrServiceNotRunning, Groups, "", StarterProgram);
  EXPECT_EQ(texts.size(), 1);
  EXPECT_EQ(Modal.Pending(), 0u);
}
