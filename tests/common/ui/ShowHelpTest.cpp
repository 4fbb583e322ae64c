/*
 * Tests ShowHelp, which turns a help topic into a local file URL under ProgramDir's help folder
 * and passes it to an opener, showing an error window when the page is missing or the opener
 * fails. The fixture builds a temporary help folder, points ProgramDir at it and installs an
 * opener that records each URL. ShowAndCatchError answers the error window through TModalAnswers
 * and returns its text. One further test checks the topics the tools open against the help folder
 * in the source tree, and another drives the xdg-open path with a fake script placed on PATH.
 */
#include "common/HelpFile.h"
#include "common/ProcessValues.h"
#include "common/ui/ShowHelp.h"
#include "common/ui/ShowMessageDlg.h"
#include "support/ScopedValue.h"
#include "support/TestEnv.h"
#include "support/ui/ModalAnswers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QCoreApplication>
#include <QLabel>
#include <QProcess>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

// ProgramDir points at a folder with help pages; the opener records URLs.
class ShowHelpTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Member initialisers run before SetUp, so FKeepDir is already bound to ProgramDir when it is
    // changed here; the trailing slash matters because the help path is built from this prefix.
    ProgramDir = FDir.Path() + "/";
    std::filesystem::create_directories(FDir / "help");
    // Only the default page and av-restore.html exist, so any topic naming av-sched.html finds no
    // page.
    for (const char* page : {"ave-help.html", "av-restore.html"}) std::ofstream(FDir / ("help/" + std::string(page))) << "<html></html>";
    // The opener's return value is read from FOpenerSucceeds at call time, so a test can make the
    // next call fail by clearing the flag.
    SetHelpUrlOpener([this](const QUrl& url) {
      FOpened.push_back(url);
      return FOpenerSucceeds;
    });
  }
  void TearDown() override {
    // The recording opener captures this; clearing it keeps a later call from reaching a destroyed
    // fixture.
    SetHelpUrlOpener({});
  }
  // The error text shown, empty when no message appeared.
  QString ShowAndCatchError(const std::string& topic) {
    QString error;
    TModalAnswers answer;
    // Any window that appears is treated as the error message: its title is checked, its stInfo
    // text is kept and it is closed so ShowHelp can return. If no window appears, error stays
    // empty.
    answer.Otherwise = [&](QWidget* d) {
      EXPECT_EQ(d->windowTitle(), "Error");
      error = d->findChild<QLabel*>("stInfo")->text();
      CloseWindow(d);
    };
    ShowHelp(topic);
    return error;
  }

  ScopedTempDir FDir;
  ScopedValue<std::string> FKeepDir{ProgramDir};
  std::vector<QUrl> FOpened;
  bool FOpenerSucceeds = true;
};

}  // namespace

TEST_F(ShowHelpTest, OpensTheTopicPageAtItsAnchor) {
  // The part before '#' names the file in help/, the part after becomes the URL fragment.
  EXPECT_TRUE(ShowAndCatchError("av-restore.html#zip").isEmpty());
  ASSERT_EQ(FOpened.size(), 1u);
  EXPECT_TRUE(FOpened[0].isLocalFile());
  EXPECT_EQ(FOpened[0].toLocalFile().toStdString(), FDir / "help/av-restore.html");
  EXPECT_EQ(FOpened[0].fragment(), "zip");

  // An empty topic opens ave-help.html.
  EXPECT_TRUE(ShowAndCatchError("").isEmpty());
  ASSERT_EQ(FOpened.size(), 2u);
  EXPECT_EQ(FOpened[1].toLocalFile().toStdString(), FDir / "help/ave-help.html");
}

TEST_F(ShowHelpTest, MissingPageOrFailingBrowserReportsNoHelp) {
  // The page does not exist, so the message appears and the opener is never called.
  EXPECT_EQ(ShowAndCatchError("av-sched.html#tasks").toStdString(), "Help is not available on this system!");
  EXPECT_TRUE(FOpened.empty());

  // The page exists, so the opener is called once, but its false result gives the same message.
  FOpenerSucceeds = false;
  EXPECT_EQ(ShowAndCatchError("av-restore.html").toStdString(), "Help is not available on this system!");
  EXPECT_EQ(FOpened.size(), 1u);
}

// The pages shipped in help/ hold every topic and anchor the tools open.
TEST(HelpPages, EveryTopicTheToolsOpenExists) {
  // Resolves topics against the help folder shipped in the source tree rather than a temporary
  // one.
  ScopedValue<std::string> keepDir(ProgramDir, std::string(AV_SOURCE_DIR) + "/");
  for (const char* topic : {"", "av-restore.html#avrest", "av-restore.html#zip", "av-starter.html", "av-planer.html",
                            "av-dlink.html", "av-sched.html", "av-sched.html#tasks"}) {
    SCOPED_TRACE(topic);
    const std::string url = HelpTopicUrl(topic);
    ASSERT_FALSE(url.empty());
    const std::string t = topic;
    const size_t hash = t.find('#');
    if (hash == std::string::npos) continue;
    std::ifstream in(std::string(AV_SOURCE_DIR) + "/help/" + t.substr(0, hash));
    std::stringstream page;
    page << in.rdbuf();
    // Plain substring search: an anchor "zip" needs id="zip" somewhere in the page text.
    EXPECT_NE(page.str().find("id=\"" + t.substr(hash + 1) + "\""), std::string::npos);
  }
}

// Without a test opener the page goes to xdg-open; one that ends with an
// error (no browser) is reported once it has ended, and a working one
// shows nothing.
TEST_F(ShowHelpTest, XdgOpenEndingWithAnErrorReportsNoHelp) {
  // With no opener set, ShowHelp starts xdg-open through a QProcess.
  SetHelpUrlOpener({});
  ScopedTempDir bin;
  const QByteArray path = qgetenv("PATH");
  // PATH holds only the temporary folder, so the fake script is the xdg-open that is found.
  qputenv("PATH", QByteArray::fromStdString(bin.Path()));
  // Exit code 4 must produce one error window; exit code 0 must produce none.
  for (const int code : {4, 0}) {
    SCOPED_TRACE(code);
    const std::string script = bin / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\nexit " << code << "\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    int shown = 0;
    QString error;
    TModalAnswers answer;
    answer.Otherwise = [&](QWidget* d) {
      ++shown;
      error = d->findChild<QLabel*>("stInfo")->text();
      CloseWindow(d);
    };
    ShowHelp("av-restore.html");
    // ShowHelp returns before the process ends, so the process is found as a child of the
    // application and waited for.
    QProcess* process = qApp->findChild<QProcess*>();
    ASSERT_NE(process, nullptr);
    ASSERT_TRUE(process->waitForFinished(10000));
    // Runs pending deferred deletions so a finished process is gone before the next round's
    // findChild looks for one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shown, code ? 1 : 0);
    if (code) {
      EXPECT_EQ(error.toStdString(), "Help is not available on this system!");
    }
  }
  qputenv("PATH", path);
}
