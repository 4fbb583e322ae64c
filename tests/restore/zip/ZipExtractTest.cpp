// Extraction and comparison of entries.
#include "restore/ZipTestUtil.h"

#include "common/fs/FileUtils.h"

#include <dirent.h>

namespace {

// Names in dir (without . and ..).
std::vector<std::string> Listing(const std::string& dir) {
  // If the directory cannot be opened, the result is an empty list.
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(d);
  }
  // Sorting makes comparisons independent of readdir order.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// Covers AES key modes 1 to 3, each stored (0) and deflated (8): six entries, each reporting
// method 99 in the directory.
TEST(ZipExtract, AesEntriesOfEveryModeAndMethod) {
  ScopedTempDir dir;
  std::vector<TZipFixtureEntry> entries;
  const std::string text(100000, 't');
  for (int mode : {1, 2, 3})
    for (uint16_t method : {0, 8}) {
      // The mode digit appended to the text gives every entry different content, so a mix-up
      // between entries would show.
      TZipFixtureEntry e = Entry("m" + std::to_string(mode) + "_" + std::to_string(method), text + char('0' + mode), method);
      e.Password = "pass word";
      e.KeyMode = mode;
      // Mode 1 is written as AES version 1 and the other modes as version 2.
      e.AesVersion = mode == 1 ? 1 : 2;
      entries.push_back(e);
    }
  WriteZipFixture(dir / "aes.zip", entries);
  TZipRead zip(dir / "aes.zip", "pass word", 0, 0);
  zip.ReadDirectory();
  for (int i = 0; i < zip.Count(); ++i) {
    EXPECT_TRUE(zip.IsEncrypted(i));
    EXPECT_EQ(zip.Header(i)->CompMethod, 99);
    zip.ExtractToFile(i, dir / zip.Filename(i), false);
    EXPECT_EQ(ReadFileBytes(dir / zip.Filename(i)), entries[i].Data) << zip.Filename(i);
    // CompareToFile throws on a mismatch, so reaching the next round means the extracted file
    // matched.
    zip.CompareToFile(i, dir / zip.Filename(i));
  }
  // Entry 0 is mode 1 stored and entry 5 is mode 3 deflated.
  EXPECT_EQ(zip.Header(0)->EncMode, 1);
  EXPECT_EQ(zip.Header(0)->EncMeth, 0);
  EXPECT_EQ(zip.Header(5)->EncVers, 2);
}

TEST(ZipExtract, DecryptionFailuresLeaveTheOldFile) {
  ScopedTempDir dir;
  TZipFixtureEntry e = Entry("secret.txt", "the new content");
  e.Password = "right";
  WriteZipFixture(dir / "aes.zip", {e});
  WriteFileBytes(dir / "secret.txt", "old");

  // Without a password nothing is even created.
  TZipRead none(dir / "aes.zip", "", 0, 0);
  none.ReadDirectory();
  // Without a password the failure comes before the target is created.
  EXPECT_EQ(ZipErrorOf([&] { none.ExtractToFile(0, dir / "new.txt", false); }), 0x410Bu);
  EXPECT_FALSE(Exists(dir / "new.txt"));

  TZipRead wrong(dir / "aes.zip", "wrong", 0, 0);
  wrong.ReadDirectory();
  // A wrong password gives the same code as no password; the existing file keeps its content and
  // no partial file is left, as the listing shows.
  EXPECT_EQ(ZipErrorOf([&] { wrong.ExtractToFile(0, dir / "secret.txt", false); }), 0x410Bu);
  EXPECT_EQ(ReadFileBytes(dir / "secret.txt"), "old");
  EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{"aes.zip", "secret.txt"}));

  // A flipped bit in the data fails the authentication code: with the
  // password that passed its check, the entry is damaged (no new question).
  std::string bytes = ReadFileBytes(dir / "aes.zip");
  // The sum skips the 30-byte local header, the 10-byte name "secret.txt", an 11-byte extra field,
  // 16 salt bytes and a 2-byte verifier, and lands 3 bytes into the encrypted data.
  size_t data = 30 + 10 + 11 + 16 + 2 + 3;
  bytes[data] ^= 1;
  WriteFileBytes(dir / "aes.zip", bytes);
  TZipRead damaged(dir / "aes.zip", "right", 0, 0);
  damaged.ReadDirectory();
  // A different code than for a wrong password, because the verifier accepted the password.
  EXPECT_EQ(ZipErrorOf([&] { damaged.ExtractToFile(0, dir / "secret.txt", false); }), 0x4109u);
  EXPECT_EQ(ReadFileBytes(dir / "secret.txt"), "old");
  EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{"aes.zip", "secret.txt"}));
}

