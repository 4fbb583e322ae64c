// Zip entries restored on pool threads must give exactly what a run that
// restores them one after the other gives: the same tree, log, error list,
// counts and questions.
#include "restore/EngineTestUtil.h"
#include "restore/ZipTestUtil.h"
#include "restore/zip/ZipLoad.h"
#include "support/FixtureFiles.h"
#include "support/ZipFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <vector>

namespace {

// Every path below root with its kind, mode, stored attributes, and for
// files time and content. Folder times are left out: the run sets them as
// files arrive.
std::map<std::string, std::string> Tree(const std::string& root) {
  std::map<std::string, std::string> tree;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    struct stat st;
    if (::lstat(e.path().c_str(), &st) != 0) continue;
    std::string v = std::to_string(st.st_mode & 0177777);
    char stored[32] = {};
    if (::lgetxattr(e.path().c_str(), "user.DOSATTRIB", stored, sizeof stored - 1) > 0) v += std::string(" ") + stored;
    if (S_ISREG(st.st_mode))
      v += " " + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + " " +
           std::to_string(std::hash<std::string>()(ReadFileBytes(e.path().string())));
    tree[std::filesystem::relative(e.path(), root).string()] = v;
  }
  return tree;
}

// What a run shows: its result, log, error list, query calls and tree.
struct TRunView {
  TRestoreResult Result;
  std::vector<std::string> Log, Errors, Calls;
  std::map<std::string, std::string> Tree;
};

// The name of an entry's local header changed: it no longer matches the
// directory.
std::string WithLocalNameChanged(std::string zip, const std::string& name) {
  const size_t at = zip.find(name);
  zip[at + name.size() - 1] ^= 1;
  return zip;
}

class ZipEntryJobsTest : public TEngineTest {
protected:
  // One whole-directory run of the archive with threads pool threads into
  // a fresh destination; prepare adds what was there before.
  // With zipList the run is one of the zip page (rmZipSingle) over it.
  TRunView Run(int threads, const std::string& archive, TScriptedQuery& q,
               const std::function<void(const std::string& dst)>& prepare = nullptr,
               const std::function<void(TRestoreEngine&, TScriptedQuery&)>& hook = nullptr,
               TFileTransferList* zipList = nullptr) {
    DeleteDirectoryTree(dst, true);
    EXPECT_TRUE(ForceDirectories(dst));
    if (prepare) prepare(dst);
    TRestoreOptions o = Options(zipList ? rmZipSingle : rmWholeDirectory);
    o.Source = archive;
    if (!zipList && !IsDirectoryEmpty(dst)) q.QueueConfirm(true);
    TRestoreEngine engine(q);
    engine.SetAvTempDir(tmp / "AvRest");
    engine.SetPoolThreads(threads);
    engine.SetZipFileList(zipList);
    if (hook) hook(engine, q);
    TRunView v;
    v.Result = engine.Run(o);
    // Without the lines that tell the time of the run.
    for (const std::string& l : engine.LogLines())
      if (l.rfind(LogStartPrefix, 0) != 0) v.Log.push_back(l);
    v.Errors = engine.ErrorList();
    for (const TQueryCall& c : q.Calls()) {
      std::string line = c.Kind + "|" + c.Text + "|" + (c.Flag ? "1" : "0") + (c.AfterFailure ? "1" : "0");
      for (const std::string& l : c.Lines) line += "|" + l;
      v.Calls.push_back(line);
    }
    v.Tree = Tree(dst);
    EXPECT_EQ(q.UnusedAnswers(), 0u);
    return v;
  }

  static void ExpectSame(const TRunView& a, const TRunView& b) {
    EXPECT_EQ(a.Result.Restored, b.Result.Restored);
    EXPECT_EQ(a.Result.Total, b.Result.Total);
    EXPECT_EQ(a.Result.Errors, b.Result.Errors);
    EXPECT_EQ(a.Result.Stopped, b.Result.Stopped);
    EXPECT_EQ(a.Log, b.Log);
    EXPECT_EQ(a.Errors, b.Errors);
    EXPECT_EQ(a.Calls, b.Calls);
    EXPECT_EQ(a.Tree, b.Tree);
  }
};

