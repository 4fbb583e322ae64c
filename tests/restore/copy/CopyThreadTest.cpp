/*
 * Tests the file copy worker and the stream copy worker. They cover content, time, attributes and
 * permissions carried to the target, and the order and thread of progress reports. They also cover
 * the overwrite rules, and pause and cancel from other threads. A failed, cancelled or refused
 * copy must leave any old target unchanged and no extra files in the folder. Reports start with
 * the negated total size, followed by cumulative byte counts per block.
 */
#include "restore/copy/CopyStreamThread.h"
#include "restore/copy/DecryptThread.h"
#include "support/TestEnv.h"
#include "restore/WorkerTestUtil.h"

#include <condition_variable>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <zlib.h>

namespace {

// Records every report the worker makes, in the worker's own order.
class TRecordingCopy : public TCopyThread {
public:
  using TCopyThread::TCopyThread;
  // Joined here, before Reports and OnReport are destroyed, because the worker may still call the
  // overridden DoProgress; the base destructor would run only after these members are gone.
  ~TRecordingCopy() override { JoinThread(); }
  std::vector<std::pair<TFileAction, int64_t>> Reports;  // read after Done
  // Runs on the worker inside each report, so a blocking callback holds the worker at that point.
  std::function<void(int64_t)> OnReport;

protected:
  // Records the report and then forwards it to the base, so normal delivery to the owner still
  // happens.
  void DoProgress(TFileAction Action, bool SpeedLimit, int64_t Count) override {
    Reports.emplace_back(Action, Count);
    if (OnReport) OnReport(Count);
    TCopyThread::DoProgress(Action, SpeedLimit, Count);
  }
};

// The (i*131) part repeats every 256 bytes, and the i >> 9 term changes the pattern every 512
// bytes, so equal-sized blocks differ. For example, i=2 gives 262, stored as the byte 6.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131) ^ (i >> 9));
  return s;
}

}  // namespace

TEST(CopyThread, EmptyAndTwoBlockSources) {
  ScopedTempDir dir;
  // With 4096-byte blocks, 0 bytes tests the empty case and 4097 bytes needs one full block and
  // one single-byte block.
  for (const size_t size : {size_t(0), size_t(4097)}) {
    const std::string data = Pattern(size);
    const std::string src = dir / ("src" + std::to_string(size));
    const std::string dst = dir / ("dst" + std::to_string(size));
    WriteFileBytes(src, data);
    // A distinct time and attributes on the source, so that copying them can be seen on the
    // target.
    ASSERT_EQ(SetFileLastWriteTime(src, UnixTimeToFileTime(SomeUnixTime), false), 0);
    ASSERT_EQ(FileSetAttr(src, faArchive | faReadOnly), 0);
    TRecordingCopy w(src, dst, 4096);
    ASSERT_EQ(RunWorker(w), 0u);
    EXPECT_EQ(ReadFileBytes(dst), data);
    EXPECT_EQ(LastWrite(dst), UnixTimeToFileTime(SomeUnixTime));
    EXPECT_EQ(FileGetAttr(dst) & faReadOnly, int(faReadOnly));
    using R = std::vector<std::pair<TFileAction, int64_t>>;
    if (size == 0)
      EXPECT_EQ(w.Reports, (R{{acCopy, 0}, {acCopy, 0}}));  // announce, one empty block
    else
      EXPECT_EQ(w.Reports, (R{{acCopy, -4097}, {acCopy, 4096}, {acCopy, 4097}}));
  }
  // Two sources and two targets.
  EXPECT_EQ(DirEntries(dir.Path()).size(), 4u);  // no temporary files left
}

// Reports reach the owner through SetOnProgress and may be merged on the way. Only the first (the
// negated total) and the last (the full size, 163845) are fixed. The counts in between only have
// to grow.
TEST(CopyThread, ProgressReachesTheOwnerThreadCoalescedAndComplete) {
  ScopedTempDir dir;
  WriteFileBytes(dir / "src", Pattern(40 * 4096 + 5));
  TCopyThread w(dir / "src", dir / "dst", 4096);
  const auto owner = std::this_thread::get_id();
  std::vector<int64_t> counts;
  w.SetOnProgress([&](TFileAction a, int64_t c, bool) {
    EXPECT_EQ(std::this_thread::get_id(), owner);
    EXPECT_EQ(a, acCopy);
    counts.push_back(c);
  });
  ASSERT_EQ(RunWorker(w), 0u);
  ASSERT_GE(counts.size(), 2u);
  EXPECT_EQ(counts.front(), -(40 * 4096 + 5));
  EXPECT_EQ(counts.back(), 40 * 4096 + 5);
  // The negative announcement is skipped, since it is smaller than every count.
  EXPECT_TRUE(std::is_sorted(counts.begin() + 1, counts.end()));
}

