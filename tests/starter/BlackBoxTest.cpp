// AvStarter as a timer or cron starts it: no display, no terminal, input
// from /dev/null, run from a folder that holds the main program.
#include "StarterTestUtil.h"
#include "common/CommandLineText.h"
#include "common/fs/FileUtils.h"
#include "platform/Process.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>

namespace {
std::string AvStarter() { return std::string(AV_TEST_BIN_DIR) + "/AvStarter"; }

// Runs AvStarter with Args in Dir, detached from any terminal; its exit status.
int RunStarter(const std::string& dir, const std::string& args) {
  // setsid starts AvStarter in a new session with no controlling terminal, and -w makes it wait
  // for the child so the child's status comes back. Stdin is /dev/null, and all output goes to a
  // file named output in Dir.
  TProcessHandle h = StartProcess(
      "setsid -w sh -c \"exec " + QuoteIfBlank(AvStarter()) + " " + args + " </dev/null >output 2>&1\"", dir);
  const uint32_t code = WaitProcess(h, 0);
  // Only the low eight bits of the waited status are kept as the exit status.
  return static_cast<int>(code & 0xFF);
}

TEST(BlackBox, UnattendedRunWithoutDisplayLogsAndRecordsTheEndAction) {
  if (!FileExists(AvStarter())) GTEST_SKIP() << "AvStarter is built with the windows only";
  TStandInFolder f;
  ScopedEnv config("XDG_CONFIG_HOME", f.Dir / "config");
  // With both display variables removed there is no display, and the actions file records the end
  // action instead of a real shutdown.
  ScopedEnv display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr);
  ScopedEnv actions("ARCAVO_SESSION_ACTIONS_FILE", f.Dir / "actions");
  std::filesystem::create_directories(f.Dir / "config/Arcavo6");
  const std::string a = f.Task("a.buj"), b = f.Task("b.buj");
  // The ini holds two groups: Daily with both task files, and Locked, which names an account that
  // does not exist.
  WriteFileBytes(f.Dir / "config/Arcavo6/AvStarter.ini",
                 "[Config]\nTaskCount=2\n[Task00]\nDescription=Daily\nCount=2\nTaskFile00=" + a +
                     "\nTaskFile01=" + b + "\n[Task01]\nDescription=Locked\nUsername=arcavo-absent-user\n"
                     "Count=1\nTaskFile00=" + a + "\n");

  EXPECT_EQ(RunStarter(f.Dir.Path(), "/force Daily /logmode:1 /end:shutdown"), 0) << ReadFileBytes(f.Dir / "output");
  EXPECT_EQ(f.Calls().size(), 1u);
  EXPECT_EQ(TaskArguments(f.Calls().at(0)), (std::vector<std::string>{a, b}));
  EXPECT_EQ(ReadFileBytes(f.Dir / "actions"), "shutdown\n");
  const std::string log = ReadFileBytes(f.Dir / "config/Arcavo6/AvStarter.log");
  // Every log line ends in CRLF, and the record closes with an empty line; the user name field
  // stays blank for the current account.
  const std::regex expected("AvStarter - (64|32)-bit \\(Version [0-9.]+\\)\r\n"
                            "  ==> Start: [^\r\n]+\r\n"
                            "  ->  Backup group: Daily - User name: \r\n"
                            "      Backup task: " + a + "\r\n"
                            "      Backup task: " + b + "\r\n"
                            "  ==> End: [^\r\n]+\r\n"
                            "  ==> The system will be shut down!\r\n\r\n");
  EXPECT_TRUE(std::regex_match(log, expected)) << log;

  // A group that needs a password nobody can give: an error, no question.
  EXPECT_EQ(RunStarter(f.Dir.Path(), "/force Locked /logmode:1"), 1);
  // The second run appends to the same log, so the search covers the whole file.
  EXPECT_NE(ReadFileBytes(f.Dir / "config/Arcavo6/AvStarter.log")
                .find("  *** No password for user \"arcavo-absent-user\" - the group was not started\r\n"),
            std::string::npos);
  // The locked group started nothing, and the actions file still holds only the first run's end
  // action.
  EXPECT_EQ(f.Calls().size(), 1u);
  EXPECT_EQ(ReadFileBytes(f.Dir / "actions"), "shutdown\n");
}
}  // namespace