// A deflate archive of many small entries, some damaged, some larger than
// a block, with Unix modes, a read-only one, a file where a later entry
// needs a folder, and an old file where a damaged entry goes.
std::vector<TZipFixtureEntry> MixedEntries() {
  std::vector<TZipFixtureEntry> entries;
  for (int i = 0; i < 48; ++i) {
    TZipFixtureEntry e = Entry("d" + std::to_string(i % 4) + "/f" + std::to_string(i) + ".txt",
                               NoiseBytes(200 + 37 * i, i) + std::string(300, 'a' + i % 26), i % 5 == 0 ? 0 : 8);
    e.DosTime = (e.DosTime & ~0x1Fu) | (i % 30);  // files of their own times
    entries.push_back(e);
    if (i == 10) {
      TZipFixtureEntry bad = Entry("d1/kept.txt", "new content");
      bad.BadCrc = true;  // fails; the file there stays
      entries.push_back(bad);
    }
    if (i == 20) entries.push_back(Entry("d2/mismatch.txt", "local header disagrees"));
    if (i == 25) entries.push_back(Entry("big.bin", NoiseBytes(600000, 7)));  // more than a block
    if (i == 30) {
      TZipFixtureEntry ux = Entry("ux/run.sh", "#!/bin/sh\n");
      ux.MadeBy = 0x031E;
      ux.ExtAttr = 0100750u << 16;
      TZipFixtureEntry suid = Entry("ux/suid", "x");
      suid.MadeBy = 0x031E;
      suid.ExtAttr = 0104755u << 16;
      TZipFixtureEntry ro = Entry("ro.txt", "read only");
      ro.ExtAttr = 0x21;
      TZipFixtureEntry desc = Entry("desc.txt", "sizes after the data");
      desc.DataDescriptor = true;
      entries.insert(entries.end(), {ux, suid, ro, desc});
    }
    // A file, then a folder of the same name: the folder's entry fails.
    if (i == 40) entries.insert(entries.end(), {Entry("x", "file x"), Entry("x/y", "below x")});
  }
  return entries;
}

void KeepOldFile(const std::string& d) {
  ForceDirectories(d + "/d1");
  WriteFileBytes(d + "/d1/kept.txt", "old content");
  const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ::utimensat(AT_FDCWD, (d + "/d1/kept.txt").c_str(), old, 0);
}

