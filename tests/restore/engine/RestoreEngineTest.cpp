// Scenario tests of the restore driver with a scripted query.
#include "common/fs/FileTimes.h"
#include "common/fs/FileUtils.h"
#include "common/fs/PathUtils.h"
#include "restore/zip/AvFileList.h"
#include "restore/DayNumbers.h"
#include "restore/engine/RestoreEngine.h"
#include "restore/zip/ZipLoad.h"
#include "support/EncFixture.h"
#include "support/GzFixture.h"
#include "support/ScriptedQuery.h"
#include "support/TestEnv.h"
#include "support/ZipFixture.h"
#include "restore/EngineTestUtil.h"
#include "restore/WorkerTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace {

constexpr uint32_t T0 = 1700000000;  // a Unix time in 2023

void SetMTime(const std::string& path, int64_t t) {
  ASSERT_EQ(SetFileLastWriteTime(path, UnixTimeToFileTime(static_cast<uint32_t>(t)), false), 0) << path;
}
int64_t MTime(const std::string& path) { return FileTimeToUnixTime(GetFileLastWriteTime(path)); }

std::vector<std::string> WithPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

class RestoreEngineTest : public TEngineTest {
protected:
  TRestoreResult Run(const TRestoreOptions& o) { return RunWith(q, o); }
  void Write(const std::string& rel, const std::string& data, int64_t t = T0) {
    const std::string p = src + "/" + rel;
    ForceDirectories(ExtractFileDir(p));
    WriteFileBytes(p, data);
    SetMTime(p, t);
  }

  TScriptedQuery q;
};

// "Only older" with the tolerance of 2 seconds and the one-hour rule.
TEST_F(RestoreEngineTest, OnlyOlderComparesWithToleranceAndOneHourRule) {
  struct Case {
    int64_t newer;  // source time - destination time
    bool dstIgnore;
    bool replaced;
  };
  const Case cases[] = {{2, false, false},    {3, false, true},    {3600, true, false}, {3602, true, false},
                        {3603, true, true},   {3600, false, true}, {-100, false, false}, {0, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.newer << (c.dstIgnore ? " dst" : ""));
    DeleteDirectoryTree(tmp.Path(), false);
    ForceDirectories(src);
    ForceDirectories(dst);
    Write("a.txt", "new", T0);
    WriteFileBytes(dst + "/a.txt", "old");
    SetMTime(dst + "/a.txt", T0 - c.newer);
    TRestoreOptions o = Options(rmWholeDirectory, omOnlyOlder);
    o.DstIgnore = c.dstIgnore;
    q.QueueConfirm(true);  // not empty: start anyway
    const TRestoreResult r = Run(o);
    EXPECT_EQ(ReadFileBytes(dst + "/a.txt"), c.replaced ? "new" : "old");
    EXPECT_EQ(r.Restored, c.replaced ? 1u : 0u);
    EXPECT_EQ(r.Total, 1u);
    EXPECT_EQ(WithPrefix(log, "   => ").size(), c.replaced ? 0u : 1u);
  }
}

TEST_F(RestoreEngineTest, NeverKeepsExistingFilesAndCountsThemInTheTotal) {
  Write("a.txt", "new");
  Write("b.txt", "bee");
  ForceDirectories(dst);
  WriteFileBytes(dst + "/a.txt", "old");
  q.QueueConfirm(true);
  const TRestoreResult r = Run(Options(rmWholeDirectory, omNever));
  EXPECT_EQ(ReadFileBytes(dst + "/a.txt"), "old");
  EXPECT_EQ(ReadFileBytes(dst + "/b.txt"), "bee");
  EXPECT_EQ(r.Restored, 1u);
  EXPECT_EQ(r.Total, 2u);
  const auto it = std::find_if(log.begin(), log.end(), [](const std::string& l) {
    return l.rfind("Restore: ", 0) == 0 && l.find("a.txt") != std::string::npos;
  });
  ASSERT_NE(it, log.end());
  ASSERT_NE(it + 1, log.end());
  EXPECT_EQ(*(it + 1), "   => An existing file was not overwritten");
  EXPECT_EQ(q.Texts("Information"), std::vector<std::string>{"1 of 2 files restored"});
  EXPECT_EQ(log.back(), "1 of 2 files restored (No errors)");
}

// The window offers pause only for the run itself: the running state
// begins after the destination questions, and not at all when one says No.
TEST_F(RestoreEngineTest, RunningStateBeginsAfterTheDestinationQuestions) {
  Write("a.txt", "a");
  ForceDirectories(dst);
  WriteFileBytes(dst + "/old.txt", "old");
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    TScriptedQuery query;
    query.QueueConfirm(yes);  // not empty: start anyway?
    TRestoreEngine engine(query);
    engine.SetAvTempDir(tmp / "AvRest");
    engine.Run(Options(rmWholeDirectory));
    std::vector<std::string> order;
    for (const TQueryCall& c : query.Calls())
      if (c.Kind == "Confirm" || c.Kind == "Running")
        order.push_back(c.Kind + (c.Kind == "Running" && c.Flag ? "+" : ""));
    EXPECT_EQ(order, yes ? (std::vector<std::string>{"Confirm", "Running+", "Running"})
                         : (std::vector<std::string>{"Confirm", "Running"}));
  }
}

