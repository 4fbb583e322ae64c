// Small files of a whole-directory or schedule restore run on pool
// threads: the run must end exactly as the one that restores each file on
// the driver, also with failures among the files, and Stop must leave
// nothing partial.
#include "common/NobodyChild.h"
#include "common/fs/FileUtils.h"
#include "common/fs/PathUtils.h"
#include "restore/DayNumbers.h"
#include "restore/EngineTestUtil.h"
#include "restore/TreeState.h"
#include "restore/WorkerTestUtil.h"
#include "support/EncFixture.h"
#include "support/GzFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Mode, time and content of every regular file below root, the mode of
// every folder, the target of every link.
std::map<std::string, std::string> Contents(const std::string& root) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    struct stat st;
    if (::lstat(e.path().c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode))
      out[e.path().string()] = "-> " + fs::read_symlink(e.path()).string();
    else
      out[e.path().string()] =
          std::to_string(st.st_mode & 07777) +
          (S_ISREG(st.st_mode) ? " " + std::to_string(st.st_mtime) + " " + ReadFileBytes(e.path()) : "");
  }
  return out;
}

// Everything a run shows: counts, log lines (without the start time),
// error list, query calls and progress values, one item a line.
std::string RunRecord(const TRestoreResult& r, const TRestoreEngine& engine, const TScriptedQuery& q) {
  std::string out = "result " + std::to_string(r.Restored) + " " + std::to_string(r.Total) + " " +
                    std::to_string(r.Errors) + " " + std::to_string(r.Stopped) + "\n";
  for (const std::string& l : engine.LogLines())
    if (l.rfind("  ==> Start: ", 0) != 0) out += "log " + l + "\n";
  for (const std::string& l : engine.ErrorList()) out += "error " + l + "\n";
  for (const TQueryCall& c : q.Calls()) {
    out += "call " + c.Kind + " " + c.Text + " " + std::to_string(c.Flag);
    for (const std::string& l : c.Lines) out += " | " + l;
    out += "\n";
  }
  for (const int p : q.ProgressValues()) out += "progress " + std::to_string(p) + "\n";
  return out;
}

class DirectoryPoolTest : public TEngineTest {
protected:
  // A backup of many small files in nested folders, among them what must
  // not go to the pool (an encrypted file, one larger than a block, a
  // link) and what fails or is kept: a damaged .gz over an existing file,
  // a name taken by a folder, read-only files the options keep (one there
  // before, one restored just before its .gz), a file the restoring user
  // cannot read (unless root).
  void MakeBackup(const std::string& root) {
    DeleteDirectoryTree(src, true);
    ForceDirectories(root + "/one/two");
    for (int i = 0; i < 90; ++i) {
      const std::string dir = i % 3 == 0 ? "" : i % 3 == 1 ? "/one" : "/one/two";
      WriteFileBytes(root + dir + "/f" + std::to_string(i) + ".txt",
                     "file " + std::to_string(i) + std::string(i * 37, 'x'));
    }
    TGzFixtureOptions bad;
    bad.CrcXor = 1;
    WriteGzFile(root + "/one/precious.txt.gz", "damaged", bad);
    WriteGzFile(root + "/one/packed.txt.gz", std::string(5000, 'p'));
    WriteFileBytes(root + "/one/same.txt", "plain");
    WriteGzFile(root + "/one/same.txt.gz", "from gzip");
    // Read-only once restored: the .gz of the same name then keeps it.
    ASSERT_EQ(::chmod((root + "/one/same.txt").c_str(), 0444), 0);
    WriteEncFile(root + "/one/sealed.txt.enc", "pw", "sealed");
    WriteFileBytes(root + "/one/big.bin", std::string(DefaultRestoreBufSize + 1000, 'b'));
    WriteFileBytes(root + "/one/taken.txt", "taken");
    WriteFileBytes(root + "/one/ro.txt", "new ro");
    WriteFileBytes(root + "/one/two/secret.txt", "secret");
    ASSERT_EQ(::chmod((root + "/one/two/secret.txt").c_str(), 0600), 0);
    ASSERT_EQ(::chmod((root + "/one/f4.txt").c_str(), 0640), 0);
    ASSERT_EQ(::symlink("f1.txt", (root + "/one/two/link").c_str()), 0);
  }
  // The destination before each run: files and a folder with fixed times.
  void MakeDestination() {
    DeleteDirectoryTree(dst, true);
    ForceDirectories(dst + "/one/taken.txt");
    WriteFileBytes(dst + "/one/precious.txt", "precious");
    WriteFileBytes(dst + "/one/ro.txt", "old ro");
    ::chmod((dst + "/one/ro.txt").c_str(), 0444);
    for (const char* p : {"/one", "/one/taken.txt", "/one/precious.txt", "/one/ro.txt"})
      ASSERT_EQ(SetFileLastWriteTime(dst + p, UnixTimeToFileTime(SomeUnixTime), false), 0) << p;
  }
  TRestoreOptions PoolOptions(TRestoreMode mode) const {
    TRestoreOptions o = Options(mode);
    o.UnpackGz = true;
    o.ReadProtected = false;
    o.RestoreDate = DayNumberFromDate(2100, 1, 1);
    return o;
  }
  // One run with threads pool threads; what it showed.
  std::string RunOnce(TRestoreMode mode, int threads, TRestoreResult* result = nullptr) {
    TScriptedQuery q;
    q.QueueConfirm(true);  // the destination is not empty
    if (mode == rmSchedule) q.QueueConfirm(true);  // start with the files found
    q.QueuePassword(prOK, "pw");
    TRestoreEngine engine(q);
    engine.SetAvTempDir(tmp / "AvRest");
    engine.SetPoolThreads(threads);
    const TRestoreResult r = engine.Run(PoolOptions(mode));
    if (result) *result = r;
    return RunRecord(r, engine, q);
  }
};

