// Reading archive directories: end records, zip64, names, encrypted names,
// segments and the failures of each.
#include "restore/ZipTestUtil.h"

#include "common/fs/FileTimes.h"
#include "restore/zip/ZipProbes.h"

TEST(ZipDirectory, ListsEntriesWithTheirFields) {
  ScopedTempDir dir;
  TZipFixtureEntry a = Entry("C:/data/a.txt", "hello"), b = Entry("sub\\b.bin", std::string(1000, 'x'), 0);
  TZipFixtureEntry d = Entry("data/empty/", "", 0);
  d.ExtAttr = 0x10;
  TZipFixtureEntry e = Entry("empty.txt", "", 0);
  TZipFixtureEntry u = Entry("\x81" "ber.txt", "u");  // OEM, no UTF-8 flag
  WriteZipFixture(dir / "t.zip", {a, b, d, e, u});
  TZipRead zip(dir / "t.zip", "", 0, 0);
  std::vector<std::string> seen;
  zip.ReadDirectory([&](int n, const std::string& s) { seen.push_back(std::to_string(n) + ":" + s); });
  ASSERT_EQ(zip.Count(), 5);
  EXPECT_EQ(zip.Filename(0), "data/a.txt");
  EXPECT_EQ(zip.Filename(1), "sub/b.bin");
  EXPECT_EQ(zip.Filename(2), "data/empty/");
  EXPECT_EQ(zip.Filename(4), "\xC3\xBC" "ber.txt");
  EXPECT_EQ(zip.Filename(5), "");
  EXPECT_EQ(seen.front(), "0:data/a.txt");
  EXPECT_EQ(seen.size(), 5u);
  const TPkHeader* h = zip.Header(1);
  EXPECT_EQ(zip.RawName(1), "sub\\b.bin");
  EXPECT_EQ(h->CompMethod, 0);
  EXPECT_EQ(h->CSize, 1000);
  EXPECT_EQ(h->USize, 1000);
  EXPECT_EQ(h->TimeStamp, 0x5A6B7C3Du);
  EXPECT_EQ(h->Attr, 0x20);
  EXPECT_TRUE(zip.Header(2)->IsDir);
  // An empty file is no directory.
  EXPECT_FALSE(zip.Header(3)->IsDir);
  EXPECT_FALSE(zip.IsEncrypted(0));
  EXPECT_EQ(zip.IndexOf("SUB/B.BIN"), 1);
}

TEST(ZipDirectory, DamagedDirectoriesGiveTheirCodes) {
  ScopedTempDir dir;
  std::vector<TZipFixtureEntry> one = {Entry("a.txt", "abc")};
  TZipFixtureEntry bz = Entry("b.bz2", "x", 0);
  bz.StoredMethod = 12;
  std::string good = ZipFixtureBytes(one);
  std::string badCentral = good;
  badCentral[good.find("PK\x01\x02")] = 'X';
  std::string z64 = ZipFixtureBytes(one, [] { TZipFixtureOptions o; o.Zip64 = true; return o; }());
  std::string noLocator = z64;
  noLocator[z64.size() - 22 - 20] = 'X';
  std::string truncated = good.substr(0, good.find("PK\x01\x02") + 20) + good.substr(good.size() - 22);

  struct {
    const char* what;
    std::string bytes;
    uint32_t code;
  } cases[] = {
      {"bzip2", ZipFixtureBytes({Entry("a", "a"), bz}), 0x4122},
      {"central signature", badCentral, 0x4120},
      {"zip64 locator missing", noLocator, 0x4120},
      {"truncated directory", truncated, 0x4104},
      {"empty file", "", 0x4120},
      {"only an end record", good.substr(good.size() - 22), 0x4104},
  };
  for (const auto& c : cases) {
    WriteFileBytes(dir / "bad.zip", c.bytes);
    TZipRead zip(dir / "bad.zip", "", 0, 0);
    std::string msg;
    EXPECT_EQ(ZipErrorOf([&] { zip.ReadDirectory(); }, &msg), c.code) << c.what;
    EXPECT_EQ(msg, "Error reading from \"" + (dir / "bad.zip") + "\"") << c.what;
  }
}

