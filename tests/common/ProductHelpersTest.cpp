/*
 * Tests the product helpers: the log file of a task, finding the main program, migrating a
 * settings file from product folders, the app data, user and log folders, and the ordinal and
 * program-info texts. The fixture gives each test a temp Dir with a settings folder. It saves and
 * restores the process-wide path values that the helpers read and set.
 */
#include "common/ProcessValues.h"
#include "common/ProductHelpers.h"
#include "support/ScopedValue.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Saves and restores the process-wide values a test changes.
class ProductHelpers : public ::testing::Test {
protected:
  void SetUp() override {
    // SettingsDir ends in '/', so expected paths below simply append file names.
    SettingsDir = Dir / "settings/";
    fs::create_directories(SettingsDir);
    // Cleared so log names fall back to SettingsDir until a test sets a log folder.
    MainProgramLogDir.clear();
  }
  // Writes a task file in Dir/tasks.
  std::string Task(const std::string& name, const std::string& content) {
    fs::create_directories(Dir / "tasks");
    const std::string path = Dir / ("tasks/" + name);
    WriteFileBytes(path, content);
    return path;
  }
  static void Executable(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    WriteFileBytes(path, "#!/bin/sh\nexit 0\n");
    // The execute bit matters, because a plain file of the program's name is rejected below.
    fs::permissions(path, fs::perms::owner_all);
  }

  ScopedTempDir Dir;
  ScopedValue<std::string> FKeepDir{ProgramDir}, FKeepSettings{SettingsDir}, FKeepLogDir{MainProgramLogDir},
      FKeepMain{MainProgramPath}, FKeepApp{AppPath}, FKeepUser{UserPath}, FKeepProg{ProgPath}, FKeepJobs{JobDir};
};

// Runs in the given folder while alive.
class ScopedCurrentDir {
public:
  // The old directory is saved before the change and restored by the destructor, even when an
  // assertion fails.
  explicit ScopedCurrentDir(const std::string& dir) : FOld(fs::current_path()) { fs::current_path(dir); }
  ~ScopedCurrentDir() { fs::current_path(FOld); }

private:
  fs::path FOld;
};

}  // namespace

TEST_F(ProductHelpers, TaskLogFileName) {
  const std::string groupDir = Dir / "group";
  fs::create_directories(groupDir);
  struct Case { const char* global; const char* groupDir; std::string expected; };
  // Placeholders are matched without regard to case. A relative LogName goes below the group
  // folder when that folder exists, and otherwise below SettingsDir, while an absolute one is
  // kept. Without LogName, the main program's log file is used in the same folder.
  const Case cases[] = {
      {"LogName=%dest%/%taskname%.log\nDestination=/backup\n", "", "/backup/Daily.log"},
      {"LogName=%DEST%/%TaskName%.log\nDestination=/backup\n", "", "/backup/Daily.log"},
      {"LogName=Daily.log\n", "", SettingsDir + "Daily.log"},
      {"LogName=Daily.log\n", "/no/such/dir", SettingsDir + "Daily.log"},
      {"LogName=logs/%taskname%.log\n", groupDir.c_str(), groupDir + "/logs/Daily.log"},
      {"LogName=/var/log/%taskname%.log\n", groupDir.c_str(), "/var/log/Daily.log"},
      {"Destination=/backup\n", "", SettingsDir + "Arcavo.log"},  // no LogName: the main program's
      {"Destination=/backup\n", groupDir.c_str(), groupDir + "/Arcavo.log"},
      // Volume and counter placeholders of the destination.
      {"LogName=%dest%/%taskname%.log\nDestination=/bk/%volume%/%v#3%\nBackupCount=5\n", "",
       "/bk/Disk1/2/Daily.log"},
      // No destination: the log's folder is unknown.
      {"LogName=%dest%/%taskname%.log\n", "", "%dest%/Daily.log"},
  };
  for (const auto& c : cases) {
    // Every round rewrites the same task file with that case's [Global] lines.
    const std::string task = Task("Daily.buj", std::string("[Global]\n") + c.global + "[Dir000]\nVolume=Disk1\n");
    EXPECT_EQ(TaskLogFileName(task, c.groupDir), c.expected) << c.global;
  }

  // MainProgramLogDir takes precedence over SettingsDir for a relative LogName.
  MainProgramLogDir = Dir / "mainlogs";
  EXPECT_EQ(TaskLogFileName(Task("Daily.buj", "[Global]\nLogName=Daily.log\n"), ""), Dir / "mainlogs/Daily.log");
  // A missing task file and an empty name both give "".
  EXPECT_EQ(TaskLogFileName(Dir / "tasks/Missing.buj", ""), "");
  EXPECT_EQ(TaskLogFileName("", ""), "");
}

