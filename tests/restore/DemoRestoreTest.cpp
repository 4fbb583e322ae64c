// The demo of ./scripts/run.sh without a display: scripts/demo-restore.sh
// generates the sample backup and restores every kind with avrestore-cli.
#include "common/fs/FileTimes.h"
#include "common/fs/FileUtils.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/wait.h>

namespace {
std::string Quote(const std::string& s) { return "'" + s + "'"; }

int64_t LocalUnixTime(int year, int month, int day, int hour, int minute) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}
}  // namespace

TEST(DemoRestore, RestoresEveryKindOfTheSampleBackup) {
  const char* dir = std::getenv("AV_TEST_BIN_DIR");
  const std::string bin = dir ? dir : AV_TEST_BIN_DIR;
  if (!FileExists(bin + "/avrestore-cli") || !FileExists(bin + "/make-sample-backup"))
    GTEST_SKIP() << "avrestore-cli or make-sample-backup not built";
  ScopedTempDir tmp;
  const std::string work = tmp / "work";
  // No display, a CI machine: the script must not need either.
  const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY CI=true AV_BIN_DIR=" + Quote(bin) + " " +
                          Quote(std::string(AV_SOURCE_DIR) + "/scripts/demo-restore.sh") + " " + Quote(work) +
                          " </dev/null >" + Quote(tmp / "out") + " 2>" + Quote(tmp / "err");
  const int rc = std::system(cmd.c_str());
  const std::string out = ReadFileBytes(tmp / "out");
  ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << out << ReadFileBytes(tmp / "err");

  // Each restore printed its summary.
  for (const char* summary : {"6 of 6 files restored", "3 of 3 files restored", "3 of 3 files restored ("})
    EXPECT_NE(out.find(summary), std::string::npos) << summary << "\n" << out;

  // The split archive really is split.
  for (const char* seg : {"backup.z01", "backup.z02", "backup.zip"})
    EXPECT_TRUE(FileExists(work + "/sample/backup/archive/" + seg)) << seg;

  const std::string r = work + "/restored";
  const std::pair<const char*, const char*> files[] = {
      {"directory/notes.txt", "Shopping list\n- bread\n- milk\n- coffee\n"},    // plain
      {"directory/private/diary.txt", "Dear diary,\nthe restore worked.\n"},     // .enc
      {"directory/photos/secret.txt", "The safe code is 1234.\n"},              // AES one-file zip
      {"archive/Documents/table.csv", "a;b;c\n1;2;3\n4;5;6\n"},                  // AES entry of the split zip
      {"schedule/todo.txt", "todo as of 3 May\n"},                               // the run of 3 May
      {"schedule/projects/plan.txt", "plan, first draft\n"},                     // only in the run of 1 May
  };
  for (const auto& [name, data] : files) EXPECT_EQ(ReadFileBytes(r + "/" + name), data) << name;
  EXPECT_TRUE(ReadFileBytes(r + "/directory/docs/budget.csv").rfind("item;amount\nrent;900\n", 0) == 0);  // .gze
  EXPECT_EQ(ReadFileBytes(r + "/directory/photos/beach.bmp").size(), 50000u);
  EXPECT_EQ(ReadFileBytes(r + "/archive/Pictures/photo.raw").size(), 150000u);
  EXPECT_TRUE(ReadFileBytes(r + "/schedule/projects/budget.csv").rfind("budget of 3 May\n", 0) == 0);  // .gz in a run
  // Times come with the files.
  EXPECT_EQ(FileTimeToUnixTime(GetFileLastWriteTime(r + "/directory/docs/report.txt")),
            LocalUnixTime(2024, 5, 5, 9, 30));
  EXPECT_EQ(FileTimeToUnixTime(GetFileLastWriteTime(r + "/schedule/todo.txt")), LocalUnixTime(2024, 5, 3, 20, 0));
  // The restore log went to the demo's own home folder.
  EXPECT_TRUE(FileExists(work + "/home/.config/Arcavo6/avrestore-cli.log"));
}
