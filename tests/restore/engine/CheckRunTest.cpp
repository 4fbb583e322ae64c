// Test runs (every file a restore would take read and checked, nothing
// written) and verifying runs (each restored file compared with its backup
// once more).
#include "common/fs/PathUtils.h"
#include "restore/EngineTestUtil.h"
#include "restore/ZipTestUtil.h"
#include "support/EncFixture.h"
#include "support/FixtureFiles.h"
#include "support/GzFixture.h"
#include "support/ZipFixture.h"

#include <gtest/gtest.h>

#include "restore/TreeState.h"

#include <filesystem>
#include <functional>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;


// Names the query was told about, by status.
std::set<std::string> NamesWith(const TScriptedQuery& query, TFileStatus status) {
  std::set<std::string> names;
  // Each FileDone call carries the file's status as its first line and the file name as its Text.
  // The set drops any name reported twice.
  for (const TQueryCall& c : query.Calls("FileDone"))
    if (c.Lines.at(0) == std::to_string(status)) names.insert(c.Text);
  return names;
}

// Every kind of file the workers read, with one larger than a job run on
// the driver thread and one written behind the decoder.
void WriteIntactBackup(const std::string& src) {
  WriteFileBytes(src + "/plain.txt", "plain");
  ForceDirectories(src + "/sub");
  WriteGzFile(src + "/sub/gz.txt.gz", "gzipped");
  TGzFixtureOptions gze;
  gze.Encrypt = true;
  gze.Password = "pw";
  WriteGzFile(src + "/gze.txt.gze", "encrypted gzip", gze);
  WriteEncFile(src + "/enc.txt.enc", "pw", "encrypted");
  WriteGzFile(src + "/sub/big.bin.gz", NoiseBytes(5 * 1024 * 1024, 7));
  WriteZipFixture(src + "/one.zip", {Entry("one.txt", "zipped")});
  // With the link, the backup holds seven entries, the count the intact-backup test expects.
  fs::create_symlink("plain.txt", src + "/link");
}

// The length stays the same and only the final byte changes, so a size check cannot notice it;
// only reading the content can.
void FlipLastByte(const std::string& path) {
  std::string bytes = ReadFileBytes(path);
  bytes.back() = static_cast<char>(bytes.back() ^ 1);
  WriteFileBytes(path, bytes);
}

class CheckRunTest : public TEngineTest {
protected:
  // Clearing Target and choosing ckTest makes the run read and check without writing anywhere.
  // Unpacking gz and zip files means their contents are checked rather than copied.
  TRestoreOptions TestOptions(const std::string& source) const {
    TRestoreOptions o = Options(rmWholeDirectory);
    o.Source = source;
    o.Target.clear();
    o.Check = ckTest;
    o.UnpackGz = true;
    o.UnpackZip = true;
    return o;
  }
};

TEST_F(CheckRunTest, IntactBackupPassesAndNothingIsWritten) {
  WriteIntactBackup(src);
  WriteZipFixture(tmp / "a.zip", {Entry("x/1.txt", "one"), Entry("2.txt", NoiseBytes(3 * 1024 * 1024))});
  // The same data is tested from three sources: the folder, the zip as a whole, and a folder
  // inside the zip.
  for (const std::string& source : {src, tmp / "a.zip", tmp / "a.zip/x"}) {
    SCOPED_TRACE(source);
    // The snapshot covers all of tmp, so any write anywhere under it would show up in the
    // comparison.
    const auto before = TreeState(tmp.Path());
    TScriptedQuery query;
    // One queued answer serves both the .gze and the .enc file, since both were written with "pw".
    query.QueuePassword(prOK, "pw");
    const TRestoreResult r = RunWith(query, TestOptions(source));
    EXPECT_EQ(r.Errors, 0u) << ::testing::PrintToString(errors);
    EXPECT_TRUE(NamesWith(query, fsFailed).empty());
    EXPECT_EQ(TreeState(tmp.Path()), before);
    if (source == src) {
      EXPECT_EQ(r.Restored, 7u);
      EXPECT_EQ(query.Texts("Information"), std::vector<std::string>{"7 files tested, 0 damaged"});
    }
  }
}