TEST_F(ProductHelpers, TaskLogOnLabelledVolume) {
  bool mounted = true;
  TVolumeServices fake;
  // The fake resolves the label only while mounted is true, so the second lookup finds no mount
  // point and leaves %dest% unexpanded.
  fake.MountPointOfLabel = [&mounted](const std::string& label) {
    return mounted && label == "Backup disk" ? std::string("/media/u/Backup disk") : std::string();
  };
  TScopedVolumeServices scope(fake);
  const std::string task =
      Task("Daily.buj", "[Global]\nLogName=%dest%/%taskname%.log\nDestination=:Backup disk:/Data\n");
  EXPECT_EQ(TaskLogFileName(task, ""), "/media/u/Backup disk/Data/Daily.log");
  mounted = false;
  EXPECT_EQ(TaskLogFileName(task, ""), "%dest%/Daily.log");
}

TEST_F(ProductHelpers, FindMainProgram) {
  const std::string cwd = Dir / "cwd";
  ProgramDir = Dir / "prog/";
  const std::string installed = Dir / "opt/Arcavo";
  fs::create_directories(cwd);
  fs::create_directories(ProgramDir);
  Executable(installed);
  // The registry store is a file under the folder named by ARCAVO_SYSCONFDIR, and writing it sets
  // the stored Program path directly.
  const std::string store = std::string(std::getenv("ARCAVO_SYSCONFDIR")) + "/registry.ini";
  WriteFileBytes(store, "[Software\\Arcavo6]\nProgram=" + installed + "\n");
  ScopedCurrentDir in(cwd);

  // The search order is the current directory (returned as "./Arcavo"), then ProgramDir, then the
  // stored path. Only executable files count, and the result is also kept in MainProgramPath.
  EXPECT_EQ(FindMainProgram(), installed);
  // A folder or a plain file of that name is no program.
  fs::create_directories(ProgramDir + "Arcavo");
  WriteFileBytes(cwd + "/Arcavo", "not executable");
  EXPECT_EQ(FindMainProgram(), installed);
  fs::remove_all(ProgramDir + "Arcavo");
  Executable(ProgramDir + "Arcavo");
  EXPECT_EQ(FindMainProgram(), ProgramDir + "Arcavo");
  Executable(cwd + "/Arcavo");
  EXPECT_EQ(FindMainProgram(), "./Arcavo");
  EXPECT_EQ(MainProgramPath, "./Arcavo");

  fs::remove(cwd + "/Arcavo");
  fs::remove(ProgramDir + "Arcavo");
  fs::remove(installed);
  // The stored path is checked for existence, so a stale entry gives "".
  EXPECT_EQ(FindMainProgram(), "");  // the stored path no longer exists
  EXPECT_EQ(MainProgramPath, "");
  fs::remove(store);
}

TEST_F(ProductHelpers, MigrateSettingsFile) {
  const std::string appData = std::string(std::getenv("XDG_CONFIG_HOME")) + "/";
  const std::string current = appData + "Arcavo6/AvStarter.ini";
  const std::string older = appData + "Arcavo5/AvStarter.ini";
  fs::create_directories(appData + "Arcavo6");
  fs::create_directories(appData + "Arcavo5");
  const std::string target = Dir / "elsewhere/AvStarter.ini";
  fs::create_directories(Dir / "elsewhere");

  // The product folder itself: nothing to do.
  EXPECT_TRUE(MigrateSettingsFile(current));
  // The product folder's own file needs no migration: the call returns true and creates nothing.
  EXPECT_FALSE(fs::exists(current));

  // Only the older version's file: taken, but reported as not migrated.
  WriteFileBytes(older, "[Old]\n");
  // A file found only in the older product folder is copied, but the call returns false.
  EXPECT_FALSE(MigrateSettingsFile(target));
  EXPECT_EQ(ReadFileBytes(target), "[Old]\n");
  fs::remove(target);

  // The current product folder wins, with its time stamp.
  WriteFileBytes(current, "[Current]\n");
  // The time is moved 50 hours back so the check below can tell a copied time stamp from a fresh
  // one.
  const auto stamp = fs::last_write_time(current) - std::chrono::hours(50);
  fs::last_write_time(current, stamp);
  EXPECT_TRUE(MigrateSettingsFile(target));
  EXPECT_EQ(ReadFileBytes(target), "[Current]\n");
  // File times are kept in 100 ns steps.
  EXPECT_LT(std::chrono::abs(fs::last_write_time(target) - stamp), std::chrono::microseconds(1));

  // An existing file is never overwritten.
  WriteFileBytes(target, "[Mine]\n");
  EXPECT_FALSE(MigrateSettingsFile(target));
  EXPECT_EQ(ReadFileBytes(target), "[Mine]\n");
}

