/*
 * Tests the header of encrypted containers and DecryptEncFile, which reads that header, picks the
 * cipher mode and writes the plain bytes to a destination stream. TEncFileHeader::Read parses the
 * "VXE" magic and a flag byte, plus a time and attributes when the header is extended; Write
 * produces the same bytes. The DecryptEncFile cases build containers with the fixture's
 * EncFileBytes or WriteEncFile. They check which mode wins, which header fields come back, and the
 * result codes for short or truncated input.
 */
#include "common/crypto/EncFileHeader.h"
#include "common/fs/ExtFileStream.h"
#include "support/EncFixture.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

// The fixture options are given with designated initializers.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {
// Builds bytes from integers, so flag values above 0x7F need no escapes.
std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}
}  // namespace

TEST(TEncFileHeader, ReadsFlagsTimeAndAttributes) {
  struct Case { std::string bytes; bool ok; int size, mode; uint32_t time; uint16_t attr; };
  // An extended header is 10 bytes, with the time and attributes little-endian: 78 56 34 12 reads
  // as 0x12345678 and 21 00 as 0x21. Bytes that are not a header still succeed, with size 0 and
  // attributes 0xFFFF. Only an extended header cut short returns false.
  const Case cases[] = {
      {"VXE" + B({0x5B, 0x78, 0x56, 0x34, 0x12, 0x21, 0x00}), true, 10, 3, 0x12345678, 0x21},
      {"VXE" + B({0x42}) + "data", true, 4, 0, 0, 0xFFFF},
      {"VXE" + B({0x52}), true, 4, 2, 0, 0xFFFF},
      {"VXE" + B({0x4B, 0, 0, 0, 0, 0xFF, 0xFF}), true, 10, 1, 0, 0xFFFF},
      {"VXE" + B({0x43, 1, 0, 0, 0}), false, 0, 0, 0, 0},  // extended but cut short
      // Not a header: other magic, other fixed flag bits, too short.
      {"VXF" + B({0x42}), true, 0, 0, 0, 0xFFFF},
      {"VXE" + B({0x40}), true, 0, 0, 0, 0xFFFF},
      {"VXE" + B({0xC2}), true, 0, 0, 0, 0xFFFF},
      {"VXE" + B({0x62}), true, 0, 0, 0, 0xFFFF},
      {"VX", true, 0, 0, 0, 0xFFFF},
      {"", true, 0, 0, 0, 0xFFFF},
  };
  for (const auto& c : cases) {
    TMemoryStream s(c.bytes.data(), c.bytes.size());
    // Starting at position 1 shows that Read begins at the stream's start. Afterwards the position
    // is just past the header, or 0 when there is no header.
    s.SetPosition(1);
    TEncFileHeader h;
    ASSERT_EQ(h.Read(s), c.ok) << c.bytes;
    if (!c.ok) continue;
    EXPECT_EQ(h.HeaderSize, c.size) << c.bytes;
    EXPECT_EQ(s.Position(), c.size) << c.bytes;
    EXPECT_EQ(h.Mode, c.mode) << c.bytes;
    EXPECT_EQ(h.Time, c.time) << c.bytes;
    EXPECT_EQ(h.Attr, c.attr) << c.bytes;
  }
}

TEST(TEncFileHeader, WriteReadRoundTrip) {
  for (int mode = 0; mode <= 3; ++mode) {
    for (bool ext : {false, true}) {
      TMemoryStream s;
      // A short header is only the magic and the flag byte. Its time reads back as 0 and its
      // attributes as 0xFFFF, the same value a 10-byte header gives for FF FF.
      TEncFileHeader::Write(s, mode, ext, 1700000000u, 0x0120);
      ASSERT_EQ(s.Size(), ext ? 10 : 4);
      EXPECT_EQ(s.Bytes().substr(0, 3), "VXE");
      TEncFileHeader h;
      ASSERT_TRUE(h.Read(s));
      EXPECT_EQ(h.Mode, mode);
      EXPECT_EQ(h.HeaderSize, ext ? 10 : 4);
      EXPECT_EQ(h.Time, ext ? 1700000000u : 0u);
      EXPECT_EQ(h.Attr, ext ? 0x0120 : 0xFFFF);
    }
  }
  TMemoryStream s;
  // Modes run from 0 to 3, and asking for mode 4 throws instead of writing.
  EXPECT_THROW(TEncFileHeader::Write(s, 4, false), EStreamError);
}