// The end record is found behind a comment (even one holding its signature)
// or followed by padding, and offsets that leave out a program put in front
// of the archive are corrected.
TEST(ZipDirectory, EndRecordFoundBackwards) {
  ScopedTempDir dir;
  const std::vector<TZipFixtureEntry> two = {Entry("a.txt", "alpha"), Entry("b.txt", "beta")};
  TZipFixtureOptions comment;
  comment.Comment = std::string("made by PK\x05\x06 elsewhere, with more words after it");
  const std::string plain = ZipFixtureBytes(two);
  const std::string cases[] = {ZipFixtureBytes(two, comment), plain + std::string(5000, '\0'),
                               "#!/bin/sh\nexit 0\n" + plain};
  for (const std::string& bytes : cases) {
    WriteFileBytes(dir / "x.zip", bytes);
    TZipRead zip(dir / "x.zip", "", 0, 0);
    zip.ReadDirectory();
    ASSERT_EQ(zip.Count(), 2);
    zip.ExtractToFile(1, dir / "b.txt", false);
    EXPECT_EQ(ReadFileBytes(dir / "b.txt"), "beta");
  }
}

TEST(ZipDirectory, MissingArchiveCannotBeOpened) {
  ScopedTempDir dir;
  std::string msg;
  EXPECT_EQ(ZipErrorOf([&] { TZipRead zip(dir / "none.zip", "", 0, 0); }, &msg), 0x4102u);
  EXPECT_EQ(msg, "Error opening \"" + (dir / "none.zip") + "\"");
}

TEST(ZipDirectory, Zip64RecordsGiveSizesAndOffsets) {
  ScopedTempDir dir;
  TZipFixtureOptions o;
  o.Zip64 = true;
  WriteZipFixture(dir / "z.zip", {Entry("a.txt", "first"), Entry("b.txt", std::string(5000, 'b'))}, o);
  TZipRead zip(dir / "z.zip", "", 0, 0);
  zip.ReadDirectory();
  ASSERT_EQ(zip.Count(), 2);
  EXPECT_EQ(zip.Header(1)->USize, 5000);
  EXPECT_GT(zip.Header(1)->Offset, 0);
  zip.ExtractToFile(1, dir / "b.txt", false);
  EXPECT_EQ(ReadFileBytes(dir / "b.txt"), std::string(5000, 'b'));
}

// Every entry's names live in one buffer that grows while the directory
// is read: names of every length (counts of one, two and three bytes),
// names stored otherwise than they read, in plain and zip64 archives,
// stay each with its entry, and the local header still matches them.
TEST(ZipDirectory, NamesOfEveryLengthStayWithTheirEntries) {
  ScopedTempDir dir;
  struct Named {
    std::string stored, native;
  };
  std::vector<Named> names;
  for (int i = 0; i < 3000; ++i) names.push_back({"d" + std::to_string(i % 7) + "/" + std::to_string(i), ""});
  for (size_t len : {127u, 128u, 300u, 16384u, 20000u}) names.push_back({"n/" + std::string(len - 2, 'L'), ""});
  names.push_back({"sub\\b.bin", "sub/b.bin"});               // stored with the Windows delimiter
  names.push_back({"\x81" "ber.txt", "\xC3\xBC" "ber.txt"});    // OEM code page
  names.push_back({"a/../../evil.txt", "../evil.txt"});        // kept for display, unsafe
  for (const bool zip64 : {false, true}) {
    SCOPED_TRACE(zip64 ? "zip64" : "plain");
    std::vector<TZipFixtureEntry> entries;
    for (size_t i = 0; i < names.size(); ++i) entries.push_back(Entry(names[i].stored, std::to_string(i), 0));
    TZipFixtureOptions o;
    o.Zip64 = zip64;
    WriteZipFixture(dir / "many.zip", entries, o);
    TZipRead zip(dir / "many.zip", "", 0, 0);
    zip.ReadDirectory();
    ASSERT_EQ(zip.Count(), static_cast<int>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) {
      const int n = static_cast<int>(i);
      const std::string native = names[i].native.empty() ? names[i].stored : names[i].native;
      ASSERT_EQ(zip.Filename(n), native) << i;
      ASSERT_EQ(zip.RawName(n), names[i].stored) << i;
      ASSERT_EQ(zip.Header(n)->USize, static_cast<int64_t>(std::to_string(i).size())) << i;
    }
    EXPECT_TRUE(zip.Header(zip.Count() - 1)->UnsafeName);
    EXPECT_EQ(zip.IndexOf("SUB/B.BIN"), zip.Count() - 3);
    // The longest name and one stored otherwise pass the local header's check.
    for (const int i : {3004, zip.Count() - 3, zip.Count() - 2}) {
      zip.ExtractToFile(i, dir / "out.bin", false);
      EXPECT_EQ(ReadFileBytes(dir / "out.bin"), std::to_string(i));
    }
  }
}

