/*
 * Checks how gzip headers are read, from memory and from files. Parse wraps the bytes in a
 * TMemoryStream, calls ReadGzHeader and records each value it returns, plus the stream position
 * where reading stopped. Sub builds one extra-field subfield: a two-byte id and a two-byte length,
 * both little-endian, followed by the data. The tests cover name decoding by OS byte, the size and
 * key-mode subfields, foreign signatures, truncated headers and headers whose lengths lie,
 * whole-file info with attributes, and the extension checks.
 */
#include "restore/copy/GzHeader.h"

#include "common/fs/ExtFileStream.h"
#include "common/fs/FileUtils.h"
#include "support/GzFixture.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

struct THeader {
  int rc = -1;
  std::string name;
  uint32_t time = 0;
  int64_t csize = 0, usize = 0;
  int32_t mode = 0;
  bool fromHeader = false;
  int64_t pos = 0;
};

THeader Parse(const std::string& bytes) {
  TMemoryStream s(bytes.data(), bytes.size());
  THeader h;
  h.rc = ReadGzHeader(s, h.name, h.time, h.csize, h.usize, h.mode, &h.fromHeader);
  // The position after the header is later checked to be the first byte of the deflate data.
  h.pos = s.Position();
  return h;
}

// Both fields are little-endian. For example, Sub(0x1234, "ab") yields 34 12 02 00 'a' 'b'. The
// length keeps only its low 16 bits.
std::string Sub(uint16_t id, const std::string& data) {
  std::string s;
  s += static_cast<char>(id & 0xFF);
  s += static_cast<char>(id >> 8);
  s += static_cast<char>(data.size() & 0xFF);
  s += static_cast<char>(data.size() >> 8);
  return s + data;
}

}  // namespace

TEST(ReadGzHeader, NameDecodedByOsByte) {
  const struct {
    uint8_t os;
    std::string raw, expected;
  } cases[] = {
      {0, "M\xFC" "ller.txt", "M\xC3\xBCller.txt"},  // FAT: ANSI (Windows-1252 bytes)
      {11, "M\xC3\xBCller.txt", "M\xC3\xBCller.txt"},  // NTFS: UTF-8
      {3, "a\xFF" "b", "a\xEF\xBF\xBD" "b"},  // invalid UTF-8 is replaced, not passed on
  };
  for (const auto& c : cases) {
    TGzFixtureOptions o;
    o.HasName = true;
    o.Name = c.raw;
    o.Os = c.os;
    o.MTime = 1700000000;
    o.Comment = "a comment";
    o.HeaderCrc = true;
    // The comment and the header CRC lie between the name and the data, so the reader must step
    // over both to reach the position checked below.
    const std::string gz = GzBytes("hello", o);
    const THeader h = Parse(gz);
    ASSERT_EQ(h.rc, 0);
    EXPECT_EQ(h.name, c.expected) << int(c.os);
    EXPECT_EQ(h.time, 1700000000u);
    // With no encryption the mode comes back as -1. There is no size subfield, so usize matches
    // the five bytes of "hello" but fromHeader stays false.
    EXPECT_EQ(h.mode, -1);
    EXPECT_EQ(h.usize, 5);
    EXPECT_FALSE(h.fromHeader);
    // Positioned at the deflate data, which run up to the 8-byte trailer.
    EXPECT_EQ(h.pos + h.csize + 8, static_cast<int64_t>(gz.size()));
  }
}

TEST(ReadGzHeader, SizeAndKeyModeSubfields) {
  TGzFixtureOptions o;
  o.SizeField = true;
  o.USizeOverride = 0x123456789LL;  // beyond 32 bits: only subfield 1 can carry it
  o.OtherSubfields = Sub(0x4150, "xyz");
  o.Encrypt = true;
  o.Password = "secret";
  o.EncMode = 2;
  // The override makes the reported size differ from the 1000 bytes actually packed, so only the
  // subfield can have supplied it.
  const THeader h = Parse(GzBytes(std::string(1000, 'a'), o));
  ASSERT_EQ(h.rc, 0);
  EXPECT_EQ(h.usize, 0x123456789LL);
  EXPECT_TRUE(h.fromHeader);
  EXPECT_EQ(h.mode, 2);

  // The "VX" subfield without FLG bit 5 does not make the data encrypted.
  std::string gz = GzBytes("x", o);
  // Byte 3 is the gzip FLG byte. Clearing 0x20 leaves the extra field, with its key-mode subfield,
  // in place.
  gz[3] = static_cast<char>(gz[3] & ~0x20);
  EXPECT_EQ(Parse(gz).mode, -1);
}

