// The AvStarter window and its dialogs on a real (virtual) X display: each
// is shown, photographed for review, and a group is started by clicks.
#include "starter/UnattendedRun.h"
#include "starter/ui/GuiStarterQuery.h"
#include "starter/ui/StarterWindowFixture.h"
#include "support/ui/Screenshot.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>

struct RealWindowAvStarter : StarterWindowFixture {
  void SetUp() override {
    if (QGuiApplication::platformName() == "offscreen") GTEST_SKIP() << "needs a display; run by the _xvfb test";
  }
};

namespace {
// Waits until Dialog is on screen and saves its picture.
void Shoot(QWidget* Dialog, const QString& Name) {
  EXPECT_TRUE(QTest::qWaitForWindowExposed(Dialog));
  QTest::qWait(50);
  SaveScreenshot(Dialog, Name);
}
}  // namespace

TEST_F(RealWindowAvStarter, WindowDialogsAndAStartByClicks) {
  const std::string a = Task("daily documents.buj"), b = Task("mail.buj"), c = Task("photos.buj");
  TTaskProperties daily = Group("Daily", {{a, true}, {b, true}, {c, false}});
  daily.ParProc = true;
  daily.StartDelay = 10;
  WriteGroups({daily, Group("Weekly", {{c, true}})});
  Open();
  w->resize(900, 600);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  QTest::qWait(100);
  SaveScreenshot(w.get(), "avstarter-main");

  TModalAnswers Modal;
  Modal.Expect([](QWidget* dlg) {
    TypeInto(dlg, "edPassword", "Tr0ub4dor&3");
    TypeInto(dlg, "edConfirm", "Tr0ub4dor&3");
    Shoot(dlg, "avstarter-new-password");
    Click(dlg, "btCancel");
  });
  Press("btPassword");
  Modal.Expect([](QWidget* dlg) {
    Shoot(dlg, "avstarter-group-list");
    Click(dlg, "btCancel");
  });
  Press("btEditGroups");
  Modal.Expect([](QWidget* dlg) {
    Shoot(dlg, "avstarter-applications");
    Click(dlg, "btClose");
  });
  Press("btApplications");

  // The end-action choice of "AvStarter /prompt Daily Weekly".
  Modal.Expect([](QWidget* dlg) {
    Shoot(dlg, "avstarter-end-action");
    Click(dlg, "btCancel");
  });
  TGuiStarterQuery query(w.get());
  TStarterCommandLine commandLine;
  commandLine.ConfigList = "Daily,Weekly";
  EXPECT_FALSE(ChooseEndAction(query, commandLine));

  // Parallel: one instance per enabled task.
  ASSERT_TRUE(StartAndWait());
  EXPECT_EQ(ReadStandInCalls(record).size(), 2u);
  EXPECT_TRUE(Find<QPushButton>("btStart")->isEnabled());
  QTest::qWait(50);
  SaveScreenshot(w.get(), "avstarter-after-start");
}

// "AvStarter /force ..." with a display runs through the window side with
// its dialogs ready, yet shows nothing when nothing is asked: the group
// runs, the log is written, the end action is recorded (the test sandbox
// diverts it into a file), and the program ends by itself.
TEST_F(RealWindowAvStarter, ForcedRunWithADisplayEndsByItself) {
  WriteGroups({Group("Daily", {{Task("a.buj"), true}})});
  PlaceStandIn(root.Path());
  const std::string actions = root / "actions";
  ScopedEnv divert("ARCAVO_SESSION_ACTIONS_FILE", actions);
  const std::string cmd = "cd '" + root.Path() + "' && '" AV_TEST_BIN_DIR "/AvStarter' /force Daily /logmode:1 " +
                          "/end:shutdown '/ini:" + ini + "' </dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  EXPECT_EQ(ReadStandInCalls(record).size(), 1u);
  const std::string log = ReadFileBytes(root / "AvStarter.log");
  EXPECT_NE(log.find("  ==> Start: "), std::string::npos) << log;
  EXPECT_NE(log.find("  ->  Backup group: Daily"), std::string::npos) << log;
  EXPECT_EQ(ReadFileBytes(actions), "shutdown\n");
}
