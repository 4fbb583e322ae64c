/*
 * Checks how SpecialFolder resolves folders from HOME, the XDG variables, the passwd entry and
 * user-dirs.dirs, plus the executable path and the bitness queries. Each case sets its variables
 * in a nested scope, so they revert before the next case.
 */
#include "platform/SpecialFolders.h"

#include "support/ScopedEnv.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

TEST(SpecialFolders, XdgBaseFolders) {
  ScopedTempDir home;
  ScopedEnv h("HOME", home.Path());
  {
    // The trailing slash is dropped: "/cfg/here/" yields "/cfg/here".
    ScopedEnv c("XDG_CONFIG_HOME", "/cfg/here/");
    ScopedEnv d("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(SpecialFolder(TSpecialFolder::AppData), "/cfg/here");
    EXPECT_EQ(SpecialFolder(TSpecialFolder::LocalAppData), home / ".local/share");
  }
  {
    // Relative values are invalid and ignored.
    ScopedEnv c("XDG_CONFIG_HOME", "relative/cfg");
    // An empty value falls back to home/.local/share just like an unset one.
    ScopedEnv d("XDG_DATA_HOME", "");
    EXPECT_EQ(SpecialFolder(TSpecialFolder::AppData), home / ".config");
    EXPECT_EQ(SpecialFolder(TSpecialFolder::LocalAppData), home / ".local/share");
  }
  EXPECT_EQ(SpecialFolder(TSpecialFolder::Profile), home.Path());
  EXPECT_EQ(SpecialFolder(TSpecialFolder::ProgramFiles), "/usr/bin");
  EXPECT_EQ(SpecialFolder(TSpecialFolder::CommonAppData), "/etc");
}

TEST(SpecialFolders, ProfileWithoutHomeComesFromPasswd) {
  ScopedEnv h("HOME", nullptr);
  const passwd* pw = getpwuid(geteuid());
  ASSERT_NE(pw, nullptr);
  EXPECT_EQ(SpecialFolder(TSpecialFolder::Profile), pw->pw_dir);
}

TEST(SpecialFolders, UserDirsFile) {
  struct Case {
    const char* file;  // user-dirs.dirs content, nullptr: no file
    const char* documents;  // relative to home when not starting with '/'
    const char* desktop;
  };
  const Case cases[] = {
      {nullptr, "Documents", "Desktop"},
      {"# written by xdg-user-dirs-update\n"
       "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
       "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente/\"\n",
       "Dokumente", "Schreibtisch"},
      {"XDG_DOCUMENTS_DIR=\"/data/My \\\"Docs\\\"\"\r\n  XDG_DESKTOP_DIR=\"$HOME\"\n", "/data/My \"Docs\"", ""},
      // Relative, unquoted and $HOMEX entries are invalid: the defaults stay.
      {"XDG_DOCUMENTS_DIR=\"docs\"\nXDG_DESKTOP_DIR=$HOME/Desk\nXDG_DOCUMENTS_DIR=\"$HOMEX/d\"\n", "Documents",
       "Desktop"},
      // The last assignment wins, as when the shell sources the file.
      {"XDG_DESKTOP_DIR=\"$HOME/One\"\nXDG_DESKTOP_DIR=\"$HOME/Two\"\n", "Documents", "Two"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "(no file)");
    ScopedTempDir home;
    ScopedEnv h("HOME", home.Path());
    // user-dirs.dirs is looked up in the folder XDG_CONFIG_HOME names.
    ScopedEnv x("XDG_CONFIG_HOME", home / "cfg");
    if (c.file) {
      // The folder is made only when there is a file, so the no-file case reads nothing and keeps
      // the defaults.
      ASSERT_EQ(mkdir((home / "cfg").c_str(), 0700), 0);
      WriteFileBytes(home / "cfg/user-dirs.dirs", c.file);
    }
    // Absolute values stay as they are, and an empty one means home itself (the
    // XDG_DESKTOP_DIR="$HOME" case). Any other is joined to home, e.g. "Two" gives home/Two.
    auto expected = [&](const std::string& v) {
      if (!v.empty() && v[0] == '/') return v;
      return v.empty() ? home.Path() : home / v;
    };
    EXPECT_EQ(SpecialFolder(TSpecialFolder::Documents), expected(c.documents));
    // Favorites resolves to the same folder as Documents.
    EXPECT_EQ(SpecialFolder(TSpecialFolder::Favorites), expected(c.documents));
    EXPECT_EQ(SpecialFolder(TSpecialFolder::Desktop), expected(c.desktop));
  }
}

TEST(SpecialFolders, ExecutableAndBitness) {
  std::string exe = ExecutablePath();
  ASSERT_FALSE(exe.empty());
  // The test binary must be named platform_tests.
  EXPECT_EQ(exe.substr(exe.rfind('/') + 1), "platform_tests");
  EXPECT_EQ(access(exe.c_str(), X_OK), 0);
  // Only checked with 8-byte pointers; both queries must then be true.
  if (sizeof(void*) == 8) {
    EXPECT_TRUE(Is64BitProcess());
    EXPECT_TRUE(IsWin64());
  }
}