TEST(DecryptEncFile, ModeFromHeaderOrCaller) {
  const std::string plain = "the file contents\n";
  struct Case { TEncFileOptions opt; int callerMode; TOpResult result; int headerSize; };
  // A mode in the header overrides the caller's, so a wrong caller mode still decrypts. With no
  // mode in the header, or no header at all, the caller's mode must be right, or the result is
  // orError.
  const Case cases[] = {
      {{.Mode = 1}, 3, orOk, 4},
      {{.Mode = 2}, 1, orOk, 4},
      {{.Mode = 3, .Extended = true, .Time = 1600000000u, .Attr = 0x20}, 1, orOk, 10},
      {{.Mode = 2, .HeaderMode = 0}, 2, orOk, 4},     // header names no mode
      {{.Mode = 2, .HeaderMode = 0}, 3, orError, 4},  // ... and the caller's is wrong
      {{.Mode = 3, .Header = false}, 3, orOk, 0},
      {{.Mode = 1, .Header = false}, 3, orError, 0},
  };
  for (const auto& c : cases) {
    const std::string file = EncFileBytes("secret", plain, c.opt);
    TEncryption crypt("secret", c.callerMode, 4096);
    TMemoryStream source(file.data(), file.size());
    TMemoryStream dest;
    TEncFileHeader h;
    EXPECT_EQ(DecryptEncFile(crypt, source, &dest, h, false), c.result) << c.opt.Mode;
    EXPECT_EQ(h.HeaderSize, c.headerSize);
    if (c.result == orOk) {
      EXPECT_EQ(dest.Bytes(), plain);
      EXPECT_EQ(h.Time, c.opt.Time);
      EXPECT_EQ(h.Attr, c.opt.Attr);
    }
  }
}

TEST(DecryptEncFile, FixtureFileOnDisk) {
  ScopedTempDir dir;
  const std::string path = dir / "report.txt.enc";
  const std::string plain(100000, 'q');
  WriteEncFile(path, std::string(50, 'k'), plain, {.Mode = 3, .HeaderMode = 0});
  const std::string file = ReadFileBytes(path);
  // Mode 0 in the header: the object keeps the mode it was made with, here
  // chosen from the 50-byte password.
  TEncryption crypt(std::string(50, 'k'), 0, 512 * 1024);
  TMemoryStream source(file.data(), file.size());
  TMemoryStream dest;
  TEncFileHeader h;
  ASSERT_EQ(DecryptEncFile(crypt, source, &dest, h, false), orOk);
  EXPECT_EQ(dest.Bytes(), plain);
  // A declared stream shorter than header plus trailer.
  const std::string tiny = "VXE" + B({0x5A}) + "short";
  TMemoryStream small(tiny.data(), tiny.size());
  // A stream too short for header plus trailer is orError. The truncated file in the next test is
  // long enough and ends in orDamaged instead.
  EXPECT_EQ(DecryptEncFile(crypt, small, &dest, h, false), orError);
}

TEST(EncFileHeader, DecryptsFromAFileStream) {
  // The container read through the file layer, as the restore does it.
  ScopedTempDir dir;
  const std::string plain(300000, 'x');
  TEncFileOptions opt;
  opt.Mode = 3;
  opt.Extended = true;
  opt.Time = 1700000000;
  WriteEncFile(dir / "a.enc", "secret", plain, opt);
  TExtFileStream src(dir / "a.enc", fmOpenRead | fmShareDenyNone);
  {
    TExtFileStream dst(dir / "a", fmCreate);
    // The caller asks for mode 1, but the mode 3 in the header is used, as in the cases above.
    TEncryption crypt("secret", 1, 65536);
    TEncFileHeader header;
    EXPECT_EQ(DecryptEncFile(crypt, src, &dst, header, false), orOk);
    EXPECT_EQ(header.Time, 1700000000u);
  }
  // dst went out of scope with its block before the file is read back here.
  EXPECT_EQ(ReadFileBytes(dir / "a"), plain);
  // A source cut short ends in an error, not a hang.
  WriteFileBytes(dir / "cut.enc", ReadFileBytes(dir / "a.enc").substr(0, 1000));
  // Only the first 1000 of roughly 300000 container bytes are kept.
  TExtFileStream cut(dir / "cut.enc", fmOpenRead);
  TEncryption crypt("secret", 3, 4096);
  TEncFileHeader header;
  TMemoryStream sink;
  // The declared length is the file's, so the stream authenticates badly.
  EXPECT_EQ(DecryptEncFile(crypt, cut, &sink, header, false), orDamaged);
}
