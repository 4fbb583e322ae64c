/*
 * Tests RunUnattended, which runs the groups named on the command line without a window, writes a
 * log and ends with an end action. The fixture builds the groups Daily and Other from task files
 * for the recording program. It sends session actions to the file named by
 * ARCAVO_SESSION_ACTIONS_FILE, hides any display and collects the pauses the hooks are asked for.
 * Run parses the arguments and passes the fixture's settings, locations and query. Each test then
 * reads the log lines, the actions file and the recorded calls and questions.
 */
#include "starter/UnattendedRun.h"

#include "StarterTestUtil.h"
#include "common/ProcessValues.h"
#include "common/fs/FileUtils.h"
#include "support/ScopedValue.h"

#include <filesystem>

#include <gtest/gtest.h>
#include <regex>

namespace {
using Args = std::vector<std::string>;

// Settings with the groups Daily (two tasks, the second ending with 4 in
// status mode 3) and "Weekly, big" is not a name: commas split.
class UnattendedRun : public testing::Test {
protected:
  TStandInFolder F;
  ScopedEnv Actions{"ARCAVO_SESSION_ACTIONS_FILE", F.Dir / "actions"};
  // Without DISPLAY or WAYLAND_DISPLAY no X11 client list can be reached, which the terminate case
  // relies on.
  ScopedEnv NoDisplay{"DISPLAY", nullptr};
  ScopedEnv NoWayland{"WAYLAND_DISPLAY", nullptr};
  // ScopedValue restores the process-wide version record that SetUp overwrites.
  ScopedValue<TFileVersionInfo> Version{ProgramVersionInfo};
  TStarterSettings Settings;
  TStarterIniLocation Location{F.Dir / "AvStarter.ini", "", F.Dir / "AvStarter.log"};
  TRecordingQuery Query;
  std::vector<int> Sleeps;
  // The first hook is left empty; the second collects each pause in milliseconds instead of
  // sleeping.
  TUnattendedHooks Hooks{{}, [this](int ms) { Sleeps.push_back(ms); }};