// A destination inside the backup is left out of the scan: the run
// restores the backup once instead of nesting copies into itself.
TEST_F(RestoreEngineTest, DestinationInsideTheSourceIsNotRestoredIntoItself) {
  Write("a.txt", "a");
  Write("sub/b.txt", "b");
  TRestoreOptions o = Options(rmWholeDirectory);
  o.Target = src + "/restored";
  ASSERT_TRUE(ForceDirectories(o.Target));
  WriteFileBytes(o.Target + "/old.txt", "old");
  q.QueueConfirm(true);  // the destination is not empty
  const TRestoreResult r = Run(o);
  EXPECT_EQ(r.Errors, 0u);
  EXPECT_EQ(r.Restored, 2u);
  EXPECT_EQ(ReadFileBytes(o.Target + "/a.txt"), "a");
  EXPECT_EQ(ReadFileBytes(o.Target + "/sub/b.txt"), "b");
  EXPECT_FALSE(DirectoryExists(o.Target + "/restored"));
  EXPECT_EQ(ReadFileBytes(o.Target + "/old.txt"), "old");
}

// "Always" takes the read-only bit from a file it may replace before the
// restore, be it there already or restored earlier in the run (a.txt, then
// a.txt.gz), even when the replacement then fails.
TEST_F(RestoreEngineTest, AlwaysClearsTheReadOnlyBitOfAFileItMayReplace) {
  Write("a.txt", "plain");
  ASSERT_EQ(chmod((src + "/a.txt").c_str(), 0444), 0);
  TGzFixtureOptions bad;
  bad.CrcXor = 1;
  WriteGzFile(src + "/a.txt.gz", "broken", bad);
  WriteGzFile(src + "/b.txt.gz", "broken", bad);
  WriteFileBytes(dst + "/b.txt", "old b");
  ASSERT_EQ(FileSetAttr(dst + "/b.txt", faReadOnly | faArchive), 0);
  TRestoreOptions o = Options(rmWholeDirectory);
  o.UnpackGz = true;
  q.QueueConfirm(true);  // the destination is not empty
  const TRestoreResult r = Run(o);
  EXPECT_EQ(r.Restored, 1u);
  EXPECT_EQ(r.Errors, 2u);
  const auto lines = WithPrefix(log, "Restore: ");
  ASSERT_EQ(lines.size(), 3u);
  ASSERT_NE(lines[0].find("a.txt to"), std::string::npos);  // the plain file first
  EXPECT_EQ(ReadFileBytes(dst + "/a.txt"), "plain");
  EXPECT_EQ(FileGetAttr(dst + "/a.txt") & faReadOnly, 0);
  EXPECT_EQ(ReadFileBytes(dst + "/b.txt"), "old b");
  EXPECT_EQ(FileGetAttr(dst + "/b.txt") & faReadOnly, 0);
}

// a.txt and a.txt.gz both go to a.txt, in the order they are taken; the
// second replaces the first.
TEST_F(RestoreEngineTest, PlainAndGzipOfTheSameNameAreBothRestoredInOrder) {
  Write("a.txt", "plain");
  WriteGzFile(src + "/a.txt.gz", "from gzip");
  SetMTime(src + "/a.txt.gz", T0);
  TRestoreOptions o = Options(rmWholeDirectory);
  o.UnpackGz = true;
  const TRestoreResult r = Run(o);
  EXPECT_EQ(r.Restored, 2u);
  const auto lines = WithPrefix(log, "Restore: ");
  ASSERT_EQ(lines.size(), 2u);
  const bool gzLast = lines[1].find("a.txt.gz") != std::string::npos;
  EXPECT_EQ(ReadFileBytes(dst + "/a.txt"), gzLast ? "from gzip" : "plain");
}

// Every kind of backup file restores the same bytes with its time.
TEST_F(RestoreEngineTest, EveryKindRestoresBytesAndTime) {
  const std::string data = "content " + std::string(70000, 'x');
  TGzFixtureOptions gz;
  gz.MTime = T0 + 10;
  WriteGzFile(src + "/g.txt.gz", data, gz);
  TGzFixtureOptions gze = gz;
  gze.Encrypt = true;
  gze.Password = "secret";
  gze.MTime = T0 + 20;
  WriteGzFile(src + "/e.txt.gze", data, gze);
  TEncFileOptions enc;
  enc.Extended = true;
  enc.Time = T0 + 30;
  WriteEncFile(src + "/c.txt.enc", "secret", data, enc);
  TZipFixtureEntry z;
  z.Name = "z.txt";
  z.Data = data;
  z.Flag = 0x80;
  WriteZipFixture(src + "/z.txt.zip", {z});
  SetMTime(src + "/z.txt.zip", T0 + 40);
  Write("p.txt", data, T0 + 50);
  TRestoreOptions o = Options(rmWholeDirectory);
  o.UnpackGz = o.UnpackZip = true;
  q.QueuePassword(prOK, "secret");
  const TRestoreResult r = Run(o);
  EXPECT_EQ(r.Restored, 5u);
  EXPECT_EQ(r.Errors, 0u) << testing::PrintToString(errors);
  const std::pair<const char*, int64_t> expect[] = {
      {"g.txt", T0 + 10}, {"e.txt", T0 + 20}, {"c.txt", T0 + 30}, {"z.txt", T0 + 40}, {"p.txt", T0 + 50}};
  for (const auto& [name, t] : expect) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReadFileBytes(dst + "/" + name), data);
    EXPECT_EQ(MTime(dst + "/" + name), t);
  }
  EXPECT_EQ(q.Calls("Password").size(), 1u);  // one password for all
}

