// "Start backup" with the stand-in main program: the run is a job, the
// window stays responsive and answers the job's questions on its thread.
#include "starter/ui/StarterWindowFixture.h"

#include "common/ProcessValues.h"
#include "common/ui/ShowHelp.h"
#include "support/ScopedValue.h"
#include "support/ui/ScriptedFileChooser.h"

#include <QCheckBox>
#include <QPushButton>
#include <QUrl>

#include <fstream>

struct StarterWindowRun : StarterWindowFixture {};

namespace {
bool Contains(const std::vector<std::string>& Args, const std::string& Arg) {
  return std::find(Args.begin(), Args.end(), Arg) != Args.end();
}
}  // namespace

// One instance with the enabled task files; the settings were saved first.
TEST_F(StarterWindowRun, StartRunsTheGroupAndSavesFirst) {
  const std::string a = Task("a.buj"), b = Task("b b.buj"), c = Task("c.buj");
  WriteGroups({Group("Daily", {{a, true}, {b, true}, {c, false}})});
  Open();
  Press("cbNoSplash");
  ASSERT_TRUE(StartAndWait());
  const auto calls = ReadStandInCalls(record);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(Contains(calls[0], "/startapp:avstarter"));
  EXPECT_TRUE(Contains(calls[0], "/hide"));
  EXPECT_TRUE(Contains(calls[0], a));
  EXPECT_TRUE(Contains(calls[0], b));
  EXPECT_FALSE(Contains(calls[0], c));
  EXPECT_TRUE(LoadStarterSettings(ini).Groups.at(0).NoSplash) << "Start backup saves the settings";
  EXPECT_TRUE(Find<QPushButton>("btStart")->isEnabled());
}

// While the main program runs, the window's actions wait but the window
// handles its events; it ends when the main program has ended. The
// stand-in holds until the record file shows a second call, which the test
// writes itself once it has looked at the window.
TEST_F(StarterWindowRun, TheWindowStaysResponsiveWhileTheGroupRuns) {
  WriteGroups({Group("Daily", {{Task("a.buj"), true}})});
  Open();
  ScopedEnv gate("ARCAVO_STANDIN_GATE", "2");
  QSignalSpy ended(w.get(), &TAvStarterMain::RunEnded);
  Press("btStart");
  ASSERT_TRUE(WaitFor([&] { return ReadStandInCalls(record).size() == 1; }));
  EXPECT_TRUE(w->Running());
  EXPECT_FALSE(Find<QPushButton>("btStart")->isEnabled());
  EXPECT_FALSE(Find<QComboBox>("cbTasks")->isEnabled());
  Press("cbRunAs");
  EXPECT_TRUE(Find<QCheckBox>("cbRunAs")->isChecked()) << "the window handles input during the run";
  EXPECT_TRUE(ended.isEmpty());
  std::ofstream(record, std::ios::app) << "released by the test\n\n";
  ASSERT_TRUE(ended.wait(30000));
  EXPECT_FALSE(w->Running());
  EXPECT_TRUE(Find<QPushButton>("btStart")->isEnabled());
}

// The job's questions and messages appear on the GUI thread: a group of
// another account asks for the password (Cancel: nothing starts); an error
// of the main program is shown, except "Errors during backup" (4) when the
// status window mode 3 has shown the errors already.
TEST_F(StarterWindowRun, QuestionsAndMessagesOfTheJob) {
  TTaskProperties other = Group("Other", {{Task("a.buj"), true}});
  other.User = "nobody-else-av";
  TTaskProperties failing = Group("Failing", {{Task("f.buj", "StandInExit=5\n"), true}});
  TTaskProperties shown = Group("Shown", {{Task("s.buj", "StandInExit=4\n"), true}});
  shown.Status = 3;
  WriteGroups({other, failing, shown});
  Open();

  TModalAnswers Modal;
  QStringList prompt;
  Modal.Expect([&](QWidget* dlg) {
    EXPECT_EQ(dlg->windowTitle(), w->windowTitle());
    prompt << DialogText(dlg);
    Click(dlg, "btCancel");
  });
  ASSERT_TRUE(StartAndWait());
  EXPECT_TRUE(prompt.join("").contains("nobody-else-av")) << prompt.join("|").toStdString();
  EXPECT_TRUE(prompt.join("").contains("Other"));
  EXPECT_TRUE(ReadStandInCalls(record).empty());

  QStringList error;
  Modal.Ok(&error);
  Groups()->setCurrentIndex(1);
  emit Groups()->activated(1);
  ASSERT_TRUE(StartAndWait());
  EXPECT_TRUE(error.join("").contains("Error reported by Arcavo")) << error.join("|").toStdString();

  Groups()->setCurrentIndex(2);
  emit Groups()->activated(2);
  ASSERT_TRUE(StartAndWait());
  EXPECT_EQ(Modal.Answered(), 2) << Modal.Seen.join("|").toStdString();
  EXPECT_EQ(ReadStandInCalls(record).size(), 2u);
}

