#include "platform/Process.h"

#include "common/CommandLineText.h"
#include "platform/SystemInfo.h"
#include "support/FixtureFiles.h"
#include "support/ScopedEnv.h"
#include "support/StandIn.h"
#include "support/TestEnv.h"
#include "support/ThrowawayAccount.h"
#include "../common/NobodyChild.h"

#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
// Wraps a script in double quotes so StartProcess passes it to sh as one argument; the scripts
// here contain no double quotes themselves.
std::string Sh(const std::string& script) { return "sh -c \"" + script + "\""; }

TEST(WaitProcess, ExitCodesAreTaggedAsProgramCodes) {
  struct Case {
    int exitCode;
    uint32_t expected;
  } cases[] = {{0, 0}, {1, 1 | ProgramCodeFlag}, {4, 4 | ProgramCodeFlag}, {255, 255 | ProgramCodeFlag}};
  for (const Case& c : cases) {
    TProcessHandle h = StartProcess(Sh("exit " + std::to_string(c.exitCode)));
    EXPECT_EQ(WaitProcess(h, 0), c.expected) << c.exitCode;
    EXPECT_FALSE(h.Valid());
    // A finished wait closes the handle, so waiting on it again yields 6.
    EXPECT_EQ(WaitProcess(h, 0), 6u) << "a closed handle is an invalid handle";
  }
}

TEST(WaitProcess, TimeOutKeepsTheHandleAndAKilledProgramCountsAsSignalCode) {
  TProcessHandle h = StartProcess("sleep 600");
  // A 20 ms wait on a running program returns WaitTimeout and keeps the handle open for a later
  // wait.
  EXPECT_EQ(WaitProcess(h, 20), WaitTimeout);
  ASSERT_TRUE(h.Valid());
  kill(h.Pid(), SIGTERM);
  // A program ended by a signal reports 128 plus the signal number with the same flag: SIGTERM,
  // 15, gives 143 | ProgramCodeFlag.
  EXPECT_EQ(WaitProcess(h, 0), (128u + SIGTERM) | ProgramCodeFlag);
  TProcessHandle h2 = StartProcess(Sh("exit 3"));
  // With a 60 s limit, exit 3 must come back as soon as the program ends.
  EXPECT_EQ(WaitProcess(h2, 60000), 3u | ProgramCodeFlag) << "an ended program is seen before the time-out";
}

TEST(StartProcess, SplitsByWindowsRulesAndStartsInTheGivenFolder) {
  ScopedTempDir dir;
  const std::string record = dir / "calls";
  ScopedEnv env("ARCAVO_STANDIN_RECORD", record);
  // Quoting follows Windows rules: a doubled quote inside quotes is one literal quote, and
  // backslashes that are not before a quote stay as they are, so both backslashes in back\\slash
  // survive.
  TProcessHandle h = StartProcess(QuoteIfBlank(StandInProgram()) +
                                      " /a:\"with blank\" \"say \"\"hi\"\"\" back\\\\slash", dir.Path());
  ASSERT_EQ(WaitProcess(h, 0), 0u);
  ASSERT_EQ(ReadStandInCalls(record),
            (std::vector<std::vector<std::string>>{{"/a:with blank", "say \"hi\"", "back\\\\slash"}}));

  // A redirect into a relative file shows that the child's working folder is the one given.
  TProcessHandle pwd = StartProcess(Sh("pwd > here"), dir.Path());
  ASSERT_EQ(WaitProcess(pwd, 0), 0u);
  EXPECT_EQ(ReadFileBytes(dir / "here"), dir.Path() + "\n");
}

TEST(StartProcess, FailuresCarryTheSystemTextAndTheWindowsCode) {
  ScopedTempDir dir;
  WriteFileBytes(dir / "not-executable", "data");
  struct Case {
    std::string command;
    uint32_t code;
  } cases[] = {{"/nonexistent/program", 2}, {"no-such-program-arcavo", 2}, {dir / "not-executable", 5}, {"", 2}};
  for (const Case& c : cases) {
    try {
      StartProcess(c.command);
      ADD_FAILURE() << c.command << " started";
    } catch (const EProcessError& e) {
      EXPECT_EQ(e.Code, c.code) << c.command;
      char suffix[24];
      // e.what() must end in the code as eight upper-case hex digits in parentheses, for 5 that is
      // " (0x00000005)", with system text before it.
      std::snprintf(suffix, sizeof suffix, " (0x%08X)", c.code);
      EXPECT_TRUE(std::string(e.what()).ends_with(suffix)) << e.what();
      EXPECT_GT(std::string(e.what()).size(), std::string(suffix).size()) << "system text first";
    }
  }
  EXPECT_THROW(StartAsUser("", "", "/nonexistent/program"), EProcessError);
}

