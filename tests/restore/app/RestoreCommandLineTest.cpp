/*
 * Tests how the restore program's own command line becomes its start state: the mode, the zip page
 * and single-archive flags, the dark switch, the source folder, the zip archive and the
 * preselected files. It also checks which mode is shown for a zip source, and how SplitZipSource
 * divides a path into the archive and its inner part.
 */
#include "restore/app/RestoreCommandLine.h"

#include "common/fs/FileUtils.h"
#include "restore/zip/ZipSource.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {
// Joins with commas and gives an empty string for an empty list, so a case can compare a whole
// list as one text.
std::string Joined(const std::vector<std::string>& v) {
  std::string s;
  for (auto& x : v) s += (s.empty() ? "" : ",") + x;
  return s;
}
}  // namespace

TEST(RestoreCommandLine, Evaluation) {
  ScopedTempDir dir;
  ForceDirectories(dir / "Backup");
  // The -p: cases need an existing folder, because a path that is not one leaves Source empty.
  const std::string backup = dir / "Backup";
  struct Case {
    std::vector<std::string> args;
    int mode;
    bool zipPage, zipSingle, dark;
    std::string source, archive, preselect;
  };
  // File arguments set Source to their folder and add their names to the preselection, while a
  // .zip name turns on the zip page instead.
  const Case cases[] = {
      {{}, 2, false, false, false, "", "", ""},  // no arguments: the stored mode
      {{""}, 0, false, false, false, "", "", ""},
      {{"/Backup/Docs/letter.txt.gz"}, 0, false, false, false, "/Backup/Docs", "", "letter.txt.gz"},
      {{"/B/a.gz", "/other/b.enc", "c.gze"}, 0, false, false, false, "/B", "", "a.gz,b.enc,c.gze"},
      {{"-dir", "/B/a.gz"}, 1, false, false, false, "/B", "", ""},
      {{"/s", "/B/a.gz"}, 2, false, false, false, "/B", "", ""},
      {{"-d"}, 1, false, false, false, "", "", ""},  // "d" is "dir", tested before "dark"
      {{"-da"}, 0, false, false, true, "", "", ""},
      {{"-z", "-p:" + backup}, 0, true, true, false, "", backup + "/*.zip", ""},
      {{"-p:" + backup}, 0, false, false, false, backup, "", ""},
      {{"-p:" + backup + "/none"}, 0, false, false, false, "", "", ""},  // not a folder
      {{"-p:/base", "sub/x.txt"}, 0, false, false, false, "/base/sub", "", "x.txt"},
      {{"-p:/base", "Set.ZIP"}, 0, true, true, false, "", "/base/Set.ZIP", ""},
      {{"/m/full.zip", "-sched"}, 2, true, true, false, "", "/m/full.zip", ""},
      {{"rel/x.txt"}, 0, false, false, false, "rel", "", "x.txt"},  // no path value: kept as given
      {{"-lang:de", "-unknown"}, 0, false, false, false, "", "", ""},
      {{"/d", "/p:/base", "/zi"}, 1, true, false, false, "", "", ""},  // "/" switches with a path value
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    // 2 is the stored mode, which is returned when no switch names a mode.
    const TRestoreStartState st = EvaluateRestoreCommandLine(c.args, 2);
    EXPECT_EQ(st.Mode, c.mode);
    EXPECT_EQ(st.ZipPage, c.zipPage);
    EXPECT_EQ(st.ZipSingle, c.zipSingle);
    EXPECT_EQ(st.Dark, c.dark);
    EXPECT_EQ(st.Source, c.source);
    EXPECT_EQ(st.ZipArchive, c.archive);
    EXPECT_EQ(Joined(st.Preselect), c.preselect);
  }
}

TEST(RestoreCommandLine, ScheduleIsNotShownForAZipSource) {
  // A zip source, with or without an inner path and in any letter case, shows mode 2 as mode 1;
  // other modes are kept.
  EXPECT_EQ(ShownRestoreMode(2, "/b/backup.zip"), 1);
  EXPECT_EQ(ShownRestoreMode(2, "/b/backup.ZIP/docs"), 1);
  EXPECT_EQ(ShownRestoreMode(2, "/b/backup"), 2);
  EXPECT_EQ(ShownRestoreMode(1, "/b/backup.zip"), 1);
  EXPECT_EQ(ShownRestoreMode(0, "/b"), 0);
}

TEST(ZipSource, Split) {
  ScopedTempDir dir;
  // real.zip is a folder here, so its name alone does not make an archive. The a.zip below it does
  // not exist, yet it counts as one.
  ForceDirectories(dir / "real.zip/inner");  // a folder that only looks like an archive
  struct Case {
    std::string path;
    bool zip;
    std::string archive, inner;
  };
  const Case cases[] = {
      {"/b/backup.zip", true, "/b/backup.zip", ""},
      {"/b/backup.Zip/", true, "/b/backup.Zip", ""},
      {"/b/backup.zip/docs/sub", true, "/b/backup.zip", "docs/sub"},
      {"/b/backup.zipper/x", false, "", ""},
      {"/b/my.zip.d/a.zip/x", true, "/b/my.zip.d/a.zip", "x"},
      {"/b/plain", false, "", ""},
      {dir / "real.zip/inner", false, "", ""},
      {dir / "real.zip/inner/a.zip/d", true, dir / "real.zip/inner/a.zip", "d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string archive, inner;
    EXPECT_EQ(SplitZipSource(c.path, archive, inner), c.zip);
    if (c.zip) {
      EXPECT_EQ(archive, c.archive);
      EXPECT_EQ(inner, c.inner);
    }
  }
}