TEST_F(RestoreEngineTest, EncIsAlwaysDecryptedGzeOnlyWhenAsked) {
  WriteEncFile(src + "/c.enc", "pw", "plain c");
  WriteGzFile(src + "/b.gze", "plain b", [] {
    TGzFixtureOptions g;
    g.Encrypt = true;
    g.Password = "pw";
    return g;
  }());
  q.QueuePassword(prOK, "pw");
  TRestoreResult r = Run(Options(rmWholeDirectory));
  EXPECT_EQ(r.Restored, 2u);
  EXPECT_EQ(ReadFileBytes(dst + "/c"), "plain c");
  EXPECT_EQ(ReadFileBytes(dst + "/b.gze"), ReadFileBytes(src + "/b.gze"));
  EXPECT_FALSE(FileExists(dst + "/b"));
}

TEST_F(RestoreEngineTest, PasswordLoop) {
  for (const char* name : {"a", "b", "c"}) WriteEncFile(src + "/" + std::string(name) + ".enc", "right", name);
  // A wrong password asks again for the same file with the failure text;
  // afterwards one password serves the rest.
  q.QueuePassword(prOK, "wrong");
  q.QueuePassword(prOK, "right");
  TRestoreResult r = Run(Options(rmWholeDirectory));
  EXPECT_EQ(r.Restored, 3u);
  EXPECT_EQ(r.Errors, 0u);
  auto prompts = q.Calls("Password");
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_FALSE(prompts[0].AfterFailure);
  EXPECT_TRUE(prompts[1].AfterFailure);
  EXPECT_EQ(prompts[1].Lines[0], prompts[0].Lines[0]);
  EXPECT_NE(prompts[1].Text.find("is invalid! Please try again!"), std::string::npos);
  EXPECT_TRUE(prompts[0].Flag);  // Skip offered in the whole-directory mode

  // The next run asks again: the password ends with the run.
  q.QueueConfirm(true);
  q.QueuePassword(prOK, "right");
  Run(Options(rmWholeDirectory));
  EXPECT_EQ(q.Calls("Password").size(), 3u);
}

TEST_F(RestoreEngineTest, SkipIsCountedAsAnErrorAndTheNextFileAsksAgain) {
  WriteEncFile(src + "/a.enc", "pw", "a");
  WriteEncFile(src + "/b.enc", "pw", "b");
  q.QueuePassword(prSkip);
  q.QueuePassword(prOK, "pw");
  const TRestoreResult r = Run(Options(rmWholeDirectory));
  EXPECT_EQ(r.Restored, 1u);
  // Not restored: an error, and the final message says so.
  EXPECT_EQ(r.Errors, 1u);
  ASSERT_EQ(q.Calls("ErrorList").size(), 1u);
  EXPECT_EQ(q.Calls("ErrorList")[0].Lines.back(), "   No password: the file was not restored");
  EXPECT_EQ(r.Total, 2u);
  EXPECT_EQ(q.Calls("Password").size(), 2u);
  EXPECT_EQ(FileExists(dst + "/a") + FileExists(dst + "/b"), 1);
}

TEST_F(RestoreEngineTest, EmptyPasswordKeepsTheEncryptedFile) {
  WriteEncFile(src + "/c.enc", "pw", "c");
  q.QueuePassword(prOK, "");
  Run(Options(rmWholeDirectory));
  EXPECT_EQ(ReadFileBytes(dst + "/c.enc"), ReadFileBytes(src + "/c.enc"));
}

TEST_F(RestoreEngineTest, EmptyDirectoriesTheRunMadeAreRemovedUnlessKept) {
  Write("sub/a.txt", "a");
  ForceDirectories(src + "/empty/deeper");
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    DeleteDirectoryTree(dst, true);
    ForceDirectories(dst + "/old/empty");  // existed before the restore
    TRestoreOptions o = Options(rmWholeDirectory);
    o.EmptyDirs = keep;
    q.QueueConfirm(true);
    Run(o);
    EXPECT_TRUE(FileExists(dst + "/sub/a.txt"));
    EXPECT_EQ(DirectoryExists(dst + "/empty/deeper"), keep);
    EXPECT_TRUE(DirectoryExists(dst + "/old/empty"));  // not made by the run
  }
  // Nothing to restore into a destination the run made: it goes too.
  DeleteDirectoryTree(src, false);
  ForceDirectories(src + "/nothing");
  DeleteDirectoryTree(dst, true);
  q.QueueConfirm(true);
  const TRestoreResult r = Run(Options(rmWholeDirectory));
  EXPECT_FALSE(DirectoryExists(dst));
  EXPECT_EQ(r.Total, 0u);
  EXPECT_EQ(log.back(), "0 of 0 files restored (No errors)");
}