// The pooled run and the one on the driver alone: the same tree, log,
// error list, counts and query calls, for a whole directory and a schedule
// (the backup as its one run), run as root and as a user who cannot read
// one of the files.
TEST_F(DirectoryPoolTest, SameRunWithAndWithoutThePool) {
  TRestoreMode mode = rmWholeDirectory;
  std::string root;
  struct TSide {
    std::string record;
    std::map<std::string, std::string> tree, contents;
  };
  const auto runAs = [&](bool nobody, int threads) {
    MakeDestination();
    TSide side;
    if (!nobody) {
      TRestoreResult r;
      side.record = RunOnce(mode, threads, &r);
      EXPECT_GT(r.Errors, 0u);
      EXPECT_GT(r.Restored, 90u);
    } else {
      // The backup and the destination belong to nobody, except the file
      // nobody may not read; the record comes back through a file.
      uid_t uid;
      gid_t gid;
      EXPECT_TRUE(NobodyIds(uid, gid));
      const std::string out = tmp / "out";
      ForceDirectories(out);
      for (const std::string& root : {src, dst, out})
        for (const auto& e : fs::recursive_directory_iterator(root))
          EXPECT_EQ(::lchown(e.path().c_str(), uid, gid), 0);
      for (const std::string& d : {src, dst, out}) EXPECT_EQ(::chown(d.c_str(), uid, gid), 0);
      EXPECT_EQ(::lchown((root + "/one/two/secret.txt").c_str(), 0, 0), 0);
      ::chmod(tmp.Path().c_str(), 0777);
      for (const std::string& up : {TestSandbox(), ExtractFileDir(tmp.Path())}) ::chmod(up.c_str(), 0711);
      const int rc = RunAsNobody(out, [&] {
        setenv("TMPDIR", out.c_str(), 1);
        WriteFileBytes(out + "/record", RunOnce(mode, threads));
        return 0;
      });
      EXPECT_EQ(rc, 0);
      side.record = ReadFileBytes(out + "/record");
      EXPECT_NE(side.record.find("secret.txt"), std::string::npos);
    }
    side.tree = TreeState(dst);
    side.contents = Contents(dst);
    return side;
  };
  uid_t uid;
  gid_t gid;
  const bool haveNobody = NobodyIds(uid, gid);
  for (const TRestoreMode m : {rmWholeDirectory, rmSchedule})
    for (const bool nobody : {false, true}) {
      if (nobody && !haveNobody) continue;
      SCOPED_TRACE(std::string(m == rmSchedule ? "schedule" : "whole directory") + (nobody ? " as nobody" : " as root"));
      mode = m;
      root = mode == rmSchedule ? src + "/BD1" : src;
      MakeBackup(root);
      const TSide alone = runAs(nobody, 0);
      const TSide pooled = runAs(nobody, 2);
      EXPECT_EQ(pooled.record, alone.record);
      EXPECT_EQ(pooled.contents, alone.contents);
      // A schedule restore leaves the times of the folders it made.
      if (mode == rmWholeDirectory) EXPECT_EQ(pooled.tree, alone.tree);
      // The whole directory takes same.txt (read-only), then keeps it from same.txt.gz.
      if (mode == rmWholeDirectory) EXPECT_EQ(ReadFileBytes(dst + "/one/same.txt"), "plain");
      // What had to stay did, and no temporary file is left.
      EXPECT_EQ(ReadFileBytes(dst + "/one/precious.txt"), "precious");
      EXPECT_EQ(ReadFileBytes(dst + "/one/ro.txt"), "old ro");
      EXPECT_TRUE(DirectoryExists(dst + "/one/taken.txt"));
      EXPECT_EQ(ReadFileBytes(dst + "/one/sealed.txt"), "sealed");
      for (const auto& [path, state] : pooled.contents) EXPECT_EQ(path.find(".avtmp-"), std::string::npos) << path;
      // Nobody cannot read the secret; root can.
      EXPECT_EQ(FileExists(dst + "/one/two/secret.txt"), !nobody);
    }
  if (!haveNobody) GTEST_SKIP() << "no user nobody: the runs with a file the user cannot read are left out";
}

