// Archive probes and the one-file zip worker.
#include "restore/ZipTestUtil.h"

#include "common/fs/FileUtils.h"
#include "restore/zip/UnZipThread.h"
#include "restore/zip/ZipProbes.h"

#include <utime.h>

// The one-entry archive with Flag 0x80 is the only case the probe accepts: plain.zip has one entry
// without the flag, and two.zip has two entries.
TEST(ZipProbes, OneFileArchivesAndOthers) {
  ScopedTempDir dir;
  TZipFixtureEntry single = Entry("docs/a.txt", "content");
  single.Flag = 0x80;
  WriteZipFixture(dir / "one.zip", {single});
  WriteZipFixture(dir / "plain.zip", {Entry("a.txt", "x")});
  WriteZipFixture(dir / "two.zip", {single, Entry("b", "y")});
  WriteFileBytes(dir / "junk.zip", "not an archive at all, really not");

  TGzFileInfo info;
  // The probe returns 0 and fills Info for that archive, 1 for any other readable archive, and 2
  // for a missing file or one that is not an archive.
  EXPECT_EQ(GetZipFileInfo(dir / "one.zip", info), 0);
  EXPECT_EQ(info.Filename, "docs/a.txt");
  EXPECT_EQ(info.Count, 1);
  EXPECT_EQ(info.USize, 7);
  EXPECT_FALSE(info.Encrypted);
  EXPECT_EQ(info.UnixTime, static_cast<uint32_t>(DosTimeToUnixTime(single.DosTime)));
  EXPECT_EQ(GetZipFileInfo(dir / "plain.zip", info), 1);
  EXPECT_EQ(GetZipFileInfo(dir / "two.zip", info), 1);
  EXPECT_EQ(GetZipFileInfo(dir / "junk.zip", info), 2);
  EXPECT_EQ(GetZipFileInfo(dir / "missing.zip", info), 2);

  // ZipEntryCount leaves the stream at position 0, so reading can go on from the start; a file
  // that is not an archive gives -1.
  TExtFileStream s(dir / "two.zip", fmOpenRead);
  EXPECT_EQ(ZipEntryCount(s), 2);
  EXPECT_EQ(s.Position(), 0);
  TExtFileStream j(dir / "junk.zip", fmOpenRead);
  EXPECT_EQ(ZipEntryCount(j), -1);
}

TEST(ZipProbes, SegmentsAndEncryption) {
  ScopedTempDir dir;
  // The number is Index + 1 with at least two digits, so index 99 widens to z100.
  EXPECT_EQ(SegmentFileName("/b/name.zip", 0), "/b/name.z01");
  EXPECT_EQ(SegmentFileName("/b/name.zip", 11), "/b/name.z12");
  EXPECT_EQ(SegmentFileName("/b/name.zip", 99), "/b/name.z100");

  TZipFixtureEntry e = Entry("a", NoiseBytes(6000));
  e.Password = "pw";
  e.KeyMode = 2;
  TZipFixtureOptions split;
  split.SegmentSize = 2048;
  int segments = WriteZipFixture(dir / "s.zip", {e, Entry("b", "plain")}, split);
  // The last segment number is one less than the count of files that WriteZipFixture reports for
  // the split.
  EXPECT_EQ(ZipLastSegmentNumber(dir / "s.zip"), segments - 1);
  int keyMode = 0;
  EXPECT_TRUE(IsZipEncrypted(dir / "s.zip", keyMode));
  EXPECT_EQ(keyMode, 2);

  TZipFixtureOptions z64 = split;
  z64.Zip64 = true;
  segments = WriteZipFixture(dir / "z.zip", {Entry("b", NoiseBytes(5000)), e}, z64);
  EXPECT_EQ(ZipLastSegmentNumber(dir / "z.zip"), segments - 1);
  // Here the encrypted entry comes second, and the probe reports false with key mode 0; in s.zip
  // it came first and gave key mode 2.
  EXPECT_FALSE(IsZipEncrypted(dir / "z.zip", keyMode));
  EXPECT_EQ(keyMode, 0);

  WriteFileBytes(dir / "junk.zip", "nothing");
  // A readable non-archive counts as segment 0 with key mode -1; only a missing file gives segment
  // -1.
  EXPECT_EQ(ZipLastSegmentNumber(dir / "junk.zip"), 0);
  EXPECT_FALSE(IsZipEncrypted(dir / "junk.zip", keyMode));
  EXPECT_EQ(keyMode, -1);
  EXPECT_EQ(ZipLastSegmentNumber(dir / "missing.zip"), -1);
}

