// What a restore must leave alone in the destination: folders it did not
// make, read-only files when asked to keep them, the file it reads from,
// and a good file that a damaged one-file archive stands for.
#include "restore/EngineTestUtil.h"
#include "restore/ZipTestUtil.h"
#include "support/GzFixture.h"
#include "support/ZipFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sys/stat.h>

namespace {

// Kind, mode and content of a path (empty when missing).
std::string Describe(const std::string& path) {
  // Uses lstat, so a symbolic link is described as itself and never followed. A missing path gives
  // the empty string, which is exactly what the Gone paths are compared with.
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return "";
  // Keeps the permission bits together with setuid, setgid and sticky, printed in decimal. For
  // example, a 0444 file holding "old" is described as "file 292 old", and a 0755 folder as "dir
  // 493".
  const std::string mode = std::to_string(st.st_mode & 07777);
  if (S_ISDIR(st.st_mode)) return "dir " + mode;
  // Anything that is not a folder also carries its bytes, so a change in either content or mode
  // changes the description.
  return "file " + mode + " " + ReadFileBytes(path);
}

// An entry of a one-file archive as the backup program writes it (flag 0x80).
TZipFixtureEntry OneFileEntry(const std::string& name, const std::string& data) {
  TZipFixtureEntry e = Entry(name, data);
  e.Flag = 0x80;
  return e;
}

// Adds counters over the log and errors members, which RunWith fills after each run.
class DestinationKeptTest : public TEngineTest {
protected:
  // Error-list lines and messages shown at once (one selected file).
  std::string ErrorTexts(const TScriptedQuery& q) const {
    // A case's expected error is searched for in this joined text. An empty result means that
    // neither the error list nor any query message reported anything.
    std::string all;
    for (const std::string& l : errors) all += l + "\n";
    for (const std::string& t : q.Texts("Error")) all += t + "\n";
    return all;
  }
  int NotOverwritten() const {
    int n = 0;
    // Counts only exact matches of the whole log line; each bool match adds 1.
    for (const std::string& l : log) n += l == "   => An existing file was not overwritten";
    return n;
  }
};

struct TKeptCase {
  const char* Name;
  // Makes the source and destination, adjusts the options.
  std::function<void(const std::string& src, const std::string& dst, TRestoreOptions& o)> Setup;
  // Paths are relative to tmp: "dst/Music" means tmp/dst/Music.
  std::vector<std::string> Kept;  // below tmp: exactly as before the run
  std::vector<std::string> Gone;  // below tmp: absent after the run
  // Expected number of "not overwritten" log lines; most cases leave it at 0.
  int NotOverwritten = 0;
  const char* Error = nullptr;  // text of the one failure, if any
};

TEST_F(DestinationKeptTest, Table) {
  // Puts an existing file holding "old" into the destination and makes it read-only (0444), so the
  // three ReadProtected cases share the same starting state.
  const auto readOnlyOld = [](const std::string& dst) {
    WriteFileBytes(dst + "/r.txt", "old");
    ASSERT_EQ(chmod((dst + "/r.txt").c_str(), 0444), 0);
  };
  const TKeptCase cases[] = {
      {"empty folders the user had, at several depths",
       [](const std::string& src, const std::string& dst, TRestoreOptions&) {
         // The source has one file and an empty nested folder. The user's own empty folders must
         // survive, while dst/made must be absent after the run.
         WriteFileBytes(src + "/f", "x");
         ForceDirectories(src + "/made/deeper");
         ForceDirectories(dst + "/Music");
         ForceDirectories(dst + "/a/b/c");
       },
       {"dst/Music", "dst/a", "dst/a/b", "dst/a/b/c"},
       {"dst/made"}},
      {"the destination itself when nothing was restored",
       [](const std::string& src, const std::string&, TRestoreOptions&) { ForceDirectories(src + "/x"); },
       {"dst"},
       {"dst/x"}},
      {"a read-only file with the option off (whole directory)",
       [&](const std::string& src, const std::string& dst, TRestoreOptions& o) {
         WriteFileBytes(src + "/r.txt", "new");
         readOnlyOld(dst);
         // With ReadProtected off, the read-only "old" file must stay unchanged, and exactly one
         // "not overwritten" line is expected in the log.
         o.ReadProtected = false;
       },
       {"dst/r.txt"},
       {},
       1},
      {"a read-only file with the option off (selected file)",
       [&](const std::string& src, const std::string& dst, TRestoreOptions& o) {
         WriteFileBytes(src + "/r.txt", "new");
         readOnlyOld(dst);
         o.Mode = rmSelectedFiles;
         o.SelectedNames = {"r.txt"};
         o.ReadProtected = false;
       },
       {"dst/r.txt"},
       {},
       1},
      {"a read-only file with the option off (zip entry)",
       [&](const std::string& src, const std::string& dst, TRestoreOptions& o) {
         WriteZipFixture(src + "/b.zip", {Entry("r.txt", "new")});
         readOnlyOld(dst);
         o.Source = src + "/b.zip";
         o.ReadProtected = false;
       },
       {"dst/r.txt"},
       {},
       1},
      {"the archive being read, restored into its own folder",
       [](const std::string& src, const std::string&, TRestoreOptions& o) {
         // The archive holds an entry named a.zip and is restored into its own folder, so that
         // entry would land on the archive being read.
         WriteZipFixture(src + "/a.zip", {Entry("a.zip", "entry"), Entry("b.txt", "b")});
         o.Source = src + "/a.zip";
         o.Target = src;
       },
       {"src/a.zip"},
       {},
       0,
       "Error - Destination is the file being read (-> Zip)"},
      {"a backup folder restored into itself",
       [](const std::string& src, const std::string&, TRestoreOptions& o) {
         WriteFileBytes(src + "/x.txt", "x");
         // Target equals Source, so each file would be copied onto itself.
         o.Target = src;
       },
       {"src/x.txt"},
       {},
       0,
       "Error - Destination is the file being read (-> Copy)"},
      {"a .gz file whose stored name is its own",
       [](const std::string& src, const std::string&, TRestoreOptions& o) {
         TGzFixtureOptions g;
         g.HasName = true;
         // The stored name equals the file's own name, so unpacking into the same folder would
         // write onto the .gz being read.
         g.Name = "x.gz";
         WriteGzFile(src + "/x.gz", "inner", g);
         o.Mode = rmSelectedFiles;
         o.SelectedNames = {"x.gz"};
         o.UnpackGz = true;
         o.Target = src;
       },
       {"src/x.gz"},
       {},
       0,
       "Error - Destination is the file being read (-> Copy)"},
      {"a good file and its damaged one-file archive",
       [](const std::string& src, const std::string& dst, TRestoreOptions& o) {
         // A one-file archive of 4000 'b' bytes loses its last 40 bytes. The good beach.bmp
         // already in dst must keep its content, and the damaged archive must not appear there
         // under its own name.
         const std::string zip = ZipFixtureBytes({OneFileEntry("beach.bmp", std::string(4000, 'b'))});
         WriteFileBytes(src + "/beach.bmp.zip", zip.substr(0, zip.size() - 40));
         WriteFileBytes(dst + "/beach.bmp", "good");
         o.UnpackZip = true;
       },
       {"dst/beach.bmp"},
       {"dst/beach.bmp.zip"},
       0,
       "Error - Illegal zip signature (-> gunzip)"},
  };
  // Each case starts from freshly recreated src and dst folders, so no case sees what an earlier
  // one left behind.
  for (const TKeptCase& c : cases) {
    SCOPED_TRACE(c.Name);
    DeleteDirectoryTree(src, true);
    DeleteDirectoryTree(dst, true);
    ASSERT_TRUE(ForceDirectories(src));
    ASSERT_TRUE(ForceDirectories(dst));
    TScriptedQuery q;
    // Defaults to a whole-directory run from src to dst; Setup may then change the mode, source or
    // target.
    TRestoreOptions o = Options(rmWholeDirectory);
    c.Setup(src, dst, o);
    std::map<std::string, std::string> before;
    // Snapshot taken before the run. An empty description means Setup did not create a Kept path,
    // which would make the later comparison meaningless, so it stops the case.
    for (const std::string& p : c.Kept) {
      before[p] = Describe(tmp / p);
      ASSERT_FALSE(before[p].empty()) << p;
    }
    // A destination that is not empty is confirmed.
    if (o.Mode == rmWholeDirectory && !IsDirectoryEmpty(o.Target)) q.QueueConfirm(true);
    // RunWith also stores the run's log and error list for NotOverwritten and ErrorTexts.
    const TRestoreResult r = RunWith(q, o);
    EXPECT_TRUE(r.Started);
    for (const std::string& p : c.Kept) EXPECT_EQ(Describe(tmp / p), before[p]) << p;
    for (const std::string& p : c.Gone) EXPECT_EQ(Describe(tmp / p), "") << p;
    EXPECT_EQ(NotOverwritten(), c.NotOverwritten);
    const std::string texts = ErrorTexts(q);
    if (c.Error)
      EXPECT_NE(texts.find(c.Error), std::string::npos) << texts;
    else
      EXPECT_EQ(texts, "");
    // Fails if the confirmation queued above was never asked for, so it also checks that the
    // question came up.
    EXPECT_EQ(q.UnusedAnswers(), 0u);
  }
}

// With "zip files" only a one-file archive of the backup program is
// unpacked; any other archive is copied under its own name.
TEST_F(DestinationKeptTest, OtherArchivesAreCopiedUnderTheirOwnName) {
  // Only this archive is a one-file entry; multi.zip has two entries and empty.zip has none.
  WriteZipFixture(src + "/one.txt.zip", {OneFileEntry("one.txt", "one")});
  WriteZipFixture(src + "/multi.zip", {Entry("a.txt", "a"), Entry("b.txt", "b")});
  WriteZipFixture(src + "/empty.zip", {});
  for (TRestoreMode mode : {rmWholeDirectory, rmSelectedFiles}) {
    SCOPED_TRACE(mode);
    // Only dst is cleared between modes; both modes read the same three archives.
    DeleteDirectoryTree(dst, true);
    TScriptedQuery q;
    TRestoreOptions o = Options(mode);
    o.UnpackZip = true;
    o.SelectedNames = {"one.txt.zip", "multi.zip", "empty.zip"};
    q.QueueConfirm(true);  // create the destination
    const TRestoreResult r = RunWith(q, o);
    // Three restored: one unpacked and two copied as they are, with no errors.
    EXPECT_EQ(r.Restored, 3u);
    EXPECT_EQ(r.Errors, 0u);
    EXPECT_EQ(ReadFileBytes(dst + "/one.txt"), "one");
    EXPECT_EQ(ReadFileBytes(dst + "/multi.zip"), ReadFileBytes(src + "/multi.zip"));
    EXPECT_EQ(ReadFileBytes(dst + "/empty.zip"), ReadFileBytes(src + "/empty.zip"));
    // No folder named after the other archives appears, so they were not unpacked.
    EXPECT_FALSE(FileExists(dst + "/multi"));
    EXPECT_FALSE(FileExists(dst + "/empty"));
  }
}

}  // namespace
