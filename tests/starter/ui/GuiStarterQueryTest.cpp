// The window's query as a job sees it: called from another thread, each
// question is answered on the GUI thread while the job waits; Shutdown
// releases a waiting job and answers later calls at once.
#include "starter/UnattendedRun.h"
#include "starter/ui/GuiStarterQuery.h"
#include "support/ui/WidgetDriving.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <atomic>
#include <thread>

// The end-action choice of "AvStarter /prompt ...": the selection dialog
// with the group names, six actions and the terminate option.
TEST(GuiStarterQuery, EndActionChoiceFromTheJobThread) {
  TGuiStarterQuery query(nullptr, qApp);
  TModalAnswers Modal;
  Modal.Expect([](QWidget* dlg) {
    EXPECT_EQ(dlg->windowTitle(), "Arcavo");
    EXPECT_EQ(Child<QLabel>(dlg, "laCaption")->text(), "Start configurated backups as different user:\nDaily, Weekly");
    EXPECT_EQ(Child<QPushButton>(dlg, "btOption5")->text(), "Backup + Shutdown");
    EXPECT_EQ(dlg->focusWidget(), Child<QPushButton>(dlg, "btCancel"));
    Click(dlg, "cbOption");
    Click(dlg, "btOption5");
  });
  TStarterCommandLine commandLine;
  commandLine.ConfigList = "Daily,Weekly";
  std::atomic<bool> done{false};
  bool chosen = false;
  std::thread job([&] {
    chosen = ChooseEndAction(query, commandLine);
    done = true;
  });
  const bool ended = WaitFor([&] { return done.load(); });
  job.join();
  ASSERT_TRUE(ended);
  EXPECT_TRUE(chosen);
  EXPECT_EQ(commandLine.LogOffMode, dmShutdown);
  EXPECT_TRUE(commandLine.TermProgs);
}

// The window goes away while the job waits for the password: the job gets
// Cancel at once, the dialog can still be closed, and later questions are
// answered without a window.
TEST(GuiStarterQuery, ShutdownReleasesAWaitingJob) {
  TGuiStarterQuery query(nullptr, qApp);
  std::atomic<bool> done{false};
  bool answered = true;
  TSecretBytes password(std::string("before"));
  TModalAnswers Modal;
  Modal.Expect([&](QWidget* dlg) {
    TypeInto(dlg, "edPassword", "typed");
    query.Shutdown();
    EXPECT_TRUE(WaitFor([&] { return done.load(); }));
    Click(dlg, "btOK");
  });
  std::thread job([&] {
    answered = query.AskPassword("AvStarter", "Password?", password);
    done = true;
  });
  WaitFor([&] { return done.load() && Modal.Pending() == 0; });
  job.join();
  EXPECT_FALSE(answered);
  EXPECT_EQ(password.Bytes(), "before");
  query.Error("not shown");
  TSelectionRequest request;
  request.Buttons = {"one"};
  EXPECT_EQ(query.Select(request), -1);
  EXPECT_EQ(Modal.Answered(), 1);
}