// Runs once for stored and once for deflated data; each round rewrites both the archive and the
// old file.
TEST(ZipExtract, CrcMismatchKeepsTheExistingFile) {
  ScopedTempDir dir;
  for (uint16_t method : {0, 8}) {
    TZipFixtureEntry e = Entry("a.txt", "new data", method);
    e.BadCrc = true;
    WriteZipFixture(dir / "crc.zip", {e});
    WriteFileBytes(dir / "a.txt", "old");
    TZipRead zip(dir / "crc.zip", "", 0, 0);
    zip.ReadDirectory();
    std::string msg;
    // The message names the archive, not the target.
    EXPECT_EQ(ZipErrorOf([&] { zip.ExtractToFile(0, dir / "a.txt", false); }, &msg), 0x4104u) << method;
    EXPECT_EQ(msg, "Error reading from \"" + (dir / "crc.zip") + "\"");
    EXPECT_EQ(ReadFileBytes(dir / "a.txt"), "old");
    // No temporary file is left beside the kept one.
    EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{"a.txt", "crc.zip"}));
  }
}

TEST(ZipExtract, TruncatedAndLyingArchivesGiveCodes) {
  ScopedTempDir dir;
  // Writes v little-endian, as zip headers store their numbers.
  auto put32 = [](std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
  };
  const std::string stored = ZipFixtureBytes({Entry("a.txt", NoiseBytes(5000), 0)});
  const size_t central = stored.find("PK\x01\x02");
  std::string hugeSizes = stored;  // both sizes claim 2 GiB, in both headers
  // Offsets 18 and 22 are the compressed and uncompressed sizes in the local header, and central +
  // 20 and + 24 are the same fields in the central header; 0x7FFFFFF0 is just under 2 GiB.
  for (size_t at : {size_t{18}, size_t{22}, central + 20, central + 24}) put32(hugeSizes, at, 0x7FFFFFF0);
  std::string farOffset = stored;
  // Central + 42 is the entry's local header offset.
  put32(farOffset, central + 42, 0x7FFFFFF0);
  std::string deflated = ZipFixtureBytes({Entry("a.txt", std::string(50000, 'a'))});
  std::string corrupt = deflated;
  // Skips the 30-byte local header and the 5-byte name "a.txt" to reach 2 bytes into the deflate
  // stream.
  corrupt[30 + 5 + 2] ^= 0x55;
  std::string badLocal = stored;
  // Breaks the local header's signature.
  badLocal[1] = 'X';

  struct {
    const char* what;
    std::string bytes;
  } cases[] = {{"sizes beyond the file", hugeSizes},
               {"offset beyond the file", farOffset},
               {"corrupt deflate data", corrupt},
               {"no local header", badLocal}};
  for (const auto& c : cases) {
    WriteFileBytes(dir / "bad.zip", c.bytes);
    TZipRead zip(dir / "bad.zip", "", 0, 0);
    zip.ReadDirectory();
    // The directory still reads; every case fails only at extraction, with one code and no output
    // file.
    EXPECT_EQ(ZipErrorOf([&] { zip.ExtractToFile(0, dir / "out", false); }), 0x4104u) << c.what;
    EXPECT_FALSE(Exists(dir / "out")) << c.what;
  }
}