// Each block covers one rule: an existing target without Overwrite, a read-only target with
// Overwrite, a missing source and an empty target path. Each yields the expected code.
TEST(CopyThread, ExistingDestinationRules) {
  ScopedTempDir dir;
  WriteFileBytes(dir / "src", "new content");
  WriteFileBytes(dir / "dst", "old");
  ASSERT_EQ(FileSetAttr(dir / "dst", faReadOnly), 0);
  {
    TCopyThread w(dir / "src", dir / "dst");  // Overwrite off: the old file stays
    EXPECT_EQ(RunWorker(w), 0x1101u);
    EXPECT_EQ(ReadFileBytes(dir / "dst"), "old");
  }
  {
    TCopyThread w(dir / "src", dir / "dst");
    w.SetOverwrite(true);  // a read-only file is replaced
    EXPECT_EQ(RunWorker(w), 0u);
    EXPECT_EQ(ReadFileBytes(dir / "dst"), "new content");
  }
  {
    TCopyThread w(dir / "missing", dir / "x");
    EXPECT_EQ(RunWorker(w), 0x110Eu);
    TCopyThread e(dir / "src", "");
    EXPECT_EQ(RunWorker(e), 0x1101u);
  }
  // Only src and dst remain: the failed runs created neither "x" nor any temporary file.
  EXPECT_EQ(DirEntries(dir.Path()).size(), 2u);
}

TEST(CopyThread, CancelKeepsTheOldFileAndLeavesNothing) {
  ScopedTempDir dir;
  WriteFileBytes(dir / "src", Pattern(100000));
  WriteFileBytes(dir / "dst", "old");
  TCopyThread w(dir / "src", dir / "dst", 4096);
  w.SetOverwrite(true);
  // The worker is cancelled before it is resumed, so the cancel is seen at its next check.
  w.SetPaused(true);  // holds the worker before its first block
  w.Start();
  // While paused, the worker does not finish within 20 ms.
  EXPECT_FALSE(w.WaitFor(20));
  w.CancelThread();
  w.SetPaused(false);
  ASSERT_TRUE(w.WaitFor());
  EXPECT_EQ(w.ErrorCode(), 0x1080u);
  EXPECT_EQ(CopyErrorMessage(w.ErrorCode()), "Terminated by user (-> Copy)");
  EXPECT_EQ(w.Total(), 4096);  // stopped after one block
  EXPECT_EQ(ReadFileBytes(dir / "dst"), "old");
  EXPECT_EQ(DirEntries(dir.Path()).size(), 2u);
}

// RunHere: the work and every report on the calling thread, in order;
// pause and cancel still come from other threads.
TEST(CopyThread, RunHereDeliversAtOnceAndObeysPauseAndCancel) {
  ScopedTempDir dir;
  WriteFileBytes(dir / "src", Pattern(3 * 4096 + 1));
  WriteFileBytes(dir / "dst", "old");
  {
    TCopyThread w(dir / "src", dir / "dst", 4096);
    w.SetOverwrite(true);
    const auto owner = std::this_thread::get_id();
    std::vector<int64_t> counts;
    w.SetOnProgress([&](TFileAction, int64_t c, bool) {
      EXPECT_EQ(std::this_thread::get_id(), owner);
      counts.push_back(c);
    });
    w.RunHere();
    EXPECT_TRUE(w.Done());
    EXPECT_EQ(w.ErrorCode(), 0u);
    EXPECT_EQ(counts, (std::vector<int64_t>{-(3 * 4096 + 1), 4096, 2 * 4096, 3 * 4096, 3 * 4096 + 1}));
    EXPECT_EQ(ReadFileBytes(dir / "dst"), Pattern(3 * 4096 + 1));
  }
  WriteFileBytes(dir / "dst", "old");
  {
    TCopyThread w(dir / "src", dir / "dst", 4096);
    w.SetOverwrite(true);
    w.SetPaused(true);
    // The sleep lets RunHere reach the pause before the cancel arrives.
    std::thread other([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      w.CancelThread();
      w.SetPaused(false);
    });
    w.RunHere();  // held by the pause until the other thread cancels
    other.join();
    EXPECT_EQ(w.ErrorCode(), 0x1080u);
    EXPECT_EQ(ReadFileBytes(dir / "dst"), "old");
  }
  EXPECT_EQ(DirEntries(dir.Path()).size(), 2u);
}

