/*
 * Tests ParsePlanerArguments and DefaultOptions: which switches are recognised by prefix, which
 * word becomes the schedule name, which options are passed on, and how an alternative ini is
 * appended.
 */
#include "planer/PlanerStartup.h"
#include "common/ProcessValues.h"
#include "support/ScopedValue.h"
#include <gtest/gtest.h>

TEST(PlanerStartup, SwitchesAndTheRestPassedOn) {
  // AppPath is set for the whole test so that a relative /ini: name resolves under it, as "other"
  // does.
  ScopedValue<std::string> app(AppPath, "/home/u/.config/Arcavo6/");
  struct Case {
    std::vector<std::string> Args;
    std::string Ini, SchedName, Other;
    bool AltIni, IntAct, Dark;
    int Wait;
  } cases[] = {
      {{"Daily"}, "/def.ini", "Daily", "", false, false, false, 5},
      {{"-interactive", "A", "B"}, "/def.ini", "B", "", false, true, false, 5},
      {{"/inter", "/da", "/de:9", "X"}, "/def.ini", "X", "", false, true, true, 9},
      {{"/delay:soon"}, "/def.ini", "", "", false, false, false, 5},
      {{"/ini:other", "/prompt:quiet", "-Hide"}, "/home/u/.config/Arcavo6/other.ini", "", " /prompt:quiet -Hide",
       true, false, false, 5},
      {{"/i:/abs/my plan.cfg"}, "/abs/my plan.cfg", "", "", true, false, false, 5},
  };
  // The last plain word is the schedule name, so B replaces A. "/delay:soon" is not a number and
  // leaves Wait at 5. Unrecognised switches keep their order, each with a leading space.
  for (const Case& c : cases) {
    const TPlanerStartup s = ParsePlanerArguments(c.Args, "/def.ini");
    SCOPED_TRACE(c.Args.front());
    EXPECT_EQ(s.IniName, c.Ini);
    EXPECT_EQ(s.SchedName, c.SchedName);
    EXPECT_EQ(s.OtherOptions, c.Other);
    EXPECT_EQ(s.UseAltIni, c.AltIni);
    EXPECT_EQ(s.IntAct, c.IntAct);
    EXPECT_EQ(s.UseDarkMode, c.Dark);
    EXPECT_EQ(s.Wait, c.Wait);
  }
}

TEST(PlanerStartup, DefaultOptionsNameAnAlternativeIni) {
  TPlanerStartup s;
  EXPECT_EQ(DefaultOptions(s), " /hide /logmode:1");
  s.UseAltIni = true;
  s.IniName = "/abs/plan.ini";
  EXPECT_EQ(DefaultOptions(s), " /hide /logmode:1 /ini:/abs/plan.ini");
  s.IniName = "/abs/my plan.ini";
  // A path that contains a space is quoted as one whole switch.
  EXPECT_EQ(DefaultOptions(s), " /hide /logmode:1 \"/ini:/abs/my plan.ini\"");
}