// Stop while a file is restored: the whole-directory mode counts it as an
// error with its log line, keeps the empty directories; selected files neither count nor log it.
TEST_F(RestoreEngineTest, StopInsideAFile) {
  Write("a.txt", "a");
  Write("b.txt", "b");
  ForceDirectories(dst + "/empty");
  TRestoreEngine engine(q);
  // The file's worker on the driver: a pooled file is done before its
  // CurrentFile is shown.
  engine.SetPoolThreads(0);
  q.OnCall = [&](const TQueryCall& c) {
    if (c.Kind == "CurrentFile" && c.Text.find("a.txt") != std::string::npos) engine.Stop();
  };
  q.QueueConfirm(true);
  TRestoreResult r = engine.Run(Options(rmWholeDirectory));
  EXPECT_TRUE(r.Stopped);
  EXPECT_EQ(r.Errors, 1u);
  ASSERT_EQ(engine.ErrorList().size(), 2u);
  EXPECT_EQ(engine.ErrorList()[1], "   Terminated by user (-> Copy)");
  // The log holds the line the summary counts.
  EXPECT_EQ(WithPrefix(engine.LogLines(), "  *** "), std::vector<std::string>{"  *** Terminated by user (-> Copy)"});
  EXPECT_EQ(engine.LogLines().back(), "0 of 2 files restored (1 error)");
  EXPECT_TRUE(DirectoryExists(dst + "/empty"));
  EXPECT_FALSE(FileExists(dst + "/a.txt"));

  DeleteDirectoryTree(dst, true);
  TRestoreOptions o = Options(rmSelectedFiles);
  o.SelectedNames = {"a.txt", "b.txt"};
  q.QueueConfirm(true);  // create the destination
  r = engine.Run(o);
  EXPECT_TRUE(r.Stopped);
  EXPECT_EQ(r.Errors, 0u);
  EXPECT_EQ(r.Restored, 0u);
  EXPECT_TRUE(WithPrefix(engine.LogLines(), "  *** ").empty());
  EXPECT_TRUE(engine.ErrorList().empty());
}

TEST_F(RestoreEngineTest, PauseHoldsTheRunUntilContinued) {
  Write("a.txt", std::string(3 << 20, 'p'));
  TRestoreEngine engine(q);
  q.OnCall = [&](const TQueryCall& c) {
    if (c.Kind == "CurrentFile" && c.Text.find("a.txt") != std::string::npos) engine.SetPaused(true);
  };
  ASSERT_TRUE(engine.Start(Options(rmWholeDirectory)));
  while (!engine.Paused() && engine.Busy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(engine.Busy());
  EXPECT_FALSE(FileExists(dst + "/a.txt"));
  engine.SetPaused(false);
  const TRestoreResult r = engine.Wait();
  EXPECT_EQ(r.Restored, 1u);
  EXPECT_EQ(ReadFileBytes(dst + "/a.txt").size(), size_t(3 << 20));
}

// Pause inside a zip entry: the worker holds (no further progress, nothing
// committed, the run still busy); Continue completes the same bytes, Stop
// while paused leaves the old file and nothing else. An entry of up to
// 1 MiB runs on the driver thread and is paused after its first block; a
// larger one has a thread of its own and is paused as it starts.
TEST_F(RestoreEngineTest, PauseInsideAZipEntry) {
  std::string data(24 << 20, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 7) ^ (i >> 11) ^ (i >> 19));
  struct Case {
    size_t size;
    uint16_t method;
    bool stop;
  };
  for (const Case c : {Case{1 << 20, 8, false}, Case{1 << 20, 8, true}, Case{24 << 20, 0, false},
                       Case{24 << 20, 0, true}}) {
    SCOPED_TRACE(std::to_string(c.size) + (c.stop ? " stop" : " continue"));
    const std::string content = data.substr(0, c.size);
    TZipFixtureEntry e{"big.bin", content};
    e.Method = c.method;
    WriteZipFixture(src + "/backup.zip", {e});
    WriteFileBytes(dst + "/big.bin", "old");
    const bool small = c.size <= (1u << 20);
    TScriptedQuery query;
    TRestoreEngine engine(query);
    std::atomic<bool> paused{false};
    query.OnProgress = [&](int percent) {
      if (small && percent > 0 && percent < 100 && !paused.exchange(true)) engine.SetPaused(true);
    };
    query.OnCall = [&](const TQueryCall& call) {
      if (!small && call.Kind == "CurrentFile" && !paused.exchange(true)) engine.SetPaused(true);
    };
    query.QueueConfirm(true);  // the destination is not empty
    TRestoreOptions o = Options(rmWholeDirectory);
    o.Source = src + "/backup.zip";
    ASSERT_TRUE(engine.Start(o));
    for (int i = 0; i < 30000 && !paused; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(paused);
    // A block under way when the pause came may still be reported; then
    // nothing more across a second look.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const std::vector<int> seen = query.ProgressValues();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(query.ProgressValues(), seen);
    if (small) EXPECT_EQ(seen, (std::vector<int>{0, 50}));  // one of two blocks
    EXPECT_TRUE(engine.Busy());
    EXPECT_EQ(ReadFileBytes(dst + "/big.bin"), "old");
    if (c.stop) {
      engine.Stop();
      const TRestoreResult r = engine.Wait();
      EXPECT_TRUE(r.Stopped);
      EXPECT_EQ(r.Restored, 0u);
      EXPECT_EQ(ReadFileBytes(dst + "/big.bin"), "old");
    } else {
      engine.SetPaused(false);
      const TRestoreResult r = engine.Wait();
      EXPECT_EQ(r.Restored, 1u);
      EXPECT_TRUE(ReadFileBytes(dst + "/big.bin") == content);
    }
    EXPECT_EQ(DirEntries(dst), std::vector<std::string>{"big.bin"});  // no temporary file left
  }
}

// Nothing lost: a damaged backup or a wrong password leaves the existing file.
TEST_F(RestoreEngineTest, AFailingFileNeverDamagesTheExistingOne) {
  TGzFixtureOptions bad;
  bad.CrcXor = 1;
  WriteGzFile(src + "/a.txt.gz", "new a", bad);
  WriteEncFile(src + "/b.txt.enc", "right", "new b");
  ForceDirectories(dst);
  WriteFileBytes(dst + "/a.txt", "precious a");
  WriteFileBytes(dst + "/b.txt", "precious b");
  TRestoreOptions o = Options(rmWholeDirectory);
  o.UnpackGz = true;
  q.QueueConfirm(true);
  q.QueuePassword(prOK, "wrong");
  q.QueuePassword(prCancel);
  const TRestoreResult r = Run(o);
  EXPECT_EQ(ReadFileBytes(dst + "/a.txt"), "precious a");
  EXPECT_EQ(ReadFileBytes(dst + "/b.txt"), "precious b");
  EXPECT_EQ(r.Restored, 0u);
  // Each failure reported once: two error-list lines each, one error-list
  // dialog; the file whose password question was cancelled is one of them.
  EXPECT_EQ(r.Errors, 2u);
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[1], "   Error - Corrupt file (-> gunzip)");
  EXPECT_EQ(errors[3], "   No password: the file was not restored");
  EXPECT_EQ(q.Calls("ErrorList").size(), 1u);
  EXPECT_EQ(log.back(), "0 of 2 files restored (2 errors)");
}