TEST(ZipExtract, TimesAttributesAndUnixPermissions) {
  ScopedTempDir dir;
  TZipFixtureEntry dos = Entry("dos.txt", "d");
  // DOS packing: year - 1980 from bit 25, month from 21, day from 16, hour from 11, minute from 5,
  // seconds / 2 in the low bits, so 10 means 20 seconds.
  dos.DosTime = (uint32_t(2021 - 1980) << 25) | (7u << 21) | (14u << 16) | (9u << 11) | (30u << 5) | 10;
  dos.ExtAttr = 0x21;  // read-only, archive
  TZipFixtureEntry ux = Entry("run.sh", "#!/bin/sh\n");
  // 0x031E puts 3 in the high byte, the Unix host; the Unix mode sits in the upper 16 bits of
  // ExtAttr.
  ux.MadeBy = 0x031E;
  ux.ExtAttr = (0100750u << 16);
  TZipFixtureEntry setuid = Entry("suid", "x");
  setuid.MadeBy = 0x031E;
  // 0104755 adds the set-user-ID bit to rwxr-xr-x.
  setuid.ExtAttr = (0104755u << 16);
  WriteZipFixture(dir / "t.zip", {dos, ux, setuid});
  TZipRead zip(dir / "t.zip", "", 0, 0);
  zip.ReadDirectory();
  zip.ExtractToFile(0, dir / "dos.txt", true);
  zip.ExtractToFile(1, dir / "run.sh", false);
  zip.ExtractToFile(2, dir / "suid", false);
  TDateTime want = DosTimeToDateTime(dos.DosTime);
  // The tolerance of 1/86400 is one second in day units.
  EXPECT_NEAR(GetFileAge(dir / "dos.txt"), want, 1.0 / 86400);
  // Of the two bits, only read-only is set on the file.
  EXPECT_EQ(FileGetAttr(dir / "dos.txt") & (faReadOnly | faArchive), faReadOnly);
  struct stat st {};
  ASSERT_EQ(stat((dir / "run.sh").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0750u);
  ASSERT_EQ(stat((dir / "suid").c_str(), &st), 0);
  // The set-user-ID bit is dropped and only the permission bits remain.
  EXPECT_EQ(st.st_mode & 07777, 0755u);
}

// Of the five names, only the two whose ".." leaves the tree are refused; a rooted name and a
// drive name are placed under the destination.
TEST(ZipExtract, UnsafeNamesAreRefusedAndTheRestExtracts) {
  ScopedTempDir dir;
  ForceDirectories(dir / "dest");
  WriteZipFixture(dir / "evil.zip", {Entry("../x", "up"), Entry("a/../../y", "up2"), Entry("/etc/z", "rooted"),
                                     Entry("ok/./f.txt", "fine"), Entry("C:\\w\\..\\v.txt", "drive")});
  TZipRead zip(dir / "evil.zip", "", 0, 0);
  zip.ReadDirectory();
  ASSERT_EQ(zip.Count(), 5);
  std::vector<std::string> written;
  int refused = 0;
  for (int i = 0; i < zip.Count(); ++i) {
    std::string sys;
    // The third argument of ZipErrorOf receives the system text of the error.
    uint32_t code = ZipErrorOf([&] { written.push_back(zip.ExtractToDirectory(i, dir / "dest", false)); }, nullptr, &sys);
    if (code) {
      ++refused;
      EXPECT_EQ(code, 0x4121u) << zip.Filename(i);
      EXPECT_NE(sys.find("outside the destination"), std::string::npos) << sys;
      // Even a caller that passes a name of its own cannot write such an entry.
      EXPECT_EQ(ZipErrorOf([&] { zip.ExtractToFile(i, dir / "dest/plain", false); }), 0x4121u);
    }
  }
  EXPECT_EQ(refused, 2);
  EXPECT_EQ(ReadFileBytes(dir / "dest/etc/z"), "rooted");
  EXPECT_EQ(ReadFileBytes(dir / "dest/ok/f.txt"), "fine");
  // The drive is dropped and "w\\..\\" collapses, which leaves v.txt at the top.
  EXPECT_EQ(ReadFileBytes(dir / "dest/v.txt"), "drive");
  EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{"dest", "evil.zip"}));
  // Nothing was written outside dest, and nothing for the refused entries.
  EXPECT_EQ(Listing(dir / "dest"), (std::vector<std::string>{"etc", "ok", "v.txt"}));
}

