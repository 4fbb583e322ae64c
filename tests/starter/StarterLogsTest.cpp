/*
 * Tests how BackupLogOf finds the log of one task of a group. With no such entry or a vanished
 * task file, the log is not available. Otherwise the result names the log file, whether it exists,
 * and a folder to start in.
 */
#include "starter/StarterLogs.h"

#include "common/ProcessValues.h"
#include "support/FixtureFiles.h"
#include "support/ScopedValue.h"
#include "support/TestEnv.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {
TEST(BackupLogOf, FoundMissingOrNotAvailable) {
  ScopedTempDir dir;
  ScopedValue<std::string> app(AppPath, dir / "app/");
  std::filesystem::create_directories(dir / "logs");
  WriteFileBytes(dir / "daily.buj", "[Global]\n");
  TTaskProperties g("G");
  EXPECT_EQ(BackupLogOf(g, 0, dir / "logs").Lookup, llNotAvailable) << "no entries";
  g.AddTask(dir / "gone.buj", true);
  g.AddTask(dir / "daily.buj", true);
  EXPECT_EQ(BackupLogOf(g, 0, dir / "logs").Lookup, llNotAvailable) << "the task file is gone";

  TLogLocation missing = BackupLogOf(g, 1, dir / "logs");
  EXPECT_EQ(missing.Lookup, llMissing);
  EXPECT_EQ(missing.Name, dir / "logs/Arcavo.log");
  EXPECT_EQ(missing.StartFolder, dir / "logs/");
  WriteFileBytes(dir / "logs/Arcavo.log", "log");
  EXPECT_EQ(BackupLogOf(g, 1, dir / "logs").Lookup, llFound);

  // A LogName key in the task file overrides the default, and %taskname% takes the task file's
  // base name; a log folder that does not exist makes AppPath the start folder.
  WriteFileBytes(dir / "daily.buj", "[Global]\nLogName=" + (dir / "nowhere/%taskname%.log") + "\n");
  missing = BackupLogOf(g, 1, dir / "logs");
  EXPECT_EQ(missing.Name, dir / "nowhere/daily.log");
  EXPECT_EQ(missing.StartFolder, AppPath) << "the log's folder does not exist";
  EXPECT_EQ(LogNotFoundText("x.log"), "Log file not found: x.log");
}
}  // namespace
