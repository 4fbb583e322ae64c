/*
 * Tests where the starter's settings file lies and how its groups are loaded and saved.
 * LocateStarterIni turns an /ini value into the file name, the folder kept in AIniPath and
 * SettingsDir, and a log beside the file. LoadStarterSettings reads TaskCount sections from Task00
 * on, stores each entry as "path|flag", and drops empty entries and vanished files.
 * SaveStarterSettings rewrites the group sections in UTF-16 with the password encoded, keeps other
 * sections, and runs a callback for extra sections. TTaskProperties and FindGroup handle entries
 * and case-blind name lookup.
 */
#include "starter/StarterSettings.h"

#include "common/ProcessValues.h"
#include "common/base/TextCodec.h"
#include "starter/StarterPasswords.h"
#include "support/FixtureFiles.h"
#include "support/ScopedValue.h"
#include "support/TestEnv.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
using Args = std::vector<std::string>;

TEST(LocateStarterIni, WithAndWithoutTheIniSwitch) {
  ScopedTempDir dir;
  // AppPath and SettingsDir are process-wide values; ScopedValue restores them when the test ends.
  ScopedValue<std::string> app(AppPath, dir / "app/"), settings(SettingsDir, dir / "settings/");
  const TStarterIniLocation plain = LocateStarterIni("");
  EXPECT_EQ(plain.IniName, dir / "settings/AvStarter.ini");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "settings")) << "the settings folder is created";
  EXPECT_EQ(plain.AIniPath, "");
  EXPECT_EQ(plain.LogName, dir / "settings/AvStarter.log");

  struct Case {
    std::string value, ini, aIniPath;
  } cases[] = {
      {dir / "cfg/", dir / "cfg/AvStarter.ini", dir / "cfg/"},          // a folder
      {dir / "cfg", dir / "cfg/AvStarter.ini", dir / "cfg/"},           // no extension: a folder
      {dir / "x/../cfg/my.ini", dir / "cfg/my.ini", dir / "cfg/"},      // normalised
      {"other", dir / "app/other.ini", ""},                             // relative: beside AppPath
      {"sub/other.conf", dir / "app/sub/other.conf", ""},
  };
  for (const Case& c : cases) {
    // LocateStarterIni may change SettingsDir, so each case starts from the same value again.
    ScopedValue<std::string> keep(SettingsDir, dir / "settings/");
    const TStarterIniLocation loc = LocateStarterIni(c.value);
    EXPECT_EQ(loc.IniName, c.ini) << c.value;
    EXPECT_EQ(loc.AIniPath, c.aIniPath) << c.value;
    // In these cases only an absolute /ini value moves SettingsDir; a relative one leaves both
    // SettingsDir and AIniPath unchanged.
    EXPECT_EQ(SettingsDir, c.aIniPath.empty() ? dir / "settings/" : c.aIniPath) << c.value;
    EXPECT_EQ(loc.LogName, std::filesystem::path(c.ini).parent_path().string() + "/AvStarter.log") << c.value;
  }
}

class StarterSettingsFile : public testing::Test {
protected:
  ScopedTempDir Dir;
  std::string Ini = Dir / "AvStarter.ini";
  std::string Task(const std::string& name) {
    WriteFileBytes(Dir / name, "[Global]\n");
    return Dir / name;
  }
};

TEST_F(StarterSettingsFile, LoadingFollowsTaskCountAndDropsMissingTasks) {
  const std::string a = Task("a.buj"), b = Task("b.buj");
  std::string text = "[Config]\nTaskCount=2\nLastTask=Weekly\n";
  // Task00 and Task02 to Task05 get only a description; with TaskCount=2, only Task00 and Task01
  // are read.
  for (int i : {0, 2, 3, 4, 5}) text += "[Task0" + std::to_string(i) + "]\nDescription=G" + std::to_string(i) + "\n";
  // Of the five entries, the empty one and the missing gone.buj are dropped, a leading # marks a
  // disabled task stored with flag 0, and the same file may appear twice.
  text += "[Task01]\nDescription=Weekly\nCount=5\nTaskFile00=" + a + "\nTaskFile01=\nTaskFile02=#" + b +
          "\nTaskFile03=" + (Dir / "gone.buj") + "\nTaskFile04=" + b + "\nPasswordPrompt=0\nParallel=1\n"
          "StartDelay=15\nWaitTime=9\nStatusWindow=3\nUsername=bob\nLogDirectory=/logs\n";
  WriteFileBytes(Ini, text);
  const TStarterSettings s = LoadStarterSettings(Ini);
  ASSERT_EQ(s.Groups.size(), 2u);
  EXPECT_EQ(s.Groups[0].Desc, "G0");
  EXPECT_EQ(s.TaskIndex, 1);
  const TTaskProperties& w = s.Groups[1];
  EXPECT_EQ(w.Desc, "Weekly");
  EXPECT_EQ(w.Tasks, (Args{a + "|1", b + "|0", b + "|1"}));
  EXPECT_TRUE(w.PwdPrompt) << "an empty fixed password always prompts";
  EXPECT_TRUE(w.ParProc);
  EXPECT_EQ(w.StartDelay, 15);
  EXPECT_EQ(w.Delay, 9);
  EXPECT_EQ(w.Status, 3);
  EXPECT_EQ(w.User, "bob");
  EXPECT_EQ(w.AltLogDir, "/logs");
  // Defaults of a group without keys; the section name stands in for the name.
  WriteFileBytes(Ini, "[Config]\nTaskCount=1\nLastTask=nothing\n[Task00]\n");
  const TStarterSettings d = LoadStarterSettings(Ini);
  ASSERT_EQ(d.Groups.size(), 1u);
  EXPECT_EQ(d.Groups[0].Desc, "Task00");
  EXPECT_EQ(d.TaskIndex, 0) << "an unknown last group selects the first";
  EXPECT_EQ(d.Groups[0].Delay, 5);
  EXPECT_EQ(d.Groups[0].Status, 1);
  EXPECT_TRUE(d.Groups[0].PlaySound);
  EXPECT_EQ(LoadStarterSettings(Ini, "Task00").LastTask, "Task00") << "a name from the command line wins";
  // A file that does not exist loads no groups, so no index is selected.
  EXPECT_EQ(LoadStarterSettings(Dir / "none.ini").TaskIndex, -1);
}