// F1 opens the help page of the window at the part it is about.
TEST_F(StarterWindowRun, F1OpensTheHelpPageAtItsAnchor) {
  // The pages are looked up beside the program: the build copies them to
  // the test programs' folder.
  ScopedValue<std::string> keepDir(ProgramDir, std::string(AV_TEST_BIN_DIR) + "/");
  Open();
  std::vector<QString> opened;
  SetHelpUrlOpener([&](const QUrl& Url) {
    opened.push_back(Url.fileName() + "#" + Url.fragment());
    return true;
  });
  Groups()->setFocus();
  QTest::keyClick(Groups(), Qt::Key_F1);
  Find<QPushButton>("btStart")->setFocus();
  QTest::keyClick(Find<QPushButton>("btStart"), Qt::Key_F1);
  SetHelpUrlOpener({});
  EXPECT_EQ(opened, std::vector<QString>({"av-starter.html#groups", "av-starter.html#run"}));
}

// The log buttons: a task's log that is not where its task file says opens
// the file dialog there, and a choice that does not exist either is
// reported; a log that exists is shown in the viewer. The starter's own
// log likewise.
TEST_F(StarterWindowRun, LogButtonsShowTheLogsOrSayTheyAreMissing) {
  const std::string daily = root / "daily.log";
  WriteGroups({Group("Daily", {{Task("a.buj", "[Global]\nLogName=" + daily + "\n"), true}})});
  Open();
  TypeInto(w.get(), "edLogDir", QString::fromStdString(root.Path()));
  TScriptedFileChooser files;
  files.Choose(root / "other.log");
  TModalAnswers Modal;
  QStringList texts;
  Modal.Ok(&texts);
  Press("btShowLog");
  ASSERT_EQ(files.Requests.size(), 1u);
  EXPECT_EQ(files.Requests[0].Request.Title, "Select log file");
  EXPECT_EQ(files.Requests[0].Request.Dir, QString::fromStdString(root.Path() + "/"));
  EXPECT_TRUE(texts.join("").contains(QString::fromStdString("Log file not found: " + root / "other.log")))
      << texts.join("|").toStdString();

  WriteFileBytes(daily, "Arcavo - daily\r\n  *** an error\r\n");
  Modal.Expect([](QWidget* viewer) {
    EXPECT_TRUE(DialogText(viewer).contains("an error")) << DialogText(viewer).toStdString();
    CloseWindow(viewer);
  });
  Press("btShowLog");

  texts.clear();
  Modal.Ok(&texts);
  Press("btStarterLog");
  EXPECT_TRUE(texts.join("").contains(QString::fromStdString("Log file not found: " + root / "AvStarter.log")));
  WriteFileBytes(root / "AvStarter.log", "AvStarter\r\n  ==> Start: today\r\n");
  Modal.Expect([](QWidget* viewer) {
    EXPECT_TRUE(viewer->windowTitle().startsWith("AvStarter")) << viewer->windowTitle().toStdString();
    CloseWindow(viewer);
  });
  Press("btStarterLog");
}

// A group named on the command line (by its exact name) is the one shown
// first, whatever the settings file names.
TEST_F(StarterWindowRun, TheGroupNamedOnTheCommandLineIsShown) {
  WriteGroups({Group("Daily", {}), Group("Weekly", {})});
  Open({"Weekly"});
  EXPECT_EQ(Groups()->currentText(), "Weekly");
}

// A double-click on a task opens it in the main program's editor, as a job
// like a run; a group without tasks says so instead.
TEST_F(StarterWindowRun, DoubleClickEditsTheTask) {
  const std::string a = Task("a.buj"), b = Task("b.buj");
  WriteGroups({Group("Daily", {{a, true}, {b, true}}), Group("Empty", {})});
  Open();
  auto* list = Find<QListWidget>("lvTasks");
  QSignalSpy ended(w.get(), &TAvStarterMain::RunEnded);
  const QRect second = list->visualItemRect(list->item(1));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
  ASSERT_TRUE(!ended.isEmpty() || ended.wait(30000));
  const auto calls = ReadStandInCalls(record);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(Contains(calls[0], b));
  EXPECT_TRUE(Contains(calls[0], "/edit"));
  EXPECT_FALSE(Contains(calls[0], a));

  Groups()->setCurrentIndex(1);
  emit Groups()->activated(1);
  TModalAnswers Modal;
  QStringList texts;
  Modal.Ok(&texts);
  Press("btEditTask");
  EXPECT_TRUE(texts.join("").contains("No backup tasks specified!"));
}
