/*
 * Writes desktop launchers into temporary folders and checks the path taken from XDG_DESKTOP_DIR,
 * the file mode, Exec escaping and the gio trust mark. The command runner is replaced by a lambda,
 * so tests see whether and how gio would be called without running it. The PATH set in each test
 * decides whether gio is found.
 */
#include "platform/DesktopLauncher.h"

#include "common/base/CommandRunner.h"
#include "common/base/StrUtils.h"
#include "common/CommandLineText.h"
#include "support/ScopedEnv.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
void WriteExecutable(const std::string& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
  // 0755 makes the fake gio executable, so it is found on PATH.
  chmod(p.c_str(), 0755);
}

TDesktopLauncher Sample() {
  TDesktopLauncher l;
  l.Name = "Daily backup";
  l.Program = "/opt/arcavo tools/AvStarter";
  // The program path has a space and the last argument a %, and both need escapes in the Exec
  // line.
  l.Arguments = SplitCommandLine("Daily \"Weekly tasks\" /force /logmode:1 /ini:/home/u/100%.ini");
  l.Icon = "arcavo-avstarter";
  l.WorkDir = "/opt/arcavo tools";
  l.Comment = "Daily backup";
  return l;
}
}  // namespace

// The launcher lands in the desktop folder of user-dirs.dirs, executable,
// and a desktop-entry reader gets the program and every argument back.
TEST(DesktopLauncher, WrittenExecutableIntoTheDesktopFolderAndValid) {
  ScopedTempDir home;
  ScopedEnv h("HOME", home.Path());
  ScopedEnv cfg("XDG_CONFIG_HOME", home / ".config");
  fs::create_directories(home / ".config");
  // $HOME in user-dirs.dirs is expanded to the temporary home.
  std::ofstream(home / ".config/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
  ScopedEnv path("PATH", "/nonexistent");  // no gio: nothing asked

  const std::string file = DesktopLauncherPath("Daily backup");
  EXPECT_EQ(file, home / "Schreibtisch/Daily backup.desktop");
  int calls = 0;
  ASSERT_EQ(WriteDesktopLauncher(file, Sample(), [&](const std::vector<std::string>&, std::string&) {
              ++calls;
              return true;
            }),
            0);
  EXPECT_EQ(calls, 0);
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);

  const std::string text = ReadFileBytes(file);
  EXPECT_NE(text.find("Name=Daily backup\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Path=/opt/arcavo tools\n"), std::string::npos) << text;
  // The program is quoted for its space, the quoted argument keeps its quotes, and % is doubled.
  EXPECT_NE(text.find("Exec=\"/opt/arcavo tools/AvStarter\" Daily \"Weekly tasks\" /force /logmode:1 "
                      "/ini:/home/u/100%%.ini\n"),
            std::string::npos)
      << text;
  // Validated only where the tool is installed.
  if (access("/usr/bin/desktop-file-validate", X_OK) == 0) {
    std::string out;
    EXPECT_TRUE(RunCommand({"/usr/bin/desktop-file-validate", file}, out, 30000)) << out;
  }
}

// Where gio is installed the launcher is marked trusted; a refused mark
// (no GVfs running) does not fail the shortcut.
TEST(DesktopLauncher, MarkedTrustedThroughGioWhenPresent) {
  ScopedTempDir dir;
  // A gio that exits 1 is put on PATH. Only its presence matters, since the lambda answers in its
  // place.
  WriteExecutable(dir / "gio", "#!/bin/sh\nexit 1\n");
  ScopedEnv path("PATH", dir.Path());
  std::vector<std::string> asked;
  const std::string file = dir / "Desktop/x.desktop";
  EXPECT_EQ(WriteDesktopLauncher(file, Sample(),
                                 [&](const std::vector<std::string>& argv, std::string&) {
                                   asked = argv;
                                   return false;
                                 }),
            0);
  EXPECT_EQ(asked, (std::vector<std::string>{"gio", "set", file, "metadata::trusted", "true"}));
  EXPECT_TRUE(fs::exists(file));
}

// A folder that cannot be made reports its error and writes nothing.
TEST(DesktopLauncher, UnwritableFolderReported) {
  ScopedTempDir dir;
  std::ofstream(dir / "file") << "x";
  // The parent "file" is a regular file, so the desktop folder cannot be created.
  EXPECT_NE(WriteDesktopLauncher(dir / "file/x.desktop", Sample()), 0);
}