TEST(ZipDirectory, EncryptedNames) {
  ScopedTempDir dir;
  TZipFixtureEntry e = Entry("0001", "secret data");
  e.Password = "right password";
  e.KeyMode = 2;
  e.EncryptedName = "private/plan.txt";
  TZipFixtureEntry f = Entry("0002", "more");
  f.Password = "right password";
  f.KeyMode = 2;
  f.EncryptedName = "private/list.txt";
  WriteZipFixture(dir / "n.zip", {e, f});

  TZipRead right(dir / "n.zip", "right password", 2, 0);
  right.ReadDirectory();
  EXPECT_EQ(right.Filename(0), "private/plan.txt");
  EXPECT_EQ(right.Filename(1), "private/list.txt");
  right.ExtractToFile(0, dir / "plan.txt", false);
  EXPECT_EQ(ReadFileBytes(dir / "plan.txt"), "secret data");

  // A wrong password lists the stored names, and says so after the whole
  // directory has been read.
  TZipRead wrong(dir / "n.zip", "wrong", 2, 0);
  int listed = 0;
  EXPECT_EQ(ZipErrorOf([&] { wrong.ReadDirectory([&](int, const std::string&) { ++listed; }); }), 0x410Bu);
  EXPECT_EQ(listed, 2);
  EXPECT_EQ(wrong.Filename(1), "0002");

  // Without a password the stored names are all there is.
  TZipRead none(dir / "n.zip", "", 0, 0);
  none.ReadDirectory();
  EXPECT_EQ(none.Filename(0), "0001");
}

TEST(ZipDirectory, SplitArchivesWithTheDirectoryInAnySegment) {
  // Entries of 3000 noise bytes (stored) over segments of 4096 bytes: the
  // data of the second entry cross a segment end, and the directory starts
  // in a different segment depending on the entry count.
  for (int count : {1, 2, 3, 4}) {
    ScopedTempDir dir;
    std::vector<TZipFixtureEntry> entries;
    for (int i = 0; i < count; ++i) entries.push_back(Entry("f" + std::to_string(i), NoiseBytes(3000, i + 1), 0));
    TZipFixtureOptions o;
    o.SegmentSize = 4096;
    int segments = WriteZipFixture(dir / "s.zip", entries, o);
    TZipRead zip(dir / "s.zip", "", 0, 0);
    zip.ReadDirectory();
    ASSERT_EQ(zip.Count(), count) << count;
    EXPECT_EQ(zip.NumSeg(), segments - 1);
    for (int i = 0; i < count; ++i) {
      zip.ExtractToFile(i, dir / ("out" + std::to_string(i)), false);
      EXPECT_EQ(ReadFileBytes(dir / ("out" + std::to_string(i))), entries[i].Data) << count << " " << i;
    }
  }
}

TEST(ZipDirectory, MissingSegment) {
  ScopedTempDir dir;
  TZipFixtureOptions o;
  o.SegmentSize = 2048;
  std::vector<TZipFixtureEntry> entries;
  // The directory starts 45 bytes before the end of the third segment.
  for (int i = 0; i < 5; ++i) entries.push_back(Entry("f" + std::to_string(i), NoiseBytes(1187, i), 0));
  int segments = WriteZipFixture(dir / "s.zip", entries, o);
  TZipEndInfo end;
  {
    TExtFileStream s(dir / "s.zip", fmOpenRead);
    ASSERT_EQ(ReadZipEnd(s, end), 0u);
  }
  ASSERT_LT(static_cast<int>(end.DirDisk), segments - 1) << "the directory should start before the last segment";
  // A missing segment of the directory fails the directory; a missing
  // segment of data fails only the entries stored there.
  std::string dataSegment = SegmentFileName(dir / "s.zip", 0);
  std::string saved = ReadFileBytes(dataSegment);
  ASSERT_EQ(unlink(dataSegment.c_str()), 0);
  TZipRead zip(dir / "s.zip", "", 0, 0);
  if (end.DirDisk != 0) {
    zip.ReadDirectory();
    EXPECT_EQ(ZipErrorOf([&] { zip.ExtractToFile(0, dir / "f0", false); }), 0x4124u);
    EXPECT_FALSE(Exists(dir / "f0"));
    zip.ExtractToFile(4, dir / "f4", false);
    EXPECT_EQ(ReadFileBytes(dir / "f4"), entries[4].Data);
  }
  WriteFileBytes(dataSegment, saved);
  std::string dirSegment = SegmentFileName(dir / "s.zip", static_cast<int>(end.DirDisk));
  ASSERT_EQ(unlink(dirSegment.c_str()), 0);
  EXPECT_EQ(ZipErrorOf([&] { zip.ReadDirectory(); }), 0x4124u);
}