TEST_F(RestoreEngineTest, StoredNameLeavingTheDestinationIsRefused) {
  TGzFixtureOptions g;
  g.HasName = true;
  g.Name = "../escaped.txt";
  WriteGzFile(src + "/x.gz", "evil", g);
  TRestoreOptions o = Options(rmSelectedFiles);
  o.UnpackGz = true;
  o.SelectedNames = {"x.gz"};
  q.QueueConfirm(true);
  const TRestoreResult r = Run(o);
  EXPECT_FALSE(FileExists(tmp / "escaped.txt"));
  EXPECT_EQ(r.Restored, 0u);
  // A single selected file: the error at once, then the summary.
  EXPECT_EQ(q.Texts("Error"), std::vector<std::string>{"Error - Could not extract file (-> gunzip)"});
  EXPECT_EQ(q.Texts("Information"), std::vector<std::string>{"0 of 1 files restored"});
  EXPECT_EQ(WithPrefix(log, "  *** ").size(), 1u);
}

TEST_F(RestoreEngineTest, SelectedFilesReportEachFailureOnce) {
  Write("ok.txt", "ok");
  TGzFixtureOptions bad;
  bad.CrcXor = 1;
  WriteGzFile(src + "/bad.gz", "x", bad);
  TRestoreOptions o = Options(rmSelectedFiles);
  o.UnpackGz = true;
  o.SelectedNames = {"ok.txt", "bad.gz", "missing.txt"};
  q.QueueConfirm(true);
  const TRestoreResult r = Run(o);
  EXPECT_EQ(r.Restored, 1u);
  EXPECT_EQ(r.Errors, 2u);
  EXPECT_EQ(r.Total, 3u);
  EXPECT_EQ(errors.size(), 4u);
  EXPECT_EQ(WithPrefix(log, "  *** ").size(), 2u);
  EXPECT_TRUE(q.Texts("Error").empty());
  EXPECT_EQ(q.Calls("ErrorList").size(), 1u);
}

TEST_F(RestoreEngineTest, RefusalsEndWithoutRestoring) {
  Write("a.txt", "a");
  DeleteDirectoryTree(dst, true);
  // Destination creation refused.
  q.QueueConfirm(false);
  TRestoreResult r = Run(Options(rmWholeDirectory));
  EXPECT_FALSE(r.Started);
  EXPECT_FALSE(DirectoryExists(dst));
  EXPECT_EQ(log.size(), 2u);  // header and start line only
  // Missing source.
  TRestoreOptions o = Options(rmWholeDirectory);
  o.Source = tmp / "nowhere";
  r = Run(o);
  EXPECT_FALSE(r.Started);
  EXPECT_EQ(q.Texts("Error").back(), "Directory \"" + o.Source + "\" not found!");
}