TEST_F(StarterSettingsFile, SavingKeepsOtherSectionsAndStoresPasswordsEncoded) {
  WriteFileBytes(Ini, "[Global]\nOld=1\n[Applications]\nApp0=vi\n[Task02]\nDescription=Left over\n"
                      "[Task00]\nDescription=Before\nTaskFile07=x\n");
  TStarterSettings s;
  s.LastTask = "Daily";
  s.Groups.emplace_back("Daily");
  s.Groups[0].Pwd = TSecretBytes("fixed-pw");
  s.Groups[0].PwdPrompt = false;
  s.Groups[0].AddTask(Task("a.buj"), true);
  s.Groups[0].AddTask(Task("b.buj"), false);
  s.Groups.emplace_back("");
  // The callback adds its own sections to the same file before it is saved.
  SaveStarterSettings(Ini, s, [](TMemIniFile& ini) { ini.WriteString("Mail", "SMTP", "mail.example"); });

  TMemIniFile ini(Ini);
  EXPECT_EQ(ini.Encoding(), TTextEncoding::Utf16LE);
  // The old [Global] section is gone, while [Applications] and the callback's [Mail] are kept.
  EXPECT_FALSE(ini.SectionExists("Global"));
  EXPECT_EQ(ini.ReadString("Applications", "App0", ""), "vi");
  EXPECT_EQ(ini.ReadString("Mail", "SMTP", ""), "mail.example");
  EXPECT_EQ(ini.ReadString("Task02", "Description", ""), "Left over") << "beyond the count: kept";
  EXPECT_FALSE(ini.ValueExists("Task00", "TaskFile07")) << "a group's section is rewritten whole";
  // The second task was added unchecked, so it is written with a leading #.
  EXPECT_EQ(ini.ReadString("Task00", "TaskFile01", ""), "#" + (Dir / "b.buj"));
  // The group with an empty name gets its section name as its description.
  EXPECT_EQ(ini.ReadString("Task01", "Description", ""), "Task01");
  const std::string stored = ini.ReadString("Task00", "Password", "");
  EXPECT_FALSE(stored.empty());
  // The plain password, in the file's UTF-16 form, must not appear anywhere in the bytes.
  EXPECT_EQ(ReadFileBytes(Ini).find(Utf8ToUtf16LE("fixed-pw")), std::string::npos);

  const TStarterSettings back = LoadStarterSettings(Ini);
  ASSERT_EQ(back.Groups.size(), 2u);
  EXPECT_EQ(back.Groups[0].Pwd.Bytes(), "fixed-pw");
  EXPECT_FALSE(back.Groups[0].PwdPrompt);
  EXPECT_EQ(back.Groups[0].Tasks, s.Groups[0].Tasks);
  EXPECT_EQ(back.Groups[1].Desc, "Task01");
}

TEST_F(StarterSettingsFile, AFailedSaveThrowsTheWriteError) {
  WriteFileBytes(Dir / "file", "");
  TStarterSettings s;
  s.Groups.emplace_back("G");
  // A path below an ordinary file cannot be written, and the failure surfaces as EIniWriteError.
  EXPECT_THROW(SaveStarterSettings(Dir / "file/AvStarter.ini", s), EIniWriteError);
}

TEST(TaskProperties, EntriesAndNames) {
  TTaskProperties g("Daily");
  // AddTask returns the new entry's index, and a | inside the path survives TaskFile.
  EXPECT_EQ(g.AddTask("/t/a|b.buj", true), 0);
  EXPECT_EQ(g.AddTask("/t/c.buj", false), 1);
  EXPECT_TRUE(g.IsChecked(0));
  EXPECT_FALSE(g.IsChecked(1));
  // An index past the end reads as unchecked rather than raising an error.
  EXPECT_FALSE(g.IsChecked(5));
  EXPECT_EQ(g.TaskFile(0), "/t/a|b.buj");
  g.Tasks.push_back("/t/d.buj|7");
  EXPECT_TRUE(g.IsChecked(2)) << "any non-zero flag is enabled";
  g.RemoveTask(0);
  EXPECT_EQ(g.TaskFile(0), "/t/c.buj");
  g.Pwd = TSecretBytes("x");
  // Reset keeps the description but clears the entries and the password.
  g.Reset();
  EXPECT_EQ(g.Desc, "Daily");
  EXPECT_EQ(g.Count(), 0);
  EXPECT_TRUE(g.Pwd.Empty());
  TGroupList list{TTaskProperties("Daily"), TTaskProperties("Wöchentlich")};
  // FindGroup ignores case for non-ASCII letters too and returns -1 when nothing matches.
  EXPECT_EQ(FindGroup(list, "DAILY"), 0);
  EXPECT_EQ(FindGroup(list, "WÖCHENTLICH"), 1);
  EXPECT_EQ(FindGroup(list, "Weekly"), -1);
}
}  // namespace