namespace {

// Runs the worker to its end with overwriting allowed and returns its error code, which is 0 on
// success.
uint32_t RunUnZip(const std::string& zip, const std::string& dest, TEncryption* crypt) {
  TUnZipThread t(zip, dest, crypt);
  t.SetOverwrite(true);
  t.Start();
  t.WaitFor();
  return t.ErrorCode();
}

}  // namespace

TEST(UnZipThread, RestoresTheEntryWithTheArchivesTime) {
  ScopedTempDir dir;
  // Covers both method 0 and method 8, each entry larger than 64 KiB; the restored file must take
  // the modification time that utime gave the archive.
  for (uint16_t method : {0, 8}) {
    TZipFixtureEntry e = Entry("a.txt", NoiseBytes(70000), method);
    e.Flag = 0x80;
    WriteZipFixture(dir / "a.txt.zip", {e});
    struct utimbuf t {1500000000, 1500000000};
    ASSERT_EQ(utime((dir / "a.txt.zip").c_str(), &t), 0);
    EXPECT_EQ(RunUnZip(dir / "a.txt.zip", dir / "a.txt", nullptr), 0u);
    EXPECT_EQ(ReadFileBytes(dir / "a.txt"), e.Data);
    EXPECT_EQ(MTimeOf(dir / "a.txt"), 1500000000);
  }
}

TEST(UnZipThread, EncryptedEntries) {
  ScopedTempDir dir;
  TZipFixtureEntry e = Entry("a.txt", std::string(3 * 1024 * 1024, 'e'));
  e.Flag = 0x80;
  e.Password = "secret";
  e.KeyMode = 1;
  WriteZipFixture(dir / "a.zip", {e});
  WriteFileBytes(dir / "a.txt", "old");
  // No key and a wrong key both give 0x310B, and the existing file keeps its old content.
  EXPECT_EQ(RunUnZip(dir / "a.zip", dir / "a.txt", nullptr), 0x310Bu);
  TEncryption wrong("wrong", 3, 65536);
  EXPECT_EQ(RunUnZip(dir / "a.zip", dir / "a.txt", &wrong), 0x310Bu);
  EXPECT_EQ(ReadFileBytes(dir / "a.txt"), "old");
  TEncryption right("secret", 3, 65536);
  // The key object has mode 3 and the entry was written with mode 1, yet the right password
  // restores the data.
  EXPECT_EQ(RunUnZip(dir / "a.zip", dir / "a.txt", &right), 0u);
  EXPECT_TRUE(ReadFileBytes(dir / "a.txt") == e.Data);
  EXPECT_EQ(right.KeyMode(), 3);  // the key object keeps its own mode
}

TEST(UnZipThread, DamagedArchives) {
  ScopedTempDir dir;
  TZipFixtureEntry bad = Entry("a", "data");
  bad.BadCrc = true;
  WriteZipFixture(dir / "crc.zip", {bad});
  // A bad CRC gives 0x3104 and leaves no output file; a file with no local header gives 0x3008,
  // and a missing archive gives 0x310E.
  EXPECT_EQ(RunUnZip(dir / "crc.zip", dir / "a", nullptr), 0x3104u);
  EXPECT_FALSE(Exists(dir / "a"));
  WriteFileBytes(dir / "hdr.zip", "PK\x05\x06 no local header");
  EXPECT_EQ(RunUnZip(dir / "hdr.zip", dir / "a", nullptr), 0x3008u);
  EXPECT_EQ(RunUnZip(dir / "missing.zip", dir / "a", nullptr), 0x310Eu);
}
