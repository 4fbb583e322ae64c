/*
 * Tests that turn shortcut options into a command line, read such a line back into options, and
 * check a shortcut before it is written. BuildShortcutCommandLine writes the group names first,
 * quoting any that hold a blank. It then writes /force and the settings switches in a fixed order,
 * and its second argument decides whether /lockscreen may appear. ShortcutOptionsFrom matches
 * names against the known groups without regard to case and keeps the list's spelling. The last
 * round trip requires that a written line, read back and written again, gives the same text.
 */
#include "starter/ShortcutCommandLine.h"

#include <gtest/gtest.h>

namespace {
// The known groups that ShortcutOptionsFrom matches names against; a name not in this list, such
// as Unknown, is dropped.
const std::vector<std::string> Groups = {"Daily", "Weekly tasks", "Monthly"};
}

TEST(ShortcutCommandLine, GroupsThenForceThenOptionsInOrder) {
  TShortcutOptions o;
  o.Groups = {"Daily", "Weekly tasks"};
  o.WriteLog = true;
  o.EndAction = seShutdown;
  o.Terminate = true;
  EXPECT_EQ(BuildShortcutCommandLine(o, true), "Daily \"Weekly tasks\" /force /logmode:1 /end:shutdown /term");

  // A path with a blank makes the whole /ini: switch quoted, not only its value.
  o.IniPath = "/home/u/my starter.ini";
  o.LockScreen = true;
  o.EndAction = seStandby;  // terminate only with log off, shut down, restart
  EXPECT_EQ(BuildShortcutCommandLine(o, true),
            "Daily \"Weekly tasks\" /force \"/ini:/home/u/my starter.ini\" /logmode:1 /lockscreen /suspend:standby");
  // A scheduled task shows no lock box and writes no /lockscreen.
  EXPECT_EQ(BuildShortcutCommandLine(o, false),
            "Daily \"Weekly tasks\" /force \"/ini:/home/u/my starter.ini\" /logmode:1 /suspend:standby");
}

TEST(ShortcutCommandLine, PresetFromAnExistingCommandLine) {
  struct Case {
    const char* Line;
    int EndAction;
    bool Terminate, WriteLog, Lock;
    std::vector<std::string> Groups;
  } cases[] = {
      {"Daily /force /end:poweroff", seShutdown, false, false, false, {"Daily"}},
      {"daily MONTHLY /f /end:shutdown /term /logmode:1", seShutdown, true, true, false, {"Daily", "Monthly"}},
      {"\"Weekly tasks\" /logmode:0 /prompt /term", sePrompt, false, false, false, {"Weekly tasks"}},
      {"/suspend:hibernate /lockscreen Unknown", seHibernate, false, false, true, {}},
      {"/end:l /logmode:", seShutdown, false, true, true, {}},
      {"/end:log /term", seLogoff, true, false, false, {}},
      {"/end:restart /t", seRestart, true, false, false, {}},
      {"/suspend:st", seStandby, false, false, false, {}},
  };
  // Each row traces one line: "/end:poweroff" presets shutdown without terminate, "/end:l" reads
  // as lockdown and sets both lock and shutdown, and an empty "/logmode:" turns the log on.
  for (const Case& c : cases) {
    const TShortcutOptions o = ShortcutOptionsFrom(c.Line, Groups);
    EXPECT_EQ(o.EndAction, c.EndAction) << c.Line;
    EXPECT_EQ(o.Terminate, c.Terminate) << c.Line;
    EXPECT_EQ(o.WriteLog, c.WriteLog) << c.Line;
    EXPECT_EQ(o.LockScreen, c.Lock) << c.Line;
    EXPECT_EQ(o.Groups, c.Groups) << c.Line;
  }
  EXPECT_EQ(ShortcutOptionsFrom("/ini:/a/b.ini /force", Groups).IniPath, "/a/b.ini");

  // What the dialog writes presets it again.
  TShortcutOptions o;
  o.Groups = {"Weekly tasks", "Monthly"};
  o.EndAction = seRestart;
  o.Terminate = o.WriteLog = o.LockScreen = true;
  o.IniPath = "/x y/z.ini";
  // Writing, reading and writing again must give the same text, so every option set here has to
  // survive the parse.
  const TShortcutOptions back = ShortcutOptionsFrom(BuildShortcutCommandLine(o, true), Groups);
  EXPECT_EQ(BuildShortcutCommandLine(back, true), BuildShortcutCommandLine(o, true));
}

TEST(ShortcutCommandLine, ChecksGroupAndName) {
  TShortcutOptions o;
  // A shortcut needs a group before its name is judged; with a group, a blank name and names
  // holding a colon or a slash are refused.
  EXPECT_EQ(CheckShortcut(o, "Backup"), spNoGroup);
  o.Groups = {"Daily"};
  EXPECT_EQ(CheckShortcut(o, "  "), spNoName);
  EXPECT_EQ(CheckShortcut(o, "Daily: all"), spInvalidName);
  EXPECT_EQ(CheckShortcut(o, "a/b"), spInvalidName);
  EXPECT_EQ(CheckShortcut(o, "Daily backup"), spNone);
}