TEST_F(RestoreEngineTest, LogThatCannotBeWrittenIsReportedAndTheEngineIsIdle) {
  Write("a.txt", "a");
  TRestoreOptions o = Options(rmWholeDirectory);
  o.LogName = tmp / "no/such/dir/restore.log";
  ForceDirectories(tmp / "no");
  WriteFileBytes(tmp / "no/such", "a file in the way");
  TRestoreEngine engine(q);
  TRestoreResult r = engine.Run(o);
  EXPECT_FALSE(r.LogSaved);
  EXPECT_EQ(q.Calls("Error").size(), 1u);
  EXPECT_FALSE(engine.Busy());
  EXPECT_FALSE(engine.Restoring());
  // And it runs again.
  o.LogName = tmp / "restore.log";
  q.QueueConfirm(true);
  r = engine.Run(o);
  EXPECT_TRUE(r.LogSaved);
  EXPECT_EQ(ReadFileBytes(o.LogName).find("AvRestore") != std::string::npos ||
                !ReadFileBytes(o.LogName).empty(),
            true);
}

TEST_F(RestoreEngineTest, OpenSelectedFileRestoresIntoThePrivateFolder) {
  WriteEncFile(src + "/doc.txt.enc", "pw", "document");
  q.QueuePassword(prOK, "pw");
  TRestoreEngine engine(q);
  engine.SetAvTempDir(tmp / "AvRest");
  TRestoreOptions o = Options(rmSelectedFiles);
  ASSERT_TRUE(engine.StartOpenFile(o, "doc.txt.enc"));
  const TRestoreResult r = engine.Wait();
  EXPECT_EQ(r.OpenedFile, tmp / "AvRest/doc.txt");
  EXPECT_EQ(ReadFileBytes(tmp / "AvRest/doc.txt"), "document");
  EXPECT_EQ(q.Texts("OpenFile"), std::vector<std::string>{tmp / "AvRest/doc.txt"});
  EXPECT_FALSE(q.Calls("Password")[0].Flag);  // no Skip here
}

TEST_F(RestoreEngineTest, ZipSourceWholeDirectoryAndSelected) {
  TZipFixtureEntry a{"dir/a.txt", "alpha"}, b{"dir/sub/b.txt", "beta"}, c{"other/c.txt", "gamma"};
  b.Password = "pw";
  WriteZipFixture(src + "/backup.zip", {a, b, c});
  TRestoreOptions o = Options(rmWholeDirectory);
  o.Source = src + "/backup.zip/dir";
  q.QueuePassword(prOK, "pw");
  TRestoreResult r = Run(o);
  EXPECT_EQ(r.Restored, 2u);
  EXPECT_EQ(ReadFileBytes(dst + "/dir/a.txt"), "alpha");
  EXPECT_EQ(ReadFileBytes(dst + "/dir/sub/b.txt"), "beta");
  EXPECT_FALSE(FileExists(dst + "/other/c.txt"));

  DeleteDirectoryTree(dst, true);
  o.Mode = rmSelectedFiles;
  o.SelectedNames = {"a.txt", "nothere.txt"};
  q.QueueConfirm(true);
  r = Run(o);
  EXPECT_EQ(r.Restored, 1u);
  EXPECT_EQ(r.Errors, 1u);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[1], "   File not found");
}

// Three runs; the date picks the latest version not newer than its day.
TEST_F(RestoreEngineTest, ScheduleRestoresTheVersionOfTheDate) {
  struct Run_ {
    const char* dir;
    int day;  // of May 2024
  };
  for (const Run_& run : {Run_{"BD1", 1}, Run_{"BD2", 3}, Run_{"BD3", 5}}) {
    const std::string p = src + "/" + run.dir + "/a.txt";
    ForceDirectories(ExtractFileDir(p));
    WriteFileBytes(p, run.dir);
    TDateTime dt = DayNumberFromDate(2024, 5, run.day) + 0.5;
    SetMTime(p, DateTimeToUnixTime(dt) - 0);
  }
  struct Case {
    int month, day;
    const char* expect;  // nullptr: nothing found
  };
  for (const Case& c : {Case{5, 4, "BD2"}, Case{5, 5, "BD3"}, Case{4, 30, nullptr}}) {
    SCOPED_TRACE(c.day);
    DeleteDirectoryTree(dst, true);
    TRestoreOptions o = Options(rmSchedule);
    o.RestoreDate = DayNumberFromDate(2024, c.month, c.day);
    if (c.expect) {
      q.QueueConfirm(true);  // create destination
      q.QueueConfirm(true);  // start restore
    }
    const TRestoreResult r = Run(o);
    if (c.expect) {
      EXPECT_EQ(r.Restored, 1u);
      EXPECT_EQ(ReadFileBytes(dst + "/a.txt"), c.expect);
    } else {
      EXPECT_EQ(q.Texts("Error").back(), "No matching files for Restore found!");
    }
  }
}

}  // namespace