// Each kind of damage the fixtures make, beside an intact file: exactly the
// damaged file is reported.
TEST_F(CheckRunTest, ReportsExactlyTheDamagedFiles) {
  struct Case {
    const char* label;
    // For zip entries the reported name is the archive path, a colon, then the entry name.
    std::function<std::string(const std::string& dir)> write;  // the damaged name reported
    std::string source;                                        // "" the folder, else below it
  };
  const std::vector<Case> cases = {
      {"authentication code of .enc",
       [](const std::string& d) {
         WriteEncFile(d + "/bad.txt.enc", "pw", "secret");
         FlipLastByte(d + "/bad.txt.enc");
         return d + "/bad.txt.enc";
       }, ""},
      {"authentication code of .gze",
       [](const std::string& d) {
         TGzFixtureOptions o;
         o.Encrypt = true;
         o.Password = "pw";
         std::string bytes = GzBytes("secret gzip", o);
         // size minus 12 is four bytes before the 8-byte trailer.
         bytes[bytes.size() - 12] ^= 1;  // in the code, before the trailer
         WriteFileBytes(d + "/bad.txt.gze", bytes);
         return d + "/bad.txt.gze";
       }, ""},
      {"truncated gzip",
       [](const std::string& d) {
         const std::string bytes = GzBytes(NoiseBytes(4000));
         // Dropping the last 100 bytes removes the trailer and the end of the deflate data.
         WriteFileBytes(d + "/bad.gz", bytes.substr(0, bytes.size() - 100));
         return d + "/bad.gz";
       }, ""},
      {"gzip CRC",
       [](const std::string& d) {
         TGzFixtureOptions o;
         // The data still unpacks, but the stored CRC no longer matches it.
         o.CrcXor = 1;
         WriteGzFile(d + "/bad.gz", "wrong crc", o);
         return d + "/bad.gz";
       }, ""},
      {"zip CRC",
       [](const std::string& d) {
         TZipFixtureEntry e = Entry("bad.txt", "wrong crc");
         e.BadCrc = true;
         WriteZipFixture(d + "/a.zip", {Entry("good.txt", "good"), e});
         return d + "/a.zip:bad.txt";
       }, "a.zip"},
      {"zip AES code",
       [](const std::string& d) {
         TZipFixtureEntry e = Entry("bad.txt", "aes");
         e.Password = "pw";
         std::string bytes = ZipFixtureBytes({e, Entry("good.txt", "good")});
         // The last byte of the code stands right before the next entry.
         const size_t next = bytes.find(std::string("PK\x03\x04", 4), 4);
         bytes[next - 1] ^= 1;
         WriteFileBytes(d + "/a.zip", bytes);
         return d + "/a.zip:bad.txt";
       }, "a.zip"},
      {"missing split segment",
       [](const std::string& d) {
         TZipFixtureOptions o;
         // At 8192 bytes a segment, the 20000 bytes of bad.bin cannot fit in the first segment, so
         // removing s.z02 takes away part of that entry.
         o.SegmentSize = 8192;
         WriteZipFixture(d + "/s.zip", {Entry("bad.bin", NoiseBytes(20000), 0), Entry("good.txt", "good", 0)}, o);
         fs::remove(d + "/s.z02");
         return d + "/s.zip:bad.bin";
       }, "s.zip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh folder for each case, with an intact good.txt beside the damage, so the failure set
    // can prove that only the damaged file is named.
    ScopedTempDir dir;
    WriteFileBytes(dir / "good.txt", "good");
    const std::string damaged = c.write(dir.Path());
    TScriptedQuery query;
    query.QueuePassword(prOK, "pw");
    TRestoreOptions o = TestOptions(c.source.empty() ? dir.Path() : dir / c.source);
    const auto before = TreeState(dir.Path());
    const TRestoreResult r = RunWith(query, o);
    EXPECT_EQ(NamesWith(query, fsFailed), std::set<std::string>{damaged});
    // The damage counts as one error and never as an untested file. The intact file still counts
    // as restored.
    EXPECT_EQ(r.Errors, 1u);
    EXPECT_EQ(r.Untested, 0u);
    EXPECT_GE(r.Restored, 1u);
    EXPECT_EQ(TreeState(dir.Path()), before);
  }
}

TEST_F(CheckRunTest, EncryptedFilesWithoutPasswordAreUntestedNotGood) {
  WriteFileBytes(src + "/plain.txt", "plain");
  WriteEncFile(src + "/enc.txt.enc", "pw", "encrypted");
  TZipFixtureEntry aes = Entry("a.txt", "aes");
  aes.Password = "pw";
  WriteZipFixture(src + "/aes.zip", {aes});
  for (const std::string& source : {src, src + "/aes.zip"}) {
    SCOPED_TRACE(source);
    TScriptedQuery query;
    // Refusing the password question leaves the encrypted file untested, and the no-pass rule
    // below still counts it as an error.
    query.QueuePassword(prSkip);
    const TRestoreResult r = RunWith(query, TestOptions(source));
    EXPECT_EQ(r.Untested, 1u);
    EXPECT_EQ(r.Errors, 1u);  // no pass: the run is not clean
    EXPECT_EQ(NamesWith(query, fsUntested).size(), 1u);
    EXPECT_TRUE(NamesWith(query, fsFailed).empty());
  }
  // A wrong password, refused at the second question, is no damage either
  // (aes.zip holds more than the backup program's one file: copied as it is).
  TScriptedQuery query;
  // The wrong password is tried and fails, then the second question is refused. Only enc.txt.enc
  // is left untested.
  query.QueuePassword(prOK, "wrong");
  query.QueuePassword(prSkip);
  const TRestoreResult r = RunWith(query, TestOptions(src));
  EXPECT_EQ(NamesWith(query, fsUntested), std::set<std::string>{src + "/enc.txt.enc"});
  EXPECT_EQ(r.Untested, 1u);
  // The two tested files are plain.txt and aes.zip, which is copied whole.
  EXPECT_EQ(query.Texts("Information"), std::vector<std::string>{"2 files tested, 0 damaged, 1 untested (no password)"});
}

TEST_F(CheckRunTest, VerifyPassesOnEveryKindAndCatchesAChangedFile) {
  WriteIntactBackup(src);
  WriteZipFixture(tmp / "a.zip", {Entry("x/1.txt", "one"), Entry("2.txt", NoiseBytes(3 * 1024 * 1024))});
  struct Case {
    std::string source;
    std::string changed;  // restored file changed before it is compared ("" none)
  };
  // changed names are as restored in the destination, for example gze.txt for gze.txt.gze.
  const std::vector<Case> cases = {{src, ""},           {src, "plain.txt"}, {src, "gze.txt"},
                                   {src, "sub/big.bin"}, {src, "one.zip"},   {tmp / "a.zip", ""},
                                   {tmp / "a.zip", "2.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + " " + c.changed);
    // Each case starts from an emptied destination, so files restored by an earlier case cannot be
    // compared.
    DeleteDirectoryTree(dst, false);
    TScriptedQuery query;
    query.QueuePassword(prOK, "pw");
    TRestoreOptions o = Options(rmWholeDirectory);
    o.Source = c.source;
    o.Check = ckVerify;
    o.UnpackGz = o.UnpackZip = true;
    TRestoreEngine engine(query);
    // The hook runs just before each restored file is compared, so a byte flipped here is what the
    // second read must catch.
    engine.SetBeforeVerify([&](const std::string& dest) {
      // Same size, one byte changed: only reading the data again tells.
      if (!c.changed.empty() && dest == dst + "/" + c.changed) FlipLastByte(dest);
    });
    const TRestoreResult r = engine.Run(o);
    const std::set<std::string> failed = NamesWith(query, fsFailed);
    if (c.changed.empty()) {
      EXPECT_EQ(r.Errors, 0u) << ::testing::PrintToString(engine.ErrorList());
      EXPECT_TRUE(failed.empty());
    } else {
      EXPECT_EQ(r.Errors, 1u);
      ASSERT_EQ(failed.size(), 1u);
      // The name is matched as a substring because zip entries are reported as the archive, a
      // colon and the entry name.
      EXPECT_NE(failed.begin()->find(ExtractFileName(c.changed)), std::string::npos) << *failed.begin();
    }
    EXPECT_GT(r.Restored, 0u);
  }
}

}  // namespace