TEST_F(ProductHelpers, Folders) {
  const std::string appData = std::string(std::getenv("XDG_CONFIG_HOME")) + "/";
  // With false, the folder path is only returned; with true, it is also created.
  EXPECT_EQ(AppDataFolder("Arcavo6/", false), appData + "Arcavo6/");
  EXPECT_EQ(AppDataFolder("New/Sub/", true), appData + "New/Sub/");
  EXPECT_TRUE(fs::is_directory(appData + "New/Sub"));
  // A folder that cannot be created gives the program folder.
  ProgramDir = Dir / "prog/";
  WriteFileBytes(appData + "Blocked", "a file");
  // "Blocked" is a file, so its subfolder cannot be created.
  EXPECT_EQ(AppDataFolder("Blocked/Sub/", true), ProgramDir);

  // Sets AppPath, UserPath, JobDir and ProgPath together, each ending in '/'.
  GetProductFolders();
  EXPECT_EQ(AppPath, appData + "Arcavo6/");
  ASSERT_FALSE(UserPath.empty());
  EXPECT_EQ(UserPath.back(), '/');
  EXPECT_EQ(JobDir, UserPath + "Arcavo/");
  EXPECT_EQ(ProgPath.back(), '/');

  SettingsDir = Dir / "s";
  // GetLogFolder adds the trailing slash. MainProgramLogDir wins when set, and with both empty the
  // result is the config home folder.
  EXPECT_EQ(GetLogFolder(), Dir / "s/");
  MainProgramLogDir = Dir / "logs/";
  EXPECT_EQ(GetLogFolder(), Dir / "logs/");
  MainProgramLogDir.clear();
  SettingsDir.clear();
  EXPECT_EQ(GetLogFolder(), appData);
}

TEST(ProductTexts, OrdinalText) {
  struct Case { int n; const char* text; };
  // Zero gives "no " instead of a number, and every text ends with a space.
  const Case cases[] = {{0, "no "}, {1, "1st "}, {2, "2nd "}, {3, "3rd "}, {4, "4th "}, {11, "11th "}, {52, "52th "}};
  for (const auto& c : cases) EXPECT_EQ(OrdinalText(c.n), c.text) << c.n;
}

TEST(ProductTexts, ProgramInfoText) {
  ScopedValue<TFileVersionInfo> keepInfo(ProgramVersionInfo);
  ScopedValue<std::string> keepYears(CopyrightYears, "2006-2026 ");
  ProgramVersionInfo.InternalName = "AvStarter";
  ProgramVersionInfo.Version = "6.1.2.3";
  // The bitness suffix follows the pointer size of the test build.
  const std::string suffix = sizeof(void*) == 8 ? " - 64-bit" : " - 32-bit";
  const std::string head = "AvStarter" + suffix + " (Version 6.1.2.3) - 2026-02-01\nCopyright \u00a9 2006-2026 "
                           "Arcavo Software\nhttps://www.arcavo.example";
  EXPECT_EQ(ProgramInfoText("", "2026-02-01", 3), head);
  EXPECT_EQ(ProgramInfoText("/no/such/Arcavo", "2026-02-01", 3), head);
  // Any executable with a version note stands in for the main program.
  const std::string mainExe = std::string(AV_TEST_BIN_DIR) + "/avrestore-cli";
  // The last argument only affects the package line: 2 gives a two-part version, and 0 leaves the
  // version out.
  EXPECT_EQ(ProgramInfoText(mainExe, "2026-02-01", 2),
            head + "\nPart of program package:\navrestore-cli" + suffix + " (Version 6.0)");
  EXPECT_EQ(ProgramInfoText(mainExe, "2026-02-01", 0), head + "\nPart of program package:\navrestore-cli" + suffix);
}
