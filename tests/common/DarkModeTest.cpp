/*
 * Tests how the dark style is chosen: the desktop's colour preference read through helper
 * commands, the decision built from a /dark switch and a config file's DarkMode value, and the
 * command runner's timeouts. A fake runner answers by program name and records each call. The
 * runner is global state set with SetDarkModeCommandRunner, and DecideStyle resets it to empty so
 * later tests get the default.
 */
#include "common/CommandLine.h"
#include "common/base/CommandRunner.h"
#include "common/DarkMode.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>

namespace {
// Answers of the desktop helpers by program name; a missing program fails.
struct TFakeDesktop {
  std::map<std::string, std::string> Answers;
  std::vector<std::string> Called;
  // argv[0] is the helper's name. Returning false stands for a helper that is missing or failed,
  // and out is then left untouched.
  bool operator()(const std::vector<std::string>& argv, std::string& out) {
    Called.push_back(argv[0]);
    const auto it = Answers.find(argv[0]);
    if (it == Answers.end()) return false;
    out = it->second;
    return true;
  }
};
}  // namespace

// A portal answer that parses decides the result, so a 2 stays light even when gnome prefers dark.
// Only an unparsable or missing portal answer lets gsettings' 'prefer-dark' count.
TEST(DarkMode, SystemSettingFromPortalOrGnome) {
  const struct {
    const char* Name;
    std::map<std::string, std::string> Answers;
    bool Dark;
  } cases[] = {
      {"portal dark", {{"gdbus", "(<<uint32 1>>,)\n"}}, true},
      {"portal dark, newer form", {{"gdbus", "(<uint32 1>,)\n"}}, true},
      {"portal light wins over gnome", {{"gdbus", "(<<uint32 2>>,)\n"}, {"gsettings", "'prefer-dark'\n"}}, false},
      {"portal no preference", {{"gdbus", "(<<uint32 0>>,)\n"}}, false},
      {"portal garbage, gnome dark", {{"gdbus", "Error\n"}, {"gsettings", "'prefer-dark'\n"}}, true},
      {"no portal, gnome dark", {{"gsettings", "'prefer-dark'\n"}}, true},
      {"no portal, gnome default", {{"gsettings", "'default'\n"}}, false},
      {"nothing", {}, false},
  };
  for (const auto& c : cases) {
    TFakeDesktop desktop{c.Answers, {}};
    // std::ref passes the fake by reference, so its answers and recorded calls belong to this
    // object.
    EXPECT_EQ(IsSystemDarkMode(std::ref(desktop)), c.Dark) << c.Name;
  }
}

// The switch gives Dark whatever the file says. Without it, DarkMode=1 gives System (follow the
// desktop), while 0, a missing file or an empty path gives Light.
TEST(DarkMode, DecideStyle) {
  ScopedTempDir tmp;
  WriteFileBytes(tmp / "dark.cfg", "[Config]\r\nDarkMode=1\r\n");
  WriteFileBytes(tmp / "light.cfg", "[Config]\r\nDarkMode=0\r\n");
  const struct {
    bool Switch;
    std::string File;
    TStyleDecision Decision;
  } cases[] = {
      {true, tmp / "light.cfg", TStyleDecision::Dark},
      {true, tmp / "missing.cfg", TStyleDecision::Dark},
      {false, tmp / "dark.cfg", TStyleDecision::System},
      {false, tmp / "light.cfg", TStyleDecision::Light},
      {false, tmp / "missing.cfg", TStyleDecision::Light},
      {false, "", TStyleDecision::Light},
  };
  for (const auto& c : cases) EXPECT_EQ(DecideStyle(c.Switch, c.File), c.Decision) << c.File;

  // DarkMode=true with a light desktop stays light; /dark forces dark.
  TFakeDesktop light{{{"gdbus", "(<<uint32 2>>,)"}}, {}};
  SetDarkModeCommandRunner(std::ref(light));
  EXPECT_FALSE(UseDarkStyle(DecideStyle(false, tmp / "dark.cfg")));
  EXPECT_TRUE(UseDarkStyle(DecideStyle(true, tmp / "dark.cfg")));
  TFakeDesktop dark{{{"gdbus", "(<<uint32 1>>,)"}}, {}};
  SetDarkModeCommandRunner(std::ref(dark));
  EXPECT_TRUE(UseDarkStyle(DecideStyle(false, tmp / "dark.cfg")));
  EXPECT_FALSE(UseDarkStyle(DecideStyle(false, tmp / "light.cfg")));
  // Of the two decisions judged with this runner, only the first is System, so exactly one helper
  // call is recorded.
  EXPECT_TRUE(dark.Called.size() == 1);  // only the System decision asks the desktop
  SetDarkModeCommandRunner({});
}

// The switch may start with "/" or "-", any case, and may be any prefix of "dark" anywhere in the
// list. A value, a longer word, no prefix sign or a bare "/" is not taken.
TEST(DarkMode, DarkSwitchOnTheCommandLine) {
  const struct {
    std::vector<std::string> Args;
    bool Dark;
  } cases[] = {
      {{"/dark"}, true}, {{"-DARK"}, true}, {{"x", "/da"}, true}, {{"/darker"}, false},
      {{"dark"}, false}, {{"/dark:1"}, false}, {{"/"}, false}, {{}, false},
  };
  for (const auto& c : cases) {
    SetProgramArguments(c.Args);
    EXPECT_EQ(DarkSwitchGiven(), c.Dark) << (c.Args.empty() ? "(none)" : c.Args.back());
  }
  SetProgramArguments({});
}

TEST(CommandRunner, OutputExitCodeAndTimeout) {
  std::string out;
  // Only standard output is returned. A nonzero exit, a missing program or the timeout (in
  // milliseconds) gives false.
  EXPECT_TRUE(RunCommand({"sh", "-c", "echo hello; echo err >&2"}, out, 5000));
  EXPECT_EQ(out, "hello\n");
  EXPECT_FALSE(RunCommand({"sh", "-c", "echo partial; exit 3"}, out, 5000));
  EXPECT_FALSE(RunCommand({"av-no-such-helper-program"}, out, 5000));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(RunCommand({"sleep", "10"}, out, 200));
  // Closing its output does not end the wait for a helper that hangs.
  EXPECT_FALSE(RunCommand({"sh", "-c", "exec >&-; sleep 10"}, out, 200));
  // Both 200 ms limits together must end far before either 10 s sleep would.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(DarkMode, RealDesktopAnswersQuickly) {
  // Whatever the machine has (often no session bus at all), the question
  // must come back without hanging.
  const auto start = std::chrono::steady_clock::now();
  // With no argument the default runner asks the real desktop.
  IsSystemDarkMode();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
}
