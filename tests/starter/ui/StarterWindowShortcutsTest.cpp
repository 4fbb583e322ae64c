// The starter window's shortcut menu reaches the scheduled-task dialogs with
// the window's groups and its settings file.
#include "platform/SpecialFolders.h"
#include "starter/ui/StarterWindowFixture.h"
#include "tasksched/MemoryTaskBackend.h"
#include "tasksched/TaskErrors.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>

namespace {
// Looks up a named action among the window's children; when there is none, it records a test
// failure naming it and returns nullptr.
QAction* Action(QWidget* w, const char* Name) {
  auto* a = w->findChild<QAction*>(Name);
  EXPECT_NE(a, nullptr) << Name;
  return a;
}
}  // namespace

TEST_F(StarterWindowFixture, MenuCreatesAScheduledTaskForTheChosenGroup) {
  WriteGroups({Group("Daily", {{Task("a.buj"), true}}), Group("Weekly tasks", {{Task("b.buj"), true}})});
  Open({"/ini:" + ini});
  auto backend = std::make_shared<TMemoryTaskBackend>();
  // Replacing the backend factory keeps the dialogs on an in-memory scheduler whose tasks the test
  // can look up afterwards.
  w->TaskBackend = [backend] { return backend; };

  TModalAnswers Modal;
  // The first dialog lists both groups, selects the second one and names the task "Nightly".
  Modal.Expect([](QWidget* d) {
    auto* groups = Child<QListWidget>(d, "lbGroups");
    ASSERT_EQ(groups->count(), 2);
    groups->item(1)->setSelected(true);
    Child<QLineEdit>(d, "edName")->setText("Nightly");
    Click(d, "btOK");
  });
  // The second dialog is answered with two Next clicks.
  Modal.Expect([](QWidget* d) {
    Click(d, "btNext");
    Click(d, "btNext");
  });
  Action(w.get(), "acCreateTask")->trigger();
  // The task is stored in the root folder, with "Starter-" before the chosen name.
  TMemoryTaskBackend::TTask* task = backend->Find("\\Starter-Nightly");
  ASSERT_NE(task, nullptr);
  // The group name is quoted because it has a space, followed by /force, the /ini given on the
  // command line and /logmode:1.
  EXPECT_EQ(task->Definition.Actions.at(0).Arguments, "\"Weekly tasks\" /force /ini:" + ini + " /logmode:1");
  EXPECT_EQ(task->Definition.Actions.at(0).Path, ExecutablePath());
}

TEST_F(StarterWindowFixture, MenuReportsAnUnavailableScheduler) {
  WriteGroups({Group("Daily", {{Task("a.buj"), true}})});
  Open();
  auto backend = std::make_shared<TMemoryTaskBackend>();
  // Only the next Connect fails, with the service-not-running code, so the menu must show exactly
  // that code's TaskErrorText.
  backend->FailNext("Connect", TaskErrServiceNotRunning, "not running");
  w->TaskBackend = [backend] { return backend; };
  TModalAnswers Modal;
  QStringList texts;
  Modal.Ok(&texts);
  Action(w.get(), "acEditTask")->trigger();
  ASSERT_EQ(texts.size(), 1);
  EXPECT_EQ(texts[0].trimmed().toStdString(), TaskErrorText(TaskErrServiceNotRunning)) << texts[0].toStdString();
}