  void SetUp() override {
    ProgramVersionInfo.InternalName = "AvStarter";
    ProgramVersionInfo.Version = "6.0.1.2";
    TTaskProperties daily("Daily");
    daily.User = "";
    daily.Status = 3;
    daily.AddTask(F.Task("a.buj"), true);
    // This task's file makes the program end with exit code 4.
    daily.AddTask(F.Task("b.buj", 4), true);
    Settings.Groups.push_back(daily);
    TTaskProperties other("Other");
    other.AddTask(F.Task("c.buj"), true);
    Settings.Groups.push_back(other);
  }
  TUnattendedResult Run(const Args& params) {
    TStarterCommandLine c = ParseStarterCommandLine(params);
    return RunUnattended(c, Settings, Location, F.Env(), Query, Hooks);
  }
  std::string Actions_() const { return ReadFileBytes(F.Dir / "actions"); }
};

// Dates and times vary: they are matched, not compared.
void ExpectLines(const Args& lines, const Args& patterns) {
  // ASSERT stops the test when the counts differ, since the loop below indexes both lists.
  ASSERT_EQ(lines.size(), patterns.size()) << testing::PrintToString(lines);
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_TRUE(std::regex_match(lines[i], std::regex(patterns[i]))) << lines[i] << " !~ " << patterns[i];
}

TEST_F(UnattendedRun, LogsTheGroupsInOrderAndEndsWithTheAction) {
  // "daily" matches Daily without regard to case, and "Nope" is unknown and adds an error, so the
  // run counts two errors including exit code 4.
  const TUnattendedResult r = Run({"/force", "daily,Nope", "/logmode:1", "/end:shutdown", "/suspend:standby"});
  EXPECT_EQ(r.Outcome, uoEnded);
  EXPECT_EQ(r.ErrCount, 2) << "exit code 4 counts although status mode 3 hides it interactively";
  const std::string a = F.Dir / "a.buj", b = F.Dir / "b.buj";
  ExpectLines(r.LogList, {R"(AvStarter - (64|32)-bit \(Version 6\.0\.1\.2\))", "  ==> Start: .+",
                          "  ->  Backup group: daily - User name: ", "      Backup task: " + a,
                          "      Backup task: " + b, R"(  \*\*\* Error reported by Arcavo: Errors during backup!)",
                          R"(  \*\*\* Unknown group: Nope)", "  ==> End: .+", "  ==> The system will be shut down!"});
  std::string expected;
  for (const std::string& l : r.LogList) expected += l + "\r\n";
  // Each line ends with CR LF, and one empty line closes the run.
  EXPECT_EQ(ReadFileBytes(Location.LogName), expected + "\r\n");
  EXPECT_EQ(Actions_(), "shutdown\n") << "log-off modes win over suspend modes";
  EXPECT_TRUE(Query.Errors.empty());

  // An empty /logmode: value turns logging on, so this run appends to the same log.
  Run({"/force", "Other", "/logmode:"});
  EXPECT_EQ(ReadFileBytes(Location.LogName).rfind(expected + "\r\nAvStarter", 0), 0u) << "the next run is appended";
  EXPECT_TRUE(Sleeps.empty());
}

TEST_F(UnattendedRun, EndActionsAndTheirAnnouncements) {
  struct Case {
    Args params;
    std::string action, line;
  } cases[] = {
      {{"/end:restart"}, "restart\n", "  ==> The system will be restarted!"},
      {{"/end:logoff"}, "logoff\n", "  ==> The user will be logged off!"},
      {{"/end:poweroff"}, "shutdown\n", "  ==> End: "},  // no announcement of its own
      {{"/suspend:standby"}, "standby\n", "  ==> The system will enter the standby state!"},
      {{"/suspend:hibernate"}, "hibernate\n", "  ==> The system will enter the hibernate state!"},
      {{"/end:lockdown"}, "lock\nshutdown\n", "  ==> The system will be shut down!"},
      {{}, "", "  ==> End: "},
  };
  for (const Case& c : cases) {
    // Each case starts without an actions file, so FileExists tells whether this run wrote one.
    std::filesystem::remove(F.Dir / "actions");
    Args params = c.params;
    // Each case runs Other under /force so that the group starts at once.
    params.insert(params.begin(), {"/force", "Other"});
    const TUnattendedResult r = Run(params);
    EXPECT_EQ(FileExists(F.Dir / "actions") ? Actions_() : "", c.action) << testing::PrintToString(c.params);
    EXPECT_EQ(r.LogList.back().rfind(c.line, 0), 0u) << r.LogList.back();
  }
  EXPECT_FALSE(FileExists(Location.LogName)) << "no logmode: no log file";
}

TEST_F(UnattendedRun, TheEndActionChoice) {
  Query.SelectAnswer = -1;
  // A selection answer of -1 is read as a cancel.
  TUnattendedResult r = Run({"/force", "Daily", "Other", "/prompt", "/end:restart"});
  EXPECT_TRUE(r.Canceled);
  EXPECT_TRUE(F.Calls().empty()) << "cancel runs nothing";
  EXPECT_FALSE(FileExists(F.Dir / "actions"));
  ASSERT_EQ(Query.Selections.size(), 1u);
  const TSelectionRequest& s = Query.Selections[0];
  EXPECT_EQ(s.Title, "Arcavo");
  EXPECT_EQ(s.Caption, "Start configurated backups as different user:\r\nDaily, Other");
  EXPECT_EQ(s.Buttons, (Args{"Only backup", "Backup + Standby", "Backup + Hibernate", "Backup + Logoff",
                             "Backup + Restart", "Backup + Shutdown"}));
  EXPECT_EQ(s.Option, "Terminate all running programs before starting backups");

  Query.SelectAnswer = 0;  // only backup: the command line's restart stays
  Run({"/force", "Other", "/prompt", "/end:restart"});
  EXPECT_EQ(Actions_(), "restart\n");
  Query.SelectAnswer = 2;
  Run({"/force", "Other", "/prompt"});
  // The actions file is appended to, so it keeps every earlier action.
  EXPECT_EQ(Actions_(), "restart\nhibernate\n");
  // Shutdown with the terminate option: without an X11 display there is no
  // client list, which is an error of the run.
  Query.SelectAnswer = 5 + 256;
  r = Run({"/force", "Other", "/prompt"});
  EXPECT_EQ(Actions_(), "restart\nhibernate\nshutdown\n");
  EXPECT_EQ(r.ErrCount, 1);
  // After the header and start lines, the third and fourth log lines report the failed
  // termination.
  EXPECT_EQ(r.LogList[2], "  *** Terminating of \"_NET_CLIENT_LIST\" failed:");
  EXPECT_EQ(r.LogList[3], "      No X11 display");
  // Nobody to ask: no question, the command line's action.
  Query.Askable = false;
  Query.Selections.clear();
  Run({"/force", "Other", "/prompt", "/suspend:standby"});
  EXPECT_TRUE(Query.Selections.empty());
  EXPECT_EQ(Actions_(), "restart\nhibernate\nshutdown\nstandby\n");
}

TEST_F(UnattendedRun, MissingMainProgramAndNoForce) {
  TStarterCommandLine c = ParseStarterCommandLine({"Daily"});
  EXPECT_EQ(RunUnattended(c, Settings, Location, F.Env(), Query, Hooks).Outcome, uoShowWindow);
  EXPECT_TRUE(F.Calls().empty()) << "without force the groups are only preselected";
  c = ParseStarterCommandLine({"/force", "Daily", "/end:shutdown"});
  // An empty program path in the environment means the main program is missing; the run reports
  // this through the query and ends.
  const TUnattendedResult r = RunUnattended(c, Settings, Location, {"", "", "AvStarter"}, Query, Hooks);
  EXPECT_EQ(r.Outcome, uoEnded);
  EXPECT_EQ(Query.Errors, Args{"\"Arcavo\" not found on this system!"});
  EXPECT_FALSE(FileExists(F.Dir / "actions")) << "nothing ran, nothing ends";
}

TEST_F(UnattendedRun, CancelledPasswordStopsTheGroupsAndErrorsAreMailed) {
  Settings.Groups[0].User = "arcavo-absent-user";
  std::vector<std::string> mailed;
  // The mail hook receives the log lines and the error count; here the count is appended as the
  // last element.
  Hooks.SendErrorMail = [&](const Args& log, int errors) { mailed = log, mailed.push_back(std::to_string(errors)); };
  // The absent user makes Daily ask for a password; the query has no answers left, so the prompt
  // is cancelled and Other and Nope are never reached.
  const TUnattendedResult r = Run({"/force", "Daily", "Other", "Nope"});
  EXPECT_TRUE(r.Canceled);
  EXPECT_EQ(r.LogList[3], "  *** Canceled by user");
  EXPECT_EQ(r.LogList.size(), 5u) << "no further group runs";
  EXPECT_TRUE(F.Calls().empty());
  EXPECT_TRUE(mailed.empty()) << "no error counted, no mail";
  Settings.Groups[0].User = "";
  // An unknown group alone gives one error, which triggers the mail.
  Run({"/force", "Nope"});
  ASSERT_FALSE(mailed.empty());
  EXPECT_EQ(mailed.back(), "1");
}

TEST(StarterLog, OneRetryAfterTwoSecondsThenGivesUp) {
  ScopedTempDir dir;
  std::vector<int> sleeps;
  const std::string log = dir / "later/AvStarter.log";
  // The log's folder does not exist, so the first try fails, one pause of 2000 ms follows, and the
  // second try fails as well.
  EXPECT_FALSE(AppendStarterLog(log, {"x"}, [&](int ms) { sleeps.push_back(ms); }));
  EXPECT_EQ(sleeps, std::vector<int>{2000});
  // The folder appears during the pause: the second try writes.
  EXPECT_TRUE(AppendStarterLog(log, {"Grüße", "b"}, [&](int ms) {
    sleeps.push_back(ms);
    std::filesystem::create_directory(dir / "later");
  }));
  EXPECT_EQ(sleeps, (std::vector<int>{2000, 2000}));
  EXPECT_EQ(ReadFileBytes(log), "Grüße\r\nb\r\n\r\n") << "the ANSI code page is UTF-8 here";
}
}  // namespace
