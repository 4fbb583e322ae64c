/*
 * Tests ExpandPathPlaceholders. It replaces folder, user and computer placeholders without regard
 * to case, drawing on XDG folders, HOME, ProgramDir, special folders and a few environment
 * variables. Date and unknown placeholders are left as they are.
 */
#include "common/Placeholders.h"
#include "common/ProcessValues.h"
#include "platform/SpecialFolders.h"
#include "platform/SystemInfo.h"
#include "support/ScopedEnv.h"
#include "support/ScopedValue.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(PathPlaceholders, Folders) {
  const std::string home = std::getenv("HOME");
  const std::string config = std::getenv("XDG_CONFIG_HOME");
  const std::string data = std::getenv("XDG_DATA_HOME");
  ScopedValue<std::string> keepDir(ProgramDir, "/opt/arcavo/");
  // These variables are removed first, so %public% expands to nothing and the program-files names
  // fall back to the special folder; they are restored at the end.
  ScopedEnv keepPublic("PUBLIC", nullptr), keepPrograms("ProgramW6432", nullptr), keepAll("ALLUSERSPROFILE", nullptr);
  struct Case { const char* in; std::string out; };
  const Case cases[] = {
      {"%APPDATA%/x", config + "/x"},
      {"%apppath%", config},
      {"%LocalAppData%", data},
      {"%profile%|%userprofile%", home + "|" + home},
      {"%progpath%/AvStarter.ini", "/opt/arcavo/AvStarter.ini"},
      {"%perspath%", SpecialFolder(TSpecialFolder::Documents)},
      {"%desktop%", SpecialFolder(TSpecialFolder::Desktop)},
      {"%progfiles%|%programfiles%|%programfiles(x86)%",
       SpecialFolder(TSpecialFolder::ProgramFiles) + "|" + SpecialFolder(TSpecialFolder::ProgramFiles) + "|" +
           SpecialFolder(TSpecialFolder::ProgramFiles)},
      {"%commonprogramfiles%", SpecialFolder(TSpecialFolder::ProgramFilesCommon)},
      {"%programdata%", SpecialFolder(TSpecialFolder::CommonAppData)},
      {"[%public%]", "[]"},
      {"%user%|%USERNAME%|%computer%|%computername%",
       UserName() + "|" + UserName() + "|" + ComputerName() + "|" + ComputerName()},
      {"%date%|%unknown%|50%", "%date%|%unknown%|50%"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandPathPlaceholders(c.in), c.out) << c.in;

  setenv("PUBLIC", "/srv/public/", 1);
  setenv("ProgramW6432", "/opt/programs", 1);
  setenv("ALLUSERSPROFILE", "/srv/all", 1);
  // Once set, the variables win, and the trailing slash of /srv/public/ is dropped.
  EXPECT_EQ(ExpandPathPlaceholders("%public%|%ProgramFiles%|%allusersprofile%"), "/srv/public|/opt/programs|/srv/all");
}