// The source fits in one block, so its first positive report comes from the last block. The
// handshake makes the owner set the pause while the worker is inside that block.
TEST(CopyThread, PauseInTheLastBlockHoldsDoneUntilResumed) {
  ScopedTempDir dir;
  WriteFileBytes(dir / "src", "one block only");
  TRecordingCopy w(dir / "src", dir / "dst", 4096);
  std::mutex m;
  std::condition_variable cv;
  bool inBlock = false, paused = false;
  w.OnReport = [&](int64_t count) {
    // The announcement (a negative total) is let through. Only a block's report takes part in the
    // handshake.
    if (count <= 0) return;
    std::unique_lock<std::mutex> lock(m);
    inBlock = true;
    cv.notify_all();
    // The worker stays here until the owner has set the pause, so the pause is in force before the
    // block ends.
    cv.wait(lock, [&] { return paused; });
  };
  w.Start();
  {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return inBlock; });
    w.SetPaused(true);
    paused = true;
    cv.notify_all();
  }
  // The pause holds back completion, not just the next block.
  EXPECT_FALSE(w.WaitFor(100));
  EXPECT_FALSE(w.Done());
  w.SetPaused(false);
  EXPECT_TRUE(w.WaitFor());
  EXPECT_EQ(w.ErrorCode(), 0u);
  EXPECT_EQ(ReadFileBytes(dir / "dst"), "one block only");
}

// Copying permissions (a named temporary file then): the source's mode on a
// new and on an existing target, nothing left behind.
TEST(CopyThread, CopiedPermissionsOnNewAndExistingTargets) {
  ScopedTempDir dir;
  WriteFileBytes(dir / "src", Pattern(5000));
  // A mode that differs from a usual default, so that copying it can be seen.
  ASSERT_EQ(chmod((dir / "src").c_str(), 0640), 0);
  WriteFileBytes(dir / "old", "old");
  for (const char* target : {"new", "old"}) {
    SCOPED_TRACE(target);
    TCopyThread w(dir / "src", dir / target);
    w.SetOverwrite(true);
    w.SetCopyPermissions(true);
    ASSERT_EQ(RunWorker(w), 0u);
    EXPECT_EQ(ReadFileBytes(dir / target), Pattern(5000));
    struct stat st;
    ASSERT_EQ(stat((dir / target).c_str(), &st), 0);
    // The target takes the source's mode whether it was new or replaced.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
  }
  // Only src, new and old: the named temporary file was removed.
  EXPECT_EQ(DirEntries(dir.Path()).size(), 3u);
}

TEST(CopyThread, ResetArchiveBit) {
  ScopedTempDir dir;
  // Some file systems keep no user attributes, so the test cannot check them there.
  if (!StoresAttributes(dir.Path())) GTEST_SKIP() << "file system keeps no user attributes";
  WriteFileBytes(dir / "src", "x");
  ASSERT_EQ(FileSetAttr(dir / "src", faArchive | faHidden), 0);
  for (const bool reset : {false, true}) {
    const std::string dst = dir / (reset ? "reset" : "keep");
    TCopyThread w(dir / "src", dst);
    w.SetResetArchiveBit(reset);
    ASSERT_EQ(RunWorker(w), 0u);
    // Resetting clears only the archive bit. The hidden bit is copied either way.
    EXPECT_EQ(FileGetAttr(dst), int(reset ? faHidden : faArchive | faHidden));
  }
}

// Runs in a forked child. With the file size limit at 65536 bytes, writing the 1 MiB copy fails.
TEST(CopyThread, FailedWriteKeepsTheOldFileAndLeavesNothing) {
  ScopedTempDir dir;
  WriteFileBytes(dir / "src", Pattern(1 << 20));
  WriteFileBytes(dir / "dst", "old");
  // The step runs in a child whose file size limit makes writing fail.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing the
    // child.
    signal(SIGXFSZ, SIG_IGN);
    rlimit lim{65536, 65536};
    setrlimit(RLIMIT_FSIZE, &lim);
    TCopyThread w(dir / "src", dir / "dst", 16384);
    w.SetOverwrite(true);
    w.Start();
    w.WaitFor();
    // The exit status carries the result to the parent, since a gtest check in the child would not
    // be reported.
    _exit(w.ErrorCode() == 0x1105 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadFileBytes(dir / "dst"), "old");
  EXPECT_EQ(DirEntries(dir.Path()).size(), 2u);
}

TEST(CopyStreamThread, CopiesTheLengthAndReportsAShortSource) {
  const std::string data = Pattern(10000);
  TMemoryStream src(data.data(), data.size());
  TMemoryStream dst;
  // Only 9000 of the 10000 bytes are asked for, so exactly that prefix must arrive.
  TCopyStreamThread w(&src, &dst, 9000, false, 4096);
  w.Start();
  ASSERT_TRUE(w.WaitFor());
  EXPECT_EQ(w.ErrorCode(), 0u);
  EXPECT_EQ(dst.Bytes(), data.substr(0, 9000));

  TMemoryStream src2(data.data(), 100);
  TMemoryStream dst2;
  // The source holds 100 bytes but 200 are asked for, so the copy reports a short source.
  TCopyStreamThread s(&src2, &dst2, 200, false, 4096);
  s.Start();
  ASSERT_TRUE(s.WaitFor());
  EXPECT_EQ(s.ErrorCode(), 0x1004u);
}