TEST(ReadGzHeader, SignatureAndBrokenHeaders) {
  // A zip signature gets its own code, 8, which is distinct from 4 for an unreadable header. Empty
  // input yields 4.
  EXPECT_EQ(Parse("PK\x03\x04 and more bytes than a header").rc, 8);
  EXPECT_EQ(Parse("").rc, 4);

  // Every truncation of a full header is unreadable, never a crash.
  TGzFixtureOptions o;
  o.HasName = true;
  o.Name = "name.txt";
  o.SizeField = true;
  o.Comment = "c";
  const std::string gz = GzBytes("", o);
  // headerLen is the file size minus the 8-byte trailer and the deflate bytes of empty input. The
  // loop cuts at every length up to headerLen + 7, so some cuts fall inside the data and the
  // trailer as well as the header.
  const size_t headerLen = gz.size() - 8 - RawDeflate("").size();
  for (size_t n = 0; n < headerLen + 8; ++n) EXPECT_EQ(Parse(gz.substr(0, n)).rc, 4) << n;

  // Extra fields whose lengths lie.
  const std::string base = std::string("\x1F\x8B\x08\x04", 4) + std::string(6, '\0');
  // Twenty trailing zero bytes make each file long enough that only the declared lengths are
  // wrong.
  const std::string tail = std::string(20, '\0');
  const std::string lies[] = {
      std::string("\x08\x00", 2) + Sub(1, std::string(16, 'a')),  // subfield 1 larger than XLEN
      std::string("\x05\x00", 2) + Sub(0x5856, "\x03"),            // VX cut short
      std::string("\x05\x00", 2) + Sub(0x1234, "abcdef"),         // subfield beyond XLEN
      std::string("\xFF\xFF", 2) + Sub(0x1234, "ab"),             // XLEN beyond the file
  };
  for (const std::string& x : lies) EXPECT_EQ(Parse(base + x + tail).rc, 4);

  // A name without terminator runs into the end of the file.
  std::string noTerm = std::string("\x1F\x8B\x08\x08", 4) + std::string(6, '\0') + std::string(100, 'n');
  EXPECT_EQ(Parse(noTerm).rc, 4);
}

TEST(GetGzFileInfo, ReadsFileAndAttributes) {
  ScopedTempDir dir;
  TGzFixtureOptions o;
  o.HasName = true;
  o.Name = "doc.txt";
  o.MTime = 1600000000;
  o.Encrypt = true;
  o.Password = "pw";
  o.EncMode = 1;
  WriteGzFile(dir / "doc.txt.gze", "content", o);
  // The attributes are set after the file is written, so the info must report what the file system
  // currently holds.
  ASSERT_EQ(FileSetAttr(dir / "doc.txt.gze", faReadOnly | faArchive), 0);
  TGzFileInfo info;
  ASSERT_TRUE(GetGzFileInfo(dir / "doc.txt.gze", info));
  EXPECT_EQ(info.Filename, "doc.txt");
  EXPECT_EQ(info.UnixTime, 1600000000u);
  EXPECT_EQ(info.Count, 1);
  EXPECT_TRUE(info.Encrypted);
  EXPECT_EQ(info.EncMode, 1);
  EXPECT_TRUE(info.Attr & faReadOnly);
  EXPECT_FALSE(GetGzFileInfo(dir / "missing.gz", info));
  WriteFileBytes(dir / "plain.gz", "not gzip at all, just text");
  EXPECT_FALSE(GetGzFileInfo(dir / "plain.gz", info));
}

// The extension is matched case-insensitively and only on the last path component, so ".enc" in a
// folder name does not count.
TEST(GzHeader, KindByExtension) {
  EXPECT_TRUE(IsGzFile("/a/b.GZ"));
  EXPECT_FALSE(IsGzFile("/a/b.gze"));
  EXPECT_TRUE(IsGzeFile("b.Gze"));
  EXPECT_TRUE(IsEncFile("/x.y/b.ENC"));
  EXPECT_FALSE(IsEncFile("/x.enc/b"));
  EXPECT_TRUE(IsZipFile("a.zip"));
}