TEST(ZipExtract, DataSpanningSegmentsAreCollected) {
  ScopedTempDir dir;
  // Small data collect in memory; data above 50 MiB through a private file.
  TZipFixtureEntry small = Entry("small", NoiseBytes(10000, 3), 0);
  // 60 MiB is above the 50 MiB limit, so this entry goes through a file in the temp directory; the
  // one 'q' makes a misplaced block detectable.
  TZipFixtureEntry big = Entry("big", std::string(60 * 1024 * 1024, 'z'));
  big.Data[12345] = 'q';
  TZipFixtureOptions o;
  o.SegmentSize = 8192;
  WriteZipFixture(dir / "s.zip", {small, big}, o);
  TZipRead zip(dir / "s.zip", "", 0, 0);
  // The missing temp directory shows that the small entry never needs it.
  zip.SetTempDir(dir / "tmp-absent");
  zip.ReadDirectory();
  zip.ExtractToFile(0, dir / "small", false);
  EXPECT_EQ(ReadFileBytes(dir / "small"), small.Data);
  ForceDirectories(dir / "tmp");
  zip.SetTempDir(dir / "tmp");
  zip.ExtractToFile(1, dir / "big", false);
  // EXPECT_TRUE keeps a failure from printing two 60 MiB strings.
  EXPECT_TRUE(ReadFileBytes(dir / "big") == big.Data);
  zip.CompareToFile(1, dir / "big");
  // The private file is removed after use.
  EXPECT_TRUE(Listing(dir / "tmp").empty());
}

TEST(ZipExtract, CompareToFile) {
  ScopedTempDir dir;
  const std::string data = NoiseBytes(3000);
  WriteZipFixture(dir / "c.zip", {Entry("f", data)});
  TZipRead zip(dir / "c.zip", "", 0, 0);
  zip.ReadDirectory();
  WriteFileBytes(dir / "same", data);
  zip.CompareToFile(0, dir / "same");
  std::string lastByte = data;
  lastByte.back() ^= 1;
  WriteFileBytes(dir / "last", lastByte);
  std::string msg;
  // The message names the compared file by its base name only.
  EXPECT_EQ(ZipErrorOf([&] { zip.CompareToFile(0, dir / "last"); }, &msg), 0x411Eu);
  EXPECT_EQ(msg, "Error comparing file from \"" + (dir / "c.zip") + "\" to \"last\"");
  WriteFileBytes(dir / "short", data.substr(1));
  // Content mismatch, a shorter file and a missing file each give a code of their own.
  EXPECT_EQ(ZipErrorOf([&] { zip.CompareToFile(0, dir / "short"); }), 0x4115u);
  EXPECT_EQ(ZipErrorOf([&] { zip.CompareToFile(0, dir / "missing"); }), 0x410Eu);
  zip.CompareToFile(7, dir / "same");  // out of range: nothing
}

TEST(ZipExtract, ExtractToStream) {
  ScopedTempDir dir;
  WriteZipFixture(dir / "s.zip", {Entry("Dir/Name.txt", "streamed")});
  TZipRead zip(dir / "s.zip", "", 0, 0);
  zip.ReadDirectory();
  TMemoryStream out;
  EXPECT_FALSE(zip.ExtractToStream("other", out));
  EXPECT_TRUE(zip.ExtractToStream("dir/name.TXT", out));
  // The stream is rewound to 0 after being filled.
  EXPECT_EQ(out.Position(), 0);
  EXPECT_EQ(out.Bytes(), "streamed");
}

TEST(ZipExtract, CancelKeepsTheExistingFile) {
  ScopedTempDir dir;
  // A small entry is extracted on this thread with its progress delivered
  // as it comes, so the cancel lands between two blocks.
  WriteZipFixture(dir / "c.zip", {Entry("big", NoiseBytes(512 * 1024), 0)});
  WriteFileBytes(dir / "big", "old");
  TZipRead zip(dir / "c.zip", "", 0, 64 * 1024);
  zip.ReadDirectory();
  int progress = 0;
  // Cancels on the second call that reports a positive count, so part of the 512 KiB has already
  // been written.
  zip.SetOnProgress([&](TFileAction, int64_t count, bool) {
    if (count > 0 && ++progress == 2) zip.Cancel();
  });
  EXPECT_EQ(ZipErrorOf([&] { zip.ExtractToFile(0, dir / "big", false); }), 0x4180u);
  EXPECT_EQ(ReadFileBytes(dir / "big"), "old");
  // The cancelled write leaves neither a partial file nor any change to the old one.
  EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{"big", "c.zip"}));
}
