// Black box: an unattended AvStarter run mails its errors, and only its errors.
#include "common/base/IniFileUtils.h"
#include "common/fs/FileUtils.h"
#include "platform/Process.h"
#include "support/FixtureFiles.h"
#include "support/ScopedEnv.h"
#include "support/SmtpTestServer.h"
#include "support/StandIn.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

const std::string Script = std::string(AV_SOURCE_DIR) + "/tests/support/smtp_test_server.py";

// Runs "AvStarter /force Daily /logmode:1" in Work (where the stand-in
// lies) with the stand-in ending with ExitCode; returns the mails received.
std::vector<std::string> RunDaily(const ScopedTempDir& Work, int ExitCode) {
  // Each exit code gets a mail folder of its own, so one run's messages are never counted in
  // another's.
  const std::string mails = Work / ("mails" + std::to_string(ExitCode));
  std::filesystem::create_directories(mails);
  TSmtpTestServer server(Script, mails, {});

  const std::string ini = Work / "AvStarter.ini";
  // The ini is written in full before AvStarter starts; UpdateFile puts it on disk, and the /ini:
  // switch below points AvStarter at it.
  TMemIniFile f(ini);
  f.WriteInteger("Config", "TaskCount", 1);
  f.WriteString("Task00", "Description", "Daily");
  f.WriteInteger("Task00", "Count", 1);
  f.WriteString("Task00", "TaskFile00", Work / "daily.buj");
  f.WriteString("Mail", "SMTP", "127.0.0.1");
  f.WriteInteger("Mail", "Port", server.Port());
  f.WriteString("Mail", "Recipients", "ops@example.org");
  f.WriteString("Mail", "ReplyTo", "backup@example.org");
  f.WriteBool("Mail", "Enabled", true);
  f.UpdateFile();

  // A run of a timer: no display, no terminal questions, no real end action.
  ScopedEnv display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr);
  ScopedEnv actions("ARCAVO_SESSION_ACTIONS_FILE", Work / "actions");
  ScopedEnv exitCode("ARCAVO_STANDIN_EXIT", std::to_string(ExitCode));
  ScopedEnv record("ARCAVO_STANDIN_RECORD", Work / "calls");
  TProcessHandle p = StartProcess("\"" + std::string(AV_TEST_BIN_DIR) + "/AvStarter\" /force Daily /logmode:1 \"/ini:" +
                                      ini + "\"",
                                  Work.Path());
  // Waiting for AvStarter to end before reading the folder means any mail it sent has been stored;
  // each stored name gets .eml appended.
  WaitProcess(p, 0);
  std::vector<std::string> out;
  for (const auto& m : StoredMessages(mails)) out.push_back(m + ".eml");
  return out;
}

TEST(ErrorMailRun, UnattendedRunWithErrorsSendsOneMail) {
  // The test is skipped where no AvStarter binary was built.
  if (!FileExists(std::string(AV_TEST_BIN_DIR) + "/AvStarter")) GTEST_SKIP() << "AvStarter is built with the windows only";
  ScopedTempDir work;
  PlaceStandIn(work.Path());
  WriteFileBytes(work / "daily.buj", "[Task]\n");

  const auto mails = RunDaily(work, 4);
  ASSERT_EQ(mails.size(), 1u);
  ASSERT_FALSE(ReadStandInCalls(work / "calls").empty());  // the group did run
  // The same helper script that served SMTP parses the stored mail into fields.
  const TFields f = ParseFields(RunTool({DebianPython, Script, "parse", mails[0]}));
  const auto body = AllOf(f, "body");
  ASSERT_FALSE(body.empty());
  EXPECT_EQ(body[0], "AvStarter error report - 1 error:");
  EXPECT_TRUE(std::any_of(body.begin(), body.end(), [](const std::string& l) { return l.rfind("  *** ", 0) == 0; }))
      << "no error line in the mail";
  // The mail's sender is the configured ReplyTo address.
  EXPECT_EQ(OneOf(f, "from_addr"), "backup@example.org");

  EXPECT_TRUE(RunDaily(work, 0).empty());
}

}  // namespace
