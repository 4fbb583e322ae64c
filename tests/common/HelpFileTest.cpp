/*
 * Tests how help pages are found and turned into file URLs. HelpFilePath names the main page, and
 * HelpTopicUrl returns a URL only for a page that exists. A help tree in the share folder next to
 * the program's bin folder takes over from the help folder beside the program. Each test points
 * ProgramDir at a temp folder through ScopedValue, so the process-wide value comes back
 * afterwards.
 */
#include "common/HelpFile.h"
#include "common/ProcessValues.h"
#include "support/ScopedValue.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(HelpFile, PagesBesideTheProgram) {
  ScopedTempDir dir;
  ScopedValue<std::string> keepDir(ProgramDir, dir.Path() + "/my prog/");
  const std::string help = ProgramDir + "help/";

  // Nothing installed: the default name, but no page to open.
  EXPECT_EQ(HelpFilePath(), help + "ave-help.html");
  // Even the empty topic, which means the main page, yields "" while that file is missing.
  EXPECT_EQ(HelpTopicUrl(""), "");
  EXPECT_EQ(HelpTopicUrl("av-starter.html"), "");

  std::filesystem::create_directories(help);
  WriteFileBytes(help + "ave-help.html", "<html></html>");
  WriteFileBytes(help + "av-sched.html", "<html></html>");
  // The space in "my prog" is percent-encoded in the URL.
  const std::string base = "file://" + dir.Path() + "/my%20prog/help/";
  EXPECT_EQ(HelpTopicUrl(""), base + "ave-help.html");
  // The fragment after '#' is kept, and only the page name before it has to exist.
  EXPECT_EQ(HelpTopicUrl("av-sched.html#daily"), base + "av-sched.html#daily");
  EXPECT_EQ(HelpTopicUrl("av-starter.html"), "");
  EXPECT_EQ(HelpTopicUrl("../ave-help.html"), "");  // topics are page names only
  EXPECT_EQ(HelpNotAvailableText(), "Help is not available on this system!");
}

TEST(HelpFile, InstalledPagesComeBeforeThoseBesideTheProgram) {
  ScopedTempDir dir;
  // ProgramDir ends in usr/bin/, so the installed tree is looked for under the usr/share folder
  // beside it.
  ScopedValue<std::string> keepDir(ProgramDir, dir.Path() + "/usr/bin/");
  const std::string installed = dir.Path() + "/usr/share/arcavo/help/";
  const std::string beside = ProgramDir + "help/";
  std::filesystem::create_directories(beside);
  WriteFileBytes(beside + "ave-help.html", "<html></html>");
  WriteFileBytes(beside + "av-sched.html", "<html></html>");
  EXPECT_EQ(HelpTopicUrl(""), "file://" + beside + "ave-help.html");

  // Once installed pages exist, the whole lookup stays in the installed tree.
  std::filesystem::create_directories(installed);
  WriteFileBytes(installed + "ave-help.html", "<html></html>");
  EXPECT_EQ(HelpFilePath(), installed + "ave-help.html");
  EXPECT_EQ(HelpTopicUrl(""), "file://" + installed + "ave-help.html");
  // av-sched.html still exists beside the program, yet no URL comes back, because that folder is
  // no longer consulted.
  EXPECT_EQ(HelpTopicUrl("av-sched.html"), "");
  WriteFileBytes(installed + "av-sched.html", "<html></html>");
  EXPECT_EQ(HelpTopicUrl("av-sched.html#daily"), "file://" + installed + "av-sched.html#daily");
}
