// The AvStarter window's editing: groups, tasks, options and the password
// controls, checked in the settings file the window writes when it closes.
#include "starter/StarterPasswords.h"
#include "starter/ui/StarterWindowFixture.h"
#include "support/ui/ScriptedFileChooser.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

struct StarterWindowGroups : StarterWindowFixture {};

namespace {
void AnswerText(TModalAnswers& Modal, const QString& Title, const QString& Text) {
  Modal.Expect([=](QWidget* dlg) {
    EXPECT_EQ(dlg->windowTitle(), Title);
    TypeInto(dlg, "edText", Text);
    Click(dlg, "btOK");
  });
}

QStringList ComboTexts(QComboBox* Combo) {
  QStringList texts;
  for (int i = 0; i < Combo->count(); ++i) texts << Combo->itemText(i);
  return texts;
}
}  // namespace

// Adding a group, adding one whose name differs only in case (offered for
// editing instead), then the list editor: a rename, a removal and a move.
// The groups kept keep their tasks under their new names and order.
TEST_F(StarterWindowGroups, AddAndEditTheGroupList) {
  const std::string a = Task("a.buj"), b = Task("b.buj"), c = Task("c.buj");
  WriteGroups({Group("Daily", {{a, true}, {b, false}}), Group("Weekly", {{c, true}})});
  Open();
  EXPECT_EQ(ComboTexts(Groups()), QStringList({"Daily", "Weekly"}));
  EXPECT_EQ(TaskTexts(), QStringList({QString::fromStdString(a) + "+", QString::fromStdString(b) + "-"}));

  TModalAnswers Modal;
  AnswerText(Modal, "Add new group", "Monthly");
  Press("btAddGroup");
  EXPECT_EQ(Groups()->currentText(), "Monthly");
  EXPECT_TRUE(TaskTexts().isEmpty());

  QStringList question;
  AnswerText(Modal, "Add new group", "weekly");
  Modal.Yes(&question);
  Press("btAddGroup");
  EXPECT_TRUE(question.join("").contains("Group \"weekly\" already exists - Edit?")) << question.join("|").toStdString();
  EXPECT_EQ(Groups()->count(), 3);
  EXPECT_EQ(Groups()->currentText(), "Weekly");

  Modal.Expect([](QWidget* dlg) {
    auto* list = Child<QListWidget>(dlg, "lbGroups");
    list->setCurrentRow(1);  // Weekly
    TModalAnswers inner;
    AnswerText(inner, "Rename", "Sunday");
    Click(dlg, "btRename");
    Click(dlg, "btUp");
    list->setCurrentRow(2);  // Monthly
    Click(dlg, "btRemove");
    list->setCurrentRow(1);  // Daily
    Click(dlg, "btOK");
  });
  Press("btEditGroups");
  EXPECT_EQ(ComboTexts(Groups()), QStringList({"Sunday", "Daily"}));
  EXPECT_EQ(Groups()->currentText(), "Daily") << "the editor's selection becomes the current group";

  const TStarterSettings s = CloseAndReload();
  ASSERT_EQ(s.Groups.size(), 2u);
  EXPECT_EQ(s.Groups[0].Desc, "Sunday");
  EXPECT_EQ(s.Groups[0].Tasks, std::vector<std::string>({c + "|1"}));
  EXPECT_EQ(s.Groups[1].Desc, "Daily");
  EXPECT_EQ(s.Groups[1].Tasks, std::vector<std::string>({a + "|1", b + "|0"}));
  EXPECT_EQ(s.LastTask, "Daily");
}

// Removing every group leaves one new group; a window on an empty
// settings file starts with one too.
TEST_F(StarterWindowGroups, AnEmptyListGetsANewGroup) {
  Open();
  EXPECT_EQ(ComboTexts(Groups()), QStringList({"New group"}));
  TModalAnswers Modal;
  AnswerText(Modal, "Add new group", "Other");
  Press("btAddGroup");
  Modal.Expect([](QWidget* dlg) {
    Child<QListWidget>(dlg, "lbGroups")->selectAll();
    Click(dlg, "btRemove");
    Click(dlg, "btOK");
  });
  Press("btEditGroups");
  EXPECT_EQ(ComboTexts(Groups()), QStringList({"New group"}));
  EXPECT_EQ(w->TaskIndex(), 0);
}