// Stop pressed at a file's report while later files are in the pool: the
// files restored are the first ones, each complete and reported, nothing
// after them, no temporary file.
TEST_F(DirectoryPoolTest, StopLeavesTheFirstFilesCompleteAndNothingElse) {
  constexpr int Files = 200;
  std::vector<std::string> names;
  for (int i = 0; i < Files; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%03d", i);
    names.push_back(name);
    WriteFileBytes(src + "/" + name, std::string(100 + i, 'a' + i % 26));
  }
  TScriptedQuery q;
  TRestoreEngine engine(q);
  engine.SetPoolThreads(2);
  int done = 0;
  q.OnCall = [&](const TQueryCall& c) {
    if (c.Kind == "FileDone" && ++done == 10) engine.Stop();
  };
  const TRestoreResult r = engine.Run(Options(rmWholeDirectory));
  EXPECT_TRUE(r.Stopped);
  // The files reported, in order, are the first ones.
  std::vector<std::string> reported;
  std::set<std::string> restored;
  for (const TQueryCall& c : q.Calls("FileDone")) {
    const std::string name = ExtractFileName(c.Text);
    reported.push_back(name);
    if (c.Lines[0] == std::to_string(fsRestored)) restored.insert(name);
  }
  ASSERT_GE(reported.size(), 10u);
  ASSERT_LT(reported.size(), size_t(Files));
  EXPECT_EQ(reported, std::vector<std::string>(names.begin(), names.begin() + reported.size()));
  EXPECT_EQ(r.Restored, restored.size());
  EXPECT_EQ(r.Restored + r.Errors, reported.size());
  // Exactly the restored files are there, each whole.
  const std::vector<std::string> there = DirEntries(dst);
  EXPECT_EQ(std::set<std::string>(there.begin(), there.end()), restored);
  for (const std::string& name : restored) EXPECT_EQ(ReadFileBytes(dst + "/" + name), ReadFileBytes(src + "/" + name));
  size_t logged = 0;
  for (const std::string& l : engine.LogLines()) logged += l.rfind("Restore: ", 0) == 0;
  EXPECT_EQ(logged, reported.size());
}

}  // namespace
