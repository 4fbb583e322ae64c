// Interoperability with 7-Zip: AES entries of zip archives carry the same
// encrypted stream. Only enough of the zip format is handled here to reach
// one entry's data.
#include "common/crypto/AesLib.h"
#include "support/LittleEndian.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <random>
#include <unistd.h>

namespace {

// Looks for an executable 7z in each PATH directory. Empty elements are skipped rather than read
// as the current directory.
bool HaveSevenZip() {
  const char* path = std::getenv("PATH");
  for (const std::string& dir : [&] {
         std::vector<std::string> dirs;
         std::string p = path ? path : "";
         // start may reach p.size(), so "a:b:" yields "a", "b" and an empty last element. Once
         // start passes the end, the loop stops.
         for (size_t start = 0, end; start <= p.size(); start = end + 1) {
           end = p.find(':', start);
           if (end == std::string::npos) end = p.size();
           dirs.push_back(p.substr(start, end - start));
         }
         return dirs;
       }())
    if (!dir.empty() && access((dir + "/7z").c_str(), X_OK) == 0) return true;
  return false;
}

// When the tool is not installed, the test is skipped instead of failed.
#define REQUIRE_7Z() \
  if (!HaveSevenZip()) GTEST_SKIP() << "7z (p7zip-full) is not installed: zip AES interop not checked"

// Runs the command in the test directory and sends all output to 7z.log for failure messages. It
// returns the exit status, or -1 when the shell did not exit normally.
int SevenZip(const ScopedTempDir& dir, const std::string& args) {
  std::string cmd = "cd '" + dir.Path() + "' && 7z " + args + " >7z.log 2>&1";
  int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// Little-endian values are assembled byte by byte, so host byte order does not matter. The caller
// must keep the bytes read inside s.
uint32_t LE16(const std::string& s, size_t at) {
  return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8;
}
uint32_t LE32(const std::string& s, size_t at) { return LE16(s, at) | LE16(s, at + 2) << 16; }

// Values taken from the AES extra field: vendor version (1 or 2), key strength (1 to 3), and the
// compression method under the encryption.
struct TAesEntry {
  int vendorVersion = 0, strength = 0, method = 0;
  std::string data;  // the encrypted stream
};

// First local header of a zip archive, with its AES extra field 0x9901.
::testing::AssertionResult FirstAesEntry(const std::string& zip, TAesEntry& e) {
  // The local header has fixed offsets: flags at 6, method at 8 (99 for AES), compressed size at
  // 18, and name and extra lengths at 26 and 28. Flag bit 3 moves the sizes after the data, where
  // this reader does not look.
  if (zip.size() < 30 || LE32(zip, 0) != 0x04034b50) return ::testing::AssertionFailure() << "no local header";
  if (LE16(zip, 8) != 99) return ::testing::AssertionFailure() << "method " << LE16(zip, 8);
  if (LE16(zip, 6) & 8) return ::testing::AssertionFailure() << "sizes in a data descriptor";
  size_t csize = LE32(zip, 18), nameLen = LE16(zip, 26), extraLen = LE16(zip, 28);
  size_t extra = 30 + nameLen, data = extra + extraLen;
  if (data + csize > zip.size()) return ::testing::AssertionFailure() << "entry past the end";
  // Each extra record is a 2-byte id, a 2-byte length, then data. The AES record holds the vendor
  // version at +4, "AE" at +6, the strength at +8 and the method at +9.
  for (size_t at = extra; at + 4 <= data;) {
    size_t id = LE16(zip, at), len = LE16(zip, at + 2);
    if (id == 0x9901 && len >= 7 && at + 4 + len <= data) {
      e.vendorVersion = static_cast<int>(LE16(zip, at + 4));
      e.strength = static_cast<uint8_t>(zip[at + 8]);
      e.method = static_cast<int>(LE16(zip, at + 9));
      e.data = zip.substr(data, csize);
      return ::testing::AssertionSuccess();
    }
    at += 4 + len;
  }
  return ::testing::AssertionFailure() << "no AES extra field";
}

// A one-entry archive holding an AES stream (stored data, method 99).
std::string StoredAesZip(const std::string& name, const std::string& stream, int strength,
                         uint32_t usize, int vendorVersion, uint32_t crc) {
  // Local and central headers share this layout. The central one adds the creator version after
  // the signature and adds its trailing fields before the name. The extra length 11 is the 4-byte
  // record header plus 7 bytes of AES data.
  auto header = [&](bool central) {
    std::string h;
    Put32(h, central ? 0x02014b50 : 0x04034b50);
    if (central) Put16(h, 0x033F);  // made by: Unix, 6.3
    Put16(h, 51);                   // needed: AES
    Put16(h, 1);                    // encrypted
    Put16(h, 99);
    Put16(h, 0);                    // time
    Put16(h, 0x21);                 // date 1980-01-01
    Put32(h, crc);
    Put32(h, static_cast<uint32_t>(stream.size()));
    Put32(h, usize);
    Put16(h, static_cast<uint32_t>(name.size()));
    Put16(h, 11);
    if (central) {
      Put16(h, 0); Put16(h, 0); Put16(h, 0);  // comment, disk, internal attributes
      Put32(h, 0100644u << 16);               // external attributes
      Put32(h, 0);                            // local header offset
    }
    h += name;
    Put16(h, 0x9901);
    Put16(h, 7);
    Put16(h, static_cast<uint32_t>(vendorVersion));
    h += "AE";
    h += static_cast<char>(strength);
    Put16(h, 0);  // stored
    return h;
  };
  // The archive is laid out as local header, stream, central directory, end record, so the
  // directory starts right after the stream.
  std::string zip = header(false) + stream;
  const uint32_t cdOffset = static_cast<uint32_t>(zip.size());
  const std::string cd = header(true);
  zip += cd;
  Put32(zip, 0x06054b50);
  // Disk numbers 0, one entry on this disk and one in all, then the directory size and offset, and
  // an empty comment.
  Put16(zip, 0); Put16(zip, 0); Put16(zip, 1); Put16(zip, 1);
  Put32(zip, static_cast<uint32_t>(cd.size()));
  Put32(zip, cdOffset);
  Put16(zip, 0);
  return zip;
}

std::string Inflate(const std::string& raw, size_t size) {
  std::string out(size, '\0');
  z_stream z{};
  // Negative window bits read raw deflate data with no zlib header, which is how zip entries store
  // it.
  inflateInit2(&z, -15);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
  z.avail_in = static_cast<uInt>(raw.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int rc = inflate(&z, Z_FINISH);
  inflateEnd(&z);
  // Any outcome other than a complete stream yields a short text that cannot equal the expected
  // bytes.
  return rc == Z_STREAM_END ? out : "inflate failed";
}

// The generator is seeded, so every run builds the same bytes.
std::string RandomText(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

}  // namespace

TEST(ZipAesInterop, SevenZipEntriesDecrypt) {
  REQUIRE_7Z();
  struct Case { int mode; size_t size; bool deflate; };
  // The cases cover each key strength, an empty entry, a one-byte entry and two compressed
  // entries.
  const Case cases[] = {
      {1, 0, false}, {1, 1, false}, {2, 100000, false}, {3, 33, false}, {3, 300000, true},
      {1, 70000, true},
  };
  for (const auto& c : cases) {
    ScopedTempDir dir;
    // A long run of 'a' lets level 5 compress the data, and random bytes follow it.
    std::string plain = c.deflate ? std::string(c.size, 'a') + RandomText(1000, 1)
                                  : RandomText(c.size, static_cast<unsigned>(c.size));
    WriteFileBytes(dir / "file.bin", plain);
    // Key bits are 64 + 64 × mode: mode 1 gives AES128, 2 gives AES192 and 3 gives AES256.
    ASSERT_EQ(SevenZip(dir, "a -tzip -mem=AES" + std::to_string(64 + 64 * c.mode) + " -mx" +
                           (c.deflate ? "5" : "0") + " -pSECRET out.zip file.bin"),
              0) << ReadFileBytes(dir / "7z.log");
    TAesEntry e;
    ASSERT_TRUE(FirstAesEntry(ReadFileBytes(dir / "out.zip"), e));
    EXPECT_EQ(e.strength, c.mode);
    // Method 8 is deflate and 0 is stored.
    EXPECT_EQ(e.method, c.deflate ? 8 : 0);

    TEncryption crypt("SECRET", e.strength, 64 * 1024);
    TMemoryStream source(e.data.data(), e.data.size());
    TMemoryStream dest;
    // The right password must give orOk. The wrong one below must give orError even with no
    // destination.
    ASSERT_EQ(crypt.DecryptStreamEx(source, &dest, static_cast<int64_t>(e.data.size()), false), orOk)
        << "mode " << c.mode << " size " << c.size;
    EXPECT_TRUE((c.deflate ? Inflate(dest.Bytes(), plain.size()) : dest.Bytes()) == plain)
        << "mode " << c.mode << " size " << c.size;

    TEncryption wrong("SECRET!", e.strength, 64 * 1024);
    TMemoryStream again(e.data.data(), e.data.size());
    EXPECT_EQ(wrong.DecryptStreamEx(again, nullptr, static_cast<int64_t>(e.data.size()), false),
              orError);
  }
}

// Our streams, wrapped in a hand-made stored zip, must pass 7z's test and extraction for each
// strength and vendor version.
TEST(ZipAesInterop, SevenZipAcceptsOurStreams) {
  REQUIRE_7Z();
  for (int mode = 1; mode <= 3; ++mode) {
    for (int vendor : {1, 2}) {  // AE-1 carries the CRC, AE-2 leaves it 0
      ScopedTempDir dir;
      // Mode 2 uses an empty file, and the other modes use about fifty thousand random bytes.
      const std::string plain = RandomText(mode == 2 ? 0 : 50000 + mode, mode);
      TEncryption crypt("SECRET", mode, 4096);
      TMemoryStream source(plain.data(), plain.size());
      TMemoryStream dest;
      ASSERT_EQ(crypt.EncryptStreamEx(source, dest, false), orOk);
      const uint32_t crc = vendor == 1
          ? static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(plain.data()),
                                        static_cast<uInt>(plain.size())))
          : 0;
      const std::string stream = dest.Bytes();
      WriteFileBytes(dir / "ours.zip",
                     StoredAesZip("file.bin", stream, mode,
                                  static_cast<uint32_t>(plain.size()), vendor, crc));
      EXPECT_EQ(SevenZip(dir, "t -pSECRET ours.zip"), 0)
          << "mode " << mode << " AE-" << vendor << "\n" << ReadFileBytes(dir / "7z.log");
      ASSERT_EQ(SevenZip(dir, "x -y -pSECRET -oout ours.zip"), 0) << ReadFileBytes(dir / "7z.log");
      EXPECT_TRUE(ReadFileBytes(dir / "out/file.bin") == plain) << "mode " << mode;
      // Control: 7-Zip does check the code we wrote.
      if (!plain.empty()) {
        std::string damaged = stream;
        // One flipped bit in the last byte of the stream must make the test command fail.
        damaged[damaged.size() - 1] ^= 1;
        WriteFileBytes(dir / "bad.zip", StoredAesZip("file.bin", damaged, mode,
                                                     static_cast<uint32_t>(plain.size()), vendor, crc));
        EXPECT_NE(SevenZip(dir, "t -pSECRET bad.zip"), 0) << "mode " << mode;
      }
      // A wrong password must be refused as well.
      EXPECT_NE(SevenZip(dir, "t -pWRONG ours.zip"), 0) << "mode " << mode;
    }
  }
}