TEST_F(ZipEntryJobsTest, DeflateArchiveWithDamagedEntriesRestoresAsOneByOne) {
  const std::vector<TZipFixtureEntry> entries = MixedEntries();
  const std::string archive = src + "/a.zip";
  WriteFileBytes(archive, WithLocalNameChanged(ZipFixtureBytes(entries), "d2/mismatch.txt"));
  TScriptedQuery one, two;
  const TRunView seq = Run(0, archive, one, KeepOldFile);
  const TRunView pooled = Run(2, archive, two, KeepOldFile);
  ExpectSame(seq, pooled);
  // And what both show is right.
  EXPECT_EQ(pooled.Result.Errors, 3u);
  EXPECT_EQ(pooled.Result.Restored, entries.size() - 3);
  EXPECT_EQ(ReadFileBytes(dst + "/d1/kept.txt"), "old content");
  EXPECT_EQ(ReadFileBytes(dst + "/big.bin"), NoiseBytes(600000, 7));
  EXPECT_EQ(ReadFileBytes(dst + "/x"), "file x");
  EXPECT_FALSE(Exists(dst + "/d2/mismatch.txt"));
  struct stat st;
  ASSERT_EQ(::stat((dst + "/ux/suid").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07000, 0u);
  for (const auto& [path, what] : pooled.Tree) EXPECT_EQ(path.find(".avtmp"), std::string::npos) << path;
}

// The zip page restores the checked entries the same way (there the
// folder x fails too, as a step of its own).
TEST_F(ZipEntryJobsTest, ZipPageRestoresAsOneByOne) {
  const std::string archive = src + "/a.zip";
  WriteFileBytes(archive, WithLocalNameChanged(ZipFixtureBytes(MixedEntries()), "d2/mismatch.txt"));
  TFileTransferList list;
  TSecretBytes password;
  TZipLoadSettings zs;
  zs.Archive = archive;
  const TZipLoadResult loaded = LoadZipArchives(zs, password, nullptr, {}, list);
  ASSERT_EQ(loaded.Status, zlLoaded) << loaded.Message;
  TScriptedQuery one, two;
  const TRunView seq = Run(0, archive, one, KeepOldFile, nullptr, &list);
  const TRunView pooled = Run(2, archive, two, KeepOldFile, nullptr, &list);
  ExpectSame(seq, pooled);
  EXPECT_EQ(pooled.Result.Errors, 4u);
  EXPECT_EQ(pooled.Result.Restored, MixedEntries().size() - 3);
  EXPECT_EQ(ReadFileBytes(dst + "/d1/kept.txt"), "old content");
  EXPECT_EQ(ReadFileBytes(dst + "/big.bin"), NoiseBytes(600000, 7));
}

TEST_F(ZipEntryJobsTest, AesArchiveAsksAsOneByOne) {
  // A wrong password first; one entry in the middle has a password of its
  // own, so a pooled entry fails to decrypt and the question comes again.
  std::vector<TZipFixtureEntry> entries;
  for (int i = 0; i < 24; ++i) {
    TZipFixtureEntry e = Entry("s" + std::to_string(i % 3) + "/e" + std::to_string(i), NoiseBytes(100 + i, i));
    e.Password = i == 12 ? "other" : "right";
    e.KeyMode = i % 2 ? 3 : 1;
    entries.push_back(e);
  }
  entries.push_back(Entry("plain.txt", "not encrypted"));
  const std::string archive = src + "/aes.zip";
  WriteZipFixture(archive, entries);
  const auto answers = [](TScriptedQuery& q) {
    q.QueuePassword(prOK, "wrong");
    q.QueuePassword(prOK, "right");
    q.QueuePassword(prOK, "other");
    q.QueuePassword(prOK, "right");
  };
  TScriptedQuery one, two;
  answers(one);
  answers(two);
  const TRunView seq = Run(0, archive, one);
  const TRunView pooled = Run(2, archive, two);
  ExpectSame(seq, pooled);
  EXPECT_EQ(pooled.Result.Restored, entries.size());
  EXPECT_EQ(pooled.Result.Errors, 0u);
  EXPECT_EQ(two.Calls("Password").size(), 4u);
  EXPECT_EQ(ReadFileBytes(dst + "/s0/e12"), NoiseBytes(112, 12));

  // Cancel at the entry with its own password: nothing after it is
  // restored, whichever way the entries ran.
  TScriptedQuery three, four;
  for (TScriptedQuery* q : {&three, &four}) {
    q->QueuePassword(prOK, "right");
    q->QueuePassword(prCancel);
  }
  const TRunView seqCancel = Run(0, archive, three);
  const TRunView pooledCancel = Run(2, archive, four);
  ExpectSame(seqCancel, pooledCancel);
  EXPECT_EQ(pooledCancel.Result.Restored, 12u);
  EXPECT_FALSE(Exists(dst + "/plain.txt"));
}

// Stop while entries are pooled: the files restored are complete and
// logged, nothing half-written is left, a file there before stays.
TEST_F(ZipEntryJobsTest, StopLeavesNothingPartial) {
  std::vector<TZipFixtureEntry> entries;
  // Each entry in a folder of its own: the folders made ahead for entries
  // the Stop drops go again.
  for (int i = 0; i < 200; ++i)
    entries.push_back(Entry("f" + std::to_string(i) + "/n" + std::to_string(i), NoiseBytes(3000, i)));
  entries.push_back(Entry("late/old.txt", "new"));
  const std::string archive = src + "/many.zip";
  WriteZipFixture(archive, entries);
  TScriptedQuery q;
  const TRunView v = Run(
      2, archive, q,
      [](const std::string& d) {
        ForceDirectories(d + "/late");
        WriteFileBytes(d + "/late/old.txt", "old");
      },
      [](TRestoreEngine& engine, TScriptedQuery& query) {
        // Stop at the fifth restored file: the pool has more in hand.
        auto seen = std::make_shared<int>(0);
        query.OnCall = [&engine, seen](const TQueryCall& c) {
          if (c.Kind == "FileDone" && ++*seen == 5) engine.Stop();
        };
      });
  EXPECT_TRUE(v.Result.Stopped);
  EXPECT_GE(v.Result.Restored, 5u);
  EXPECT_LT(v.Result.Restored, 200u);
  EXPECT_EQ(ReadFileBytes(dst + "/late/old.txt"), "old");
  // Each file there is whole and was counted; nothing else is there.
  size_t files = 0;
  for (const auto& [path, what] : v.Tree) {
    if (path.rfind("late", 0) == 0) continue;
    if (path.find('/') == std::string::npos) {
      EXPECT_FALSE(IsDirectoryEmpty(dst + "/" + path)) << path;
      continue;
    }
    ++files;
    EXPECT_EQ(ReadFileBytes(dst + "/" + path), NoiseBytes(3000, std::stoi(path.substr(path.find("/n") + 2)))) << path;
  }
  EXPECT_EQ(files, v.Result.Restored);
  for (const auto& [path, what] : v.Tree) EXPECT_EQ(path.find(".avtmp"), std::string::npos) << path;
}

}  // namespace