// Tasks added through the file dialog (several at once, checked), moved,
// removed and unchecked; the options with the controls that depend on
// "Parallel processing of tasks" and on the status window mode; switching
// groups keeps what was shown.
TEST_F(StarterWindowGroups, TasksAndOptions) {
  const std::string a = Task("a.buj"), b = Task("b.buj"), c = Task("c.buj"), d = Task("d.buj");
  WriteGroups({Group("Daily", {{a, true}}), Group("Weekly", {})});
  Open();
  TScriptedFileChooser files;
  files.ChooseFiles({QString::fromStdString(b), QString::fromStdString(c), QString::fromStdString(d)});
  Press("btAddTask");
  ASSERT_EQ(files.Requests.size(), 1u);
  EXPECT_EQ(files.Requests[0].Request.Title, "Select backup task");
  EXPECT_EQ(files.Requests[0].Request.Filters, QStringList({"Backup tasks (*.buj)", "all (*)"}));
  const QString qa = QString::fromStdString(a), qb = QString::fromStdString(b), qc = QString::fromStdString(c),
                qd = QString::fromStdString(d);
  EXPECT_EQ(TaskTexts(), QStringList({qa + "+", qb + "+", qc + "+", qd + "+"}));
  auto* list = Find<QListWidget>("lvTasks");
  list->setCurrentRow(3);
  Press("btTaskUp");
  list->setCurrentRow(0);
  Press("btRemoveTask");
  EXPECT_EQ(list->currentRow(), 0) << "the entry now at that position is selected";
  list->item(1)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(TaskTexts(), QStringList({qb + "+", qd + "-", qc + "+"}));

  auto* parallel = Find<QCheckBox>("cbParallel");
  auto* delayBox = Find<QCheckBox>("cbStartDelay");
  auto* delay = Find<QSpinBox>("edStartDelay");
  EXPECT_FALSE(delayBox->isEnabled());
  EXPECT_FALSE(delay->isEnabled());
  Press("cbParallel");
  EXPECT_TRUE(delayBox->isEnabled() && delay->isEnabled());
  EXPECT_FALSE(delayBox->isChecked());
  Press("cbStartDelay");
  EXPECT_EQ(delay->value(), 20) << "checked with no delay gives 20 seconds";
  delay->setValue(0);
  EXPECT_FALSE(delayBox->isChecked());
  delay->setValue(35);
  EXPECT_TRUE(delayBox->isChecked());

  // The display time belongs to the modes 1 and 3.
  auto* displayTime = Find<QWidget>("pnDisplayTime");
  for (int mode : {0, 1, 2, 3, 4}) {
    Press(QString("rbStatus%1").arg(mode).toLatin1().constData());
    EXPECT_EQ(displayTime->isVisible(), mode == 1 || mode == 3) << mode;
  }
  Press("cbNoSplash");
  Press("cbPlaySound");
  TypeInto(w.get(), "edLogDir", QString::fromStdString(root.Path()));

  // Another group and back: the shown values went into the group.
  Groups()->setCurrentIndex(1);
  emit Groups()->activated(1);
  EXPECT_TRUE(TaskTexts().isEmpty());
  EXPECT_FALSE(parallel->isChecked());
  Groups()->setCurrentIndex(0);
  emit Groups()->activated(0);
  EXPECT_EQ(TaskTexts(), QStringList({qb + "+", qd + "-", qc + "+"}));
  EXPECT_TRUE(parallel->isChecked());
  EXPECT_EQ(delay->value(), 35);

  const TStarterSettings s = CloseAndReload();
  const TTaskProperties& g = s.Groups.at(0);
  EXPECT_EQ(g.Tasks, std::vector<std::string>({b + "|1", d + "|0", c + "|1"}));
  EXPECT_TRUE(g.ParProc);
  EXPECT_EQ(g.StartDelay, 35);
  EXPECT_EQ(g.Status, 4);
  EXPECT_TRUE(g.NoSplash);
  EXPECT_FALSE(g.PlaySound);
  EXPECT_EQ(g.AltLogDir, root.Path());
  EXPECT_EQ(s.LastDir, root.Path());
}

// "Use fixed password" asks for a new password titled with the account;
// Cancel returns to "Prompt for password". A password entered is stored
// (never as plain text) and the group then starts with it; "Prompt for
// password" forgets it; the key button with an empty entry selects the
// prompt, with a password the fixed one.
TEST_F(StarterWindowGroups, PasswordControls) {
  WriteGroups({Group("Daily", {})});
  Open();
  TypeInto(w.get(), "edUser", "bob");
  auto* prompt = Find<QRadioButton>("rbPrompt");
  auto* fixed = Find<QRadioButton>("rbFixed");
  EXPECT_TRUE(prompt->isChecked());

  TModalAnswers Modal;
  Modal.Expect([](QWidget* dlg) {
    EXPECT_EQ(dlg->windowTitle(), "User name: bob");
    Click(dlg, "btCancel");
  });
  Press("rbFixed");
  EXPECT_TRUE(prompt->isChecked());

  Modal.Expect([](QWidget* dlg) {
    TypeInto(dlg, "edPassword", "s3cret!");
    TypeInto(dlg, "edConfirm", "s3cret!");
    Click(dlg, "btOK");
  });
  Press("rbFixed");
  EXPECT_TRUE(fixed->isChecked());
  TStarterSettings s = CloseAndReload();
  EXPECT_EQ(s.Groups.at(0).User, "bob");
  EXPECT_EQ(s.Groups.at(0).Pwd.Bytes(), "s3cret!");
  EXPECT_FALSE(s.Groups.at(0).PwdPrompt);
  EXPECT_EQ(ReadFileBytes(ini).find("s3cret!"), std::string::npos);

  Open();
  EXPECT_TRUE(Find<QRadioButton>("rbFixed")->isChecked());
  Press("rbPrompt");
  s = CloseAndReload();
  EXPECT_TRUE(s.Groups.at(0).Pwd.Empty());
  EXPECT_TRUE(s.Groups.at(0).PwdPrompt);

  Open();
  Modal.Expect([](QWidget* dlg) { Click(dlg, "btOK"); });  // empty
  Press("btPassword");
  EXPECT_TRUE(Find<QRadioButton>("rbPrompt")->isChecked());
  Modal.Expect([](QWidget* dlg) {
    TypeInto(dlg, "edPassword", "xy");
    TypeInto(dlg, "edConfirm", "xy");
    Click(dlg, "btOK");
  });
  Press("btPassword");
  EXPECT_TRUE(Find<QRadioButton>("rbFixed")->isChecked());
  s = CloseAndReload();
  EXPECT_EQ(s.Groups.at(0).Pwd.Bytes(), "xy");
}
