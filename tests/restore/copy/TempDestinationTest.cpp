#include "restore/copy/TempDestination.h"

#include "restore/copy/CopyThread.h"
#include "support/TestEnv.h"
#include "restore/WorkerTestUtil.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

// A run that writes into a folder first removes what killed runs left
// there, and nothing else: not the file of a run still going (it holds the
// lock), not other users' files, links, folders or names of another form.
TEST(TempDestination, TheNextRunRemovesLeftoversOnly) {
  ScopedTempDir dir, elsewhere;
  WriteFileBytes(dir / "src", "new data");
  WriteFileBytes(elsewhere / "target", "keep");
  const char* leftovers[] = {".a.txt.avtmp-Ab3dE9", ".x.avtmp-000000"};
  const char* others[] = {".c.avtmp-abcde", "c.txt.avtmp-abcdef", ".c.avtmp-abc-ef", ".avtmp-abcdef",
                          ".c.avtmp-abcdef.txt", ".c.tmp-abcdef"};
  for (const char* n : leftovers) WriteFileBytes(dir / n, "stale");
  for (const char* n : others) WriteFileBytes(dir / n, "other");
  // Another run's file: locked through its own open file, as that run holds it.
  WriteFileBytes(dir / ".live.avtmp-Live01", "live");
  const int live = open((dir / ".live.avtmp-Live01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(live, 0);
  ASSERT_EQ(flock(live, LOCK_EX | LOCK_NB), 0);
  ASSERT_EQ(symlink((elsewhere / "target").c_str(), (dir / ".link.avtmp-abcdef").c_str()), 0);
  ASSERT_EQ(mkdir((dir / ".dir.avtmp-abcdef").c_str(), 0700), 0);
  const bool root = geteuid() == 0;
  if (root) {
    WriteFileBytes(dir / ".foreign.avtmp-abcdef", "foreign");
    ASSERT_EQ(chown((dir / ".foreign.avtmp-abcdef").c_str(), 65534, 65534), 0);
  } else {
    std::printf("not root: the other user's file is not tried\n");
  }

  TCopyThread w(dir / "src", dir / "dst");
  ASSERT_EQ(RunWorker(w), 0u);
  EXPECT_EQ(ReadFileBytes(dir / "dst"), "new data");
  for (const char* n : leftovers) EXPECT_FALSE(Exists(dir / n)) << n;
  for (const char* n : others) EXPECT_EQ(ReadFileBytes(dir / n), "other") << n;
  EXPECT_EQ(ReadFileBytes(dir / ".live.avtmp-Live01"), "live");
  EXPECT_TRUE(Exists(dir / ".link.avtmp-abcdef"));
  EXPECT_EQ(ReadFileBytes(elsewhere / "target"), "keep");
  EXPECT_TRUE(Exists(dir / ".dir.avtmp-abcdef"));
  if (root) {
    EXPECT_EQ(ReadFileBytes(dir / ".foreign.avtmp-abcdef"), "foreign");
  }

  // Once the other run has ended (its lock gone), its file is a leftover.
  close(live);
  EXPECT_EQ(RemoveStaleTempDestinations(dir.Path()), 1);
  EXPECT_FALSE(Exists(dir / ".live.avtmp-Live01"));
}

// A worker that writes under a temporary name (copying permissions) holds
// it locked: another run's cleaning, at any moment of the copy, leaves it.
TEST(TempDestination, AWorkersOwnTemporaryIsNotALeftover) {
  ScopedTempDir dir;
  const std::string data(3 * 4096 + 7, 'd');
  WriteFileBytes(dir / "src", data);
  TCopyThread w(dir / "src", dir / "dst", 4096);
  w.SetCopyPermissions(true);
  int checked = 0;
  // Reports come from inside the work (RunHere): the worker is between blocks.
  w.SetOnProgress([&](TFileAction, int64_t count, bool) {
    if (count <= 0) return;
    const auto names = DirEntries(dir.Path());
    const auto temp = std::find_if(names.begin(), names.end(), [](const std::string& n) {
      return IsTempDestinationName(n);
    });
    ASSERT_NE(temp, names.end());
    EXPECT_EQ(RemoveStaleTempDestinations(dir.Path()), 0);
    EXPECT_TRUE(Exists(dir / *temp));
    ++checked;
  });
  w.RunHere();
  EXPECT_EQ(w.ErrorCode(), 0u);
  EXPECT_EQ(checked, 4);
  EXPECT_EQ(ReadFileBytes(dir / "dst"), data);
  EXPECT_EQ(DirEntries(dir.Path()).size(), 2u);
}
