/*
 * Checks that shortcut switches are parsed into fields and rebuilt in a fixed order. It also
 * checks the name and argument helpers used for shortcuts.
 */
#include "planer/ShortcutOptions.h"
#include <gtest/gtest.h>

TEST(ShortcutOptions, ReadAndRebuilt) {
  struct Case {
    const char* In;
    const char* Out;  // rebuilt with the fields as read
  } cases[] = {
      {" /hide /logmode:1", " /prompt:delay /hide /logmode:1"},
      {"", " /prompt:delay /hide"},
      {"-pro:quiet /E:RESTART /x", " /prompt:quiet /hide /end:restart /x"},
      {"/prompt:silent /prompt:error /suspend:hibernate", " /prompt:error /hide /suspend:hibernate"},
      {"/prompt:wait /end:reboot Daily \"/ini:/a b/p.ini\"", " /prompt:wait /hide /end:reboot \"/ini:/a b/p.ini\""},
      {"/s:standby /end:hybrid", " /prompt:delay /hide /end:hybrid"},
  };
  // Each rebuilt line starts with /prompt (delay when none was read) and writes /hide by default.
  // Short, dash-led or upper-case switches come back in full, and the last /prompt wins. A later
  // action switch replaces an earlier one, bare words are dropped, and unknown switches are kept
  // at the end.
  for (const Case& c : cases) EXPECT_EQ(BuildShortcutOptions(ParseShortcutOptions(c.In)), c.Out) << c.In;
}

TEST(ShortcutOptions, FieldsBecomeSwitchesInOrder) {
  TShortcutOptions f = ParseShortcutOptions(" /logmode:1");
  f.Action = scRestart;
  f.ActionChangeable = false;
  f.NoSplash = false;
  f.ErrActions = 5;
  f.Status = ssShowOnErrors;
  // Clearing ActionChangeable writes /noaction in the place of /hide; once Parallel is set,
  // /parallel takes that place.
  EXPECT_EQ(BuildShortcutOptions(f), " /prompt:silent /noaction /end:restart /erractions:5 /logmode:1");
  f.Parallel = true;  // the action is then always changeable
  EXPECT_EQ(BuildShortcutOptions(f), " /prompt:silent /parallel /end:restart /erractions:5 /logmode:1");
}

TEST(ShortcutOptions, NamesAndArguments) {
  EXPECT_EQ(ShortcutBaseName("Weekly.full"), "Weekly");
  EXPECT_EQ(ShortcutBaseName("Daily"), "Daily");
  EXPECT_EQ(ShortcutArguments("My \"big\" plan", " /prompt:delay /hide /logmode:1"),
            "\"My \"\"big\"\" plan\" /prompt:delay /hide /logmode:1 /interactive");
}