namespace {

// The zip page: the checked entries of the loaded archive; a wrong
// password asks again, a skipped entry is not restored: an error.
TEST_F(RestoreEngineTest, ZipPageRestoresCheckedEntries) {
  TZipFixtureEntry a{"a.txt", "alpha"}, b{"dir/b.txt", "beta"}, c{"dir/c.txt", "gamma"};
  b.Password = c.Password = "pw";
  WriteZipFixture(src + "/backup.zip", {a, b, c});
  TFileTransferList list;
  TSecretBytes password;
  TZipLoadSettings zs;
  zs.Archive = src + "/backup.zip";
  const TZipLoadResult loaded = LoadZipArchives(
      zs, password, [this](const TPasswordRequest& r) { return q.Password(r); }, {}, list);
  ASSERT_EQ(loaded.Status, zlLoaded);
  TRestoreEngine engine(q);
  engine.SetZipFileList(&list);
  engine.ZipArchivesLoaded(password, loaded.KeyMode);
  q.QueuePassword(prOK, "wrong");
  q.QueuePassword(prSkip);
  q.QueuePassword(prOK, "pw");
  TRestoreOptions o = Options(rmZipSingle);
  const TRestoreResult r = engine.Run(o);
  EXPECT_EQ(r.Restored, 2u);
  EXPECT_EQ(r.Errors, 1u);
  EXPECT_EQ(ReadFileBytes(dst + "/a.txt"), "alpha");
  EXPECT_FALSE(FileExists(dst + "/dir/b.txt"));
  EXPECT_EQ(ReadFileBytes(dst + "/dir/c.txt"), "gamma");
  const auto prompts = q.Calls("Password");
  ASSERT_EQ(prompts.size(), 3u);
  EXPECT_TRUE(prompts[1].AfterFailure);
  EXPECT_EQ(q.Texts("ErrorList"), std::vector<std::string>{"2 files copied - 1 errors"});
  // The zip page keeps its password for the next restore.
  DeleteDirectoryTree(dst, false);
  EXPECT_EQ(engine.Run(o).Restored, 3u);
  EXPECT_EQ(q.Calls("Password").size(), 3u);
}

// Archives per directory: several archives in every folder hold versions of
// the same file; the newest version is checked after loading and is the one
// restored. A changed choice restores the checked older version, which "Only
// older" then keeps out when the existing file is newer.
TEST_F(RestoreEngineTest, ZipPerDirectoryRestoresTheCheckedNewestVersions) {
  auto entry = [](const std::string& name, const std::string& data, int dayOfMay) {
    TZipFixtureEntry e;
    e.Name = name;
    e.Data = data;
    e.DosTime = DateTimeToDosTime(DayNumberFromDate(2024, 5, dayOfMay) + 0.5);
    return e;
  };
  WriteZipFixture(src + "/1.zip", {entry("x.txt", "x of 1 May", 1), entry("y.txt", "y", 1)});
  WriteZipFixture(src + "/2.zip", {entry("x.txt", "x of 3 May", 3)});
  WriteZipFixture(src + "/3.zip", {entry("x.txt", "x of 2 May", 2)});
  ForceDirectories(src + "/sub");
  TZipFixtureEntry zNew = entry("z.txt", "z of 4 May", 4);
  zNew.Password = "pw";
  WriteZipFixture(src + "/sub/4.zip", {entry("z.txt", "z of 1 May", 1), entry("w.txt", "w", 1)});
  WriteZipFixture(src + "/sub/5.zip", {zNew});

  TFileTransferList list;
  TSecretBytes password;
  TZipLoadSettings zs;
  zs.Archive = src + "/*.zip";
  zs.PerDirectory = true;
  const TZipLoadResult loaded = LoadZipArchives(zs, password, nullptr, {}, list);
  ASSERT_EQ(loaded.Status, zlLoaded) << loaded.Message;
  ASSERT_EQ(loaded.Files, 7);
  // Where each version sits in the list: archive name + entry name.
  auto indexOf = [&list](const std::string& archive, const std::string& name) {
    std::string current;
    for (int i = 0; i < list.Count(); ++i) {
      if (list.FileType(i) == ftZipName) current = list.Strings(i);
      if (list.FileType(i) == ftFile && current == archive && list.Strings(i) == name) return i;
    }
    ADD_FAILURE() << archive << " " << name;
    return -1;
  };

  TRestoreEngine engine(q);
  engine.SetZipFileList(&list);
  engine.ZipArchivesLoaded(password, loaded.KeyMode);
  q.QueuePassword(prOK, "pw");
  TRestoreResult r = engine.Run(Options(rmZipPerDirectory));
  EXPECT_EQ(r.Restored, 4u);
  EXPECT_EQ(r.Errors, 0u) << testing::PrintToString(engine.ErrorList());
  EXPECT_EQ(ReadFileBytes(dst + "/x.txt"), "x of 3 May");
  EXPECT_EQ(ReadFileBytes(dst + "/y.txt"), "y");
  EXPECT_EQ(ReadFileBytes(dst + "/sub/z.txt"), "z of 4 May");
  EXPECT_EQ(ReadFileBytes(dst + "/sub/w.txt"), "w");
  EXPECT_EQ(MTime(dst + "/x.txt"), FileTimeToUnixTime(LocalDateTimeToFileTime(DayNumberFromDate(2024, 5, 3) + 0.5)));
  EXPECT_EQ(q.Calls("Password").size(), 1u);

  // The older x.txt checked instead of the newest one.
  list.SetSelected(indexOf("2.zip", "x.txt"), false);
  list.SetSelected(indexOf("3.zip", "x.txt"), true);
  struct Case {
    TOverwriteMode overwrite;
    const char* expect;
  };
  for (const Case& c : {Case{omOnlyOlder, "x of 3 May"}, Case{omAlways, "x of 2 May"}}) {
    SCOPED_TRACE(c.overwrite);
    r = engine.Run(Options(rmZipPerDirectory, c.overwrite));
    EXPECT_EQ(r.Errors, 0u);
    EXPECT_EQ(ReadFileBytes(dst + "/x.txt"), c.expect);
  }
}

}  // namespace

