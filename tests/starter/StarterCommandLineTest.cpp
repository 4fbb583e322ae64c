#include "starter/StarterCommandLine.h"

#include <gtest/gtest.h>

namespace {
using Args = std::vector<std::string>;

// Flags as one comparable text: force term log prompt lock dark | end | suspend.
std::string Flags(const TStarterCommandLine& c) {
  std::string s;
  for (bool b : {c.Force, c.TermProgs, c.WriteLog, c.ActPrompt, c.FLockScreen, c.UseDarkMode}) s += b ? '1' : '0';
  return s + "|" + std::to_string(c.LogOffMode) + "|" + std::to_string(c.SuspendMode);
}

TEST(StarterCommandLine, SwitchesAbbreviationsAndOrder) {
  const std::string dmShut = std::to_string(dmShutdown), dmLog = std::to_string(dmLogOff);
  struct Case {
    Args params;
    std::string flags;
  } cases[] = {
      {{"/f"}, "100000|0|0"},
      {{"/fo"}, "100000|0|0"},
      {{"-force"}, "100000|0|0"},
      {{"/"}, "100000|0|0"},  // a lone "/" matches the first keyword
      {{"/t"}, "010000|0|0"},
      {{"/logmode:0"}, "000000|0|0"},
      {{"/logmode:"}, "001000|0|0"},
      {{"/logmode:x"}, "001000|0|0"},
      {{"/logmode:2"}, "001000|0|0"},
      {{"/logmode"}, "000000|0|0"},  // without a colon: no value, ignored
      {{"/p"}, "000100|0|0"},
      {{"/l"}, "000010|0|0"},
      {{"/d"}, "000001|0|0"},
      {{"/end:l"}, "000010|" + dmShut + "|0"},  // lockdown is tested before logoff
      {{"/end:log"}, "000000|" + dmLog + "|0"},
      {{"/end:shutdown", "/suspend:standby"}, "000000|" + dmShut + "|1"},
      {{"/end:r"}, "000000|" + std::to_string(dmRestart) + "|0"},
      {{"/end:p"}, "000000|" + std::to_string(dmPowerOff) + "|0"},
      {{"/end:"}, "000000|0|0"},  // an empty value is no end action
      {{"/end:bogus"}, "000000|0|0"},
      {{"/suspend:h"}, "000000|0|2"},
      {{"/unknown", "/x:1"}, "000000|0|0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Flags(ParseStarterCommandLine(c.params)), c.flags) << testing::PrintToString(c.params);
}

TEST(StarterCommandLine, GroupNamesAndSettingsFile) {
  const TStarterCommandLine c =
      ParseStarterCommandLine({"Daily", "/force", "Weekly tasks", "/ini:/etc/av/", "Mon,Tue"});
  EXPECT_EQ(c.LastTask, "Daily");
  EXPECT_EQ(c.ConfigList, "Daily,Weekly tasks,Mon,Tue");
  EXPECT_TRUE(c.IniGiven);
  EXPECT_EQ(c.IniSwitch, "/etc/av/");
  // A name with a comma becomes two names.
  EXPECT_EQ(ConfigGroupNames(c.ConfigList), (Args{"Daily", "Weekly tasks", "Mon", "Tue"}));
  EXPECT_EQ(ConfigGroupNames(",A,,B,"), (Args{"A", "B"}));
  EXPECT_TRUE(ConfigGroupNames("").empty());
}
}  // namespace