TEST(StartAsUser, TheCurrentAccountIsAPlainStartWithoutPassword) {
  ScopedTempDir dir;
  const std::string uids = dir / "uids";
  ScopedEnv env("ARCAVO_STANDIN_UIDS", uids);
  for (const std::string& user : {std::string(), UserName(), "SOMEDOMAIN\\" + UserName()}) {
    EXPECT_TRUE(IsCurrentAccount(user)) << user;
    TProcessHandle h = StartAsUser(user, "unused", StandInProgram());
    EXPECT_EQ(WaitProcess(h, 0), 0u);
  }
  const std::string me = std::to_string(getuid()) + "\n";
  EXPECT_EQ(ReadFileBytes(uids), me + me + me);
  EXPECT_FALSE(IsCurrentAccount("arcavo-nobody-here"));
}

TEST(StartAsUser, AnAccountSuRefusesIsAStartFailure) {
  // "nobody" has no login shell: su refuses whoever asks, without a password
  // prompt for root; for anyone else the wrong password ends the same way.
  if (UserName() == "nobody") GTEST_SKIP() << "runs as nobody";
  try {
    StartAsUser("nobody", "wrong", "/bin/true");
    ADD_FAILURE() << "started";
  } catch (const EProcessError& e) {
    // A refusal carries code 1326, and its message must not contain the password that was given.
    EXPECT_EQ(e.Code, 1326u) << e.what();
    EXPECT_EQ(std::string(e.what()).find("wrong"), std::string::npos);
  }
  EXPECT_THROW(StartAsUser("arcavo-no-such-account", "x", "/bin/true"), EProcessError);
}

// su asks an unprivileged caller for the password: the start runs as
// nobody, the password goes through the pseudo-terminal.
TEST(StartAsUser, AnotherAccountGetsThePasswordThroughTheTerminal) {
  // Sets up a temporary account with a known password, or gives the reason it cannot, in which
  // case the test skips.
  TThrowawayAccount account;
  if (!account.Available()) GTEST_SKIP() << account.Reason();
  TSharedTempDir dir;
  const std::string program = PlaceStandIn(dir.Path());
  const std::string uids = dir / "uids";
  ScopedEnv env("ARCAVO_STANDIN_UIDS", uids);
  // The lambda runs as nobody and its result is returned: the program's wait result, or 50 if the
  // start threw.
  const int right = RunAsNobody(dir.Path(), [&] {
    try {
      TProcessHandle h = StartAsUser(account.Name(), account.Password(), program + " x");
      return static_cast<int>(WaitProcess(h, 0));
    } catch (const EProcessError&) {
      return 50;
    }
  });
  EXPECT_EQ(right, 0);
  EXPECT_EQ(ReadFileBytes(uids), std::to_string(account.Uid()) + "\n");

  const int wrong = RunAsNobody(dir.Path(), [&] {
    try {
      StartAsUser(account.Name(), account.Password() + "x", program);
      return 0;
    } catch (const EProcessError& e) {
      // 51 marks a refusal with code 1326, 52 any other failure, 0 a start that should not have
      // happened.
      return e.Code == 1326 ? 51 : 52;
    }
  });
  EXPECT_EQ(wrong, 51);
  // The uid file still holds only the line from the run with the right password.
  EXPECT_EQ(ReadFileBytes(uids), std::to_string(account.Uid()) + "\n") << "the wrong password started nothing";
}

TEST(CurrentLogonType, BatchOnlyWithoutDisplayAndTerminal) {
  {
    // A non-empty DISPLAY alone, or a set WAYLAND_DISPLAY next to an empty DISPLAY, makes the
    // session interactive.
    ScopedEnv d("DISPLAY", ":0"), w("WAYLAND_DISPLAY", nullptr);
    EXPECT_EQ(CurrentLogonType(), ltInteractive);
  }
  {
    ScopedEnv d("DISPLAY", ""), w("WAYLAND_DISPLAY", "wayland-0");
    EXPECT_EQ(CurrentLogonType(), ltInteractive);
  }
  // Without a display the answer is the terminal's: a child in a session of
  // its own has none.
  ScopedEnv d("DISPLAY", nullptr), w("WAYLAND_DISPLAY", nullptr);
  // setsid in the child gives it a new session with no controlling terminal, so with no display it
  // must report ltBatch; its exit status carries the answer back.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setsid();
    _exit(CurrentLogonType() == ltBatch ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
}  // namespace