namespace {

// "Open selected file" on the zip page: the entry lands in the private
// folder and is opened; an encrypted one asks once, keeps a right password
// and forgets a wrong one after a single error.
TEST_F(RestoreEngineTest, ZipPageOpensOneEntry) {
  TZipFixtureEntry a, b;
  a.Name = "docs/a.txt";
  a.Data = "alpha";
  b.Name = "docs/b.txt";
  b.Data = "beta";
  b.Password = "pw";
  WriteZipFixture(src + "/backup.zip", {a, b});
  TFileTransferList list;
  TSecretBytes password;
  TZipLoadSettings zs;
  zs.Archive = src + "/backup.zip";
  ASSERT_EQ(LoadZipArchives(zs, password, nullptr, {}, list).Status, zlLoaded);
  const int ia = list.IndexOf("a.txt"), ib = list.IndexOf("b.txt");
  ASSERT_GT(ia, 0);
  ASSERT_GT(ib, 0);

  TRestoreEngine engine(q);
  engine.SetAvTempDir(tmp / "AvRest");
  engine.SetZipFileList(&list);
  engine.ZipArchivesLoaded(password, 0);
  auto open = [&](int index) {
    EXPECT_TRUE(engine.StartOpenZipEntry(index));
    return engine.Wait();
  };

  TRestoreResult r = open(ia);
  EXPECT_EQ(r.OpenedFile, tmp / "AvRest/a.txt");
  EXPECT_EQ(ReadFileBytes(r.OpenedFile), "alpha");
  EXPECT_TRUE(q.Calls("Password").empty());

  q.QueuePassword(prOK, "wrong");
  r = open(ib);
  EXPECT_EQ(r.Errors, 1u);
  EXPECT_TRUE(r.OpenedFile.empty());
  EXPECT_EQ(q.Texts("Error"), std::vector<std::string>{"The password entered for file:\r\ndocs/b.txt\r\nis invalid!"});
  ASSERT_EQ(q.Calls("Password").size(), 1u);
  EXPECT_EQ(q.Calls("Password")[0].Text, "To view encrypted file:\r\ndocs/b.txt\r\nrequires a password!");

  // The wrong password is gone: asked again; the right one stays.
  q.QueuePassword(prOK, "pw");
  EXPECT_EQ(ReadFileBytes(open(ib).OpenedFile), "beta");
  EXPECT_EQ(ReadFileBytes(open(ib).OpenedFile), "beta");
  EXPECT_EQ(q.Calls("Password").size(), 2u);
  // Opening a plain entry clears it; Cancel then opens nothing.
  open(ia);
  q.QueuePassword(prCancel);
  r = open(ib);
  EXPECT_TRUE(r.OpenedFile.empty());
  EXPECT_EQ(r.Errors, 0u);
  EXPECT_EQ(q.Calls("Password").size(), 3u);
  EXPECT_EQ(q.Texts("Error").size(), 1u);
  // Only file entries open.
  r = open(0);
  EXPECT_EQ(q.Texts("Error").back(), "No files selected!");
  EXPECT_EQ(q.Calls("OpenFile").size(), 4u);
}

// Loading archives is a job of the driver thread: the status window comes
// and goes through the query, and the result arrives once the engine is
// idle again, so that the thread it is handed to may start the next job.
TEST(RestoreEngineZipLoad, ResultArrivesWhenTheEngineIsIdle) {
  ScopedTempDir tmp;
  WriteZipFixture(tmp / "a.zip", {{"x.txt", "x"}, {"d/y.txt", "y"}});
  TScriptedQuery q;
  TRestoreEngine engine(q);
  TFileTransferList list;
  TZipLoadSettings settings;
  settings.Archive = tmp / "a.zip";
  int calls = 0;
  bool busyAtResult = true;
  TZipLoadResult result;
  ASSERT_TRUE(engine.StartZipLoad(settings, list, [&](const TZipLoadResult& r) {
    ++calls;
    busyAtResult = engine.Busy();
    result = r;
  }));
  engine.Wait();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(busyAtResult);
  EXPECT_EQ(result.Status, zlLoaded);
  EXPECT_EQ(result.Files, 2);
  EXPECT_GE(list.IndexOf("y.txt"), 0);
  EXPECT_EQ(q.Texts("StatusShow"), std::vector<std::string>{"Scanning zip archive"});
  EXPECT_EQ(q.Texts("StatusClose").size(), 1u);
}

}  // namespace
