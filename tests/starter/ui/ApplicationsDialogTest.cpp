// "Start an application under different user account": the checks before
// a start, which password is used, the start itself and the kept settings.
#include "common/base/IniFileUtils.h"
#include "starter/ui/ApplicationsDialog.h"
#include "support/FixtureFiles.h"
#include "support/ScopedEnv.h"
#include "support/StandIn.h"
#include "support/TestEnv.h"
#include "support/ui/ScriptedFileChooser.h"
#include "support/ui/WidgetDriving.h"

#include <QComboBox>
#include <QLineEdit>

#include <pwd.h>
#include <unistd.h>

namespace {
struct TStart {
  std::string User, Password, CommandLine;
};

std::string CurrentUser() {
  const passwd* pw = ::getpwuid(::getuid());
  return pw ? pw->pw_name : "";
}
}  // namespace

// Each "Start" checks its program first ("Please specify ..." and the dialog
// stays); the group's fixed password serves while the account is the
// group's (in any case); another account is asked for its password
// (titled with it, Cancel starts nothing); a failed start is reported.
TEST(ApplicationsDialog, ChecksPasswordsAndFailures) {
  ScopedTempDir tmp;
  const std::string fm = tmp / "files", app = tmp / "my app";
  WriteFileBytes(fm, "");
  WriteFileBytes(app, "");
  TApplicationsDialog dlg;
  std::vector<TStart> starts;
  bool fail = false;
  dlg.SetStarter([&](const std::string& User, const TSecretBytes& Password, const std::string& CommandLine) {
    if (fail) return std::string("Error starting application: Access denied (0x00000005)");
    starts.push_back({User, Password.Bytes(), CommandLine});
    return std::string();
  });
  TTaskProperties group("Daily");
  group.User = "alice";
  group.Pwd = TSecretBytes(std::string("group-pw"));
  TTaskProperties noPassword("Other");
  noPassword.User = "alice";

  TModalAnswers Modal;
  QStringList messages;
  Modal.Expect([&](QWidget* d) {
    EXPECT_EQ(Child<QLineEdit>(d, "edUser")->text(), "alice");
    TModalAnswers inner;
    inner.Ok(&messages);
    inner.Ok(&messages);
    Click(d, "btStartFileManager");
    Click(d, "btStartApplication");
    EXPECT_TRUE(d->isVisible());
    TypeInto(d, "edFileManager", QString::fromStdString(fm));
    TypeInto(d, "edUser", "ALICE");
    Click(d, "btStartFileManager");
  });
  dlg.Execute(group);
  ASSERT_EQ(messages.size(), 2);
  EXPECT_TRUE(messages[0].contains("Please specify a file manager!"));
  EXPECT_TRUE(messages[1].contains("Please specify an application!"));
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].User, "ALICE");
  EXPECT_EQ(starts[0].Password, "group-pw");
  EXPECT_EQ(starts[0].CommandLine, fm);

  // Another account: the password is asked (minimum 8, no confirmation).
  Modal.Expect([&](QWidget* d) {
    Child<QComboBox>(d, "cbApplication")->setEditText(QString::fromStdString("\"" + app + "\" --flag"));
    TypeInto(d, "edUser", "bob");
    Click(d, "btStartApplication");
  });
  Modal.Expect([](QWidget* pw) {
    EXPECT_EQ(pw->windowTitle(), "Password for user: bob");
    EXPECT_TRUE(Child<QLineEdit>(pw, "edConfirm")->isHidden());
    TypeInto(pw, "edPassword", "bob-pw");
    Click(pw, "btOK");
  });
  dlg.Execute(group);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[1].User, "bob");
  EXPECT_EQ(starts[1].Password, "bob-pw");
  EXPECT_EQ(starts[1].CommandLine, "\"" + app + "\" --flag");

  Modal.Expect([&](QWidget* d) {
    TypeInto(d, "edUser", "bob");
    Click(d, "btStartFileManager");
  });
  Modal.Expect([](QWidget* pw) { Click(pw, "btCancel"); });
  dlg.Execute(noPassword);
  EXPECT_EQ(starts.size(), 2u) << "cancelled: nothing started";

  fail = true;
  messages.clear();
  Modal.Expect([](QWidget* d) { Click(d, "btStartFileManager"); });
  Modal.Ok(&messages);
  dlg.Execute(group);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("Error starting application: Access denied (0x00000005)"))
      << messages[0].toStdString();
}

// The real start: the stand-in as the current account, no password asked,
// not waited for.
TEST(ApplicationsDialog, StartsTheProgramAsTheCurrentUser) {
  ScopedTempDir tmp;
  const std::string program = PlaceStandIn(tmp.Path());
  ScopedEnv record("ARCAVO_STANDIN_RECORD", tmp / "calls");
  TApplicationsDialog dlg;
  TModalAnswers Modal;
  Modal.Expect([&](QWidget* d) {
    Child<QComboBox>(d, "cbApplication")->setEditText(QString::fromStdString(program + " hello"));
    Click(d, "btStartApplication");
  });
  TTaskProperties group("Daily");
  group.User = CurrentUser();
  dlg.Execute(group);
  ASSERT_TRUE(WaitFor([&] { return ReadStandInCalls(tmp / "calls").size() == 1; }));
  EXPECT_EQ(ReadStandInCalls(tmp / "calls")[0], std::vector<std::string>({"hello"}));
}

// The file manager, the application and its history (a chosen program on
// top), and the dialog's place go to [Applications] and come back.
TEST(ApplicationsDialog, SettingsComeBack) {
  ScopedTempDir tmp;
  TMemIniFile ini(tmp / "AvStarter.ini");
  {
    TApplicationsDialog dlg;
    TScriptedFileChooser files;
    files.Choose("/usr/bin/first");
    files.Choose("/opt/second prog");
    TModalAnswers Modal;
    Modal.Expect([](QWidget* d) {
      TypeInto(d, "edFileManager", "/usr/bin/fm");
      Click(d, "btSelectApplication");
      Click(d, "btSelectApplication");
      Click(d, "btClose");
    });
    dlg.Execute(TTaskProperties("Daily"));
    EXPECT_EQ(files.Requests.at(0).Request.Title, "Select application");
    dlg.resize(600, 300);
    dlg.SaveSettings(ini);
  }
  EXPECT_EQ(ini.ReadString("Applications", "FileManager", ""), "/usr/bin/fm");
  EXPECT_EQ(ini.ReadString("Applications", "App0", ""), "\"/opt/second prog\"");
  EXPECT_EQ(ini.ReadString("Applications", "App1", ""), "/usr/bin/first");
  EXPECT_EQ(ini.ReadInteger("Applications", "Width", 0), 600);
  TApplicationsDialog again;
  again.LoadSettings(ini);
  EXPECT_EQ(Child<QLineEdit>(&again, "edFileManager")->text(), "/usr/bin/fm");
  EXPECT_EQ(Child<QComboBox>(&again, "cbApplication")->count(), 2);
  EXPECT_EQ(Child<QComboBox>(&again, "cbApplication")->currentText(), "\"/opt/second prog\"");
  EXPECT_EQ(again.width(), 600);
}
