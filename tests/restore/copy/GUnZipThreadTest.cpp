#include "restore/copy/GUnZipThread.h"

#include "support/EncFixture.h"
#include "support/GzFixture.h"
#include "support/ScopedEnv.h"
#include "support/TestEnv.h"
#include "restore/WorkerTestUtil.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes that do not compress: a member larger than the inflate input buffer.
std::string Noise(size_t n) {
  std::string s(n, '\0');
  uint32_t x = 12345;
  for (char& c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

std::string Text(size_t n) {
  std::string s;
  while (s.size() < n) s += "line " + std::to_string(s.size() * 7 % 1000) + " of some restored text\n";
  s.resize(n);
  return s;
}

bool HaveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// zlib is the reference; ISA-L must give the same results and codes.
std::vector<TInflateEngine> Engines() {
  if (IsalAvailable()) return {TInflateEngine::Zlib, TInflateEngine::Isal};
  std::printf("ISA-L not built in: zlib only\n");
  return {TInflateEngine::Zlib};
}

uint32_t Gunzip(const std::string& src, const std::string& dst, TEncryption* key = nullptr,
                TInflateEngine engine = DefaultInflateEngine()) {
  TGUnZipThread w(src, dst, key);
  w.SetOverwrite(true);
  w.SetInflateEngine(engine);
  return RunWorker(w);
}

}  // namespace

TEST(GUnZipThread, RealPeersRestoreByteIdenticalWithTheStoredTime) {
  ScopedTempDir dir;
  const std::string plain = Text(300000) + std::string(70000, '\0') + Text(1234);
  WriteFileBytes(dir / "data.txt", plain);
  ASSERT_EQ(SetFileLastWriteTime(dir / "data.txt", UnixTimeToFileTime(SomeUnixTime), false), 0);
  const struct {
    const char* tool;
    std::string cmd;
    bool storesTime;
  } peers[] = {
      {"gzip", "gzip -c data.txt > gzip.gz", true},
      {"gzip", "gzip -c -N data.txt > gzipN.gz", true},
      {"gzip", "gzip -c -n data.txt > gzipn.gz", false},
      {"pigz", "pigz -c -p 2 data.txt > pigz.gz", true},
      {"python3", "python3 -c \"import gzip,sys; sys.stdout.buffer.write(gzip.compress(open('data.txt','rb').read(), mtime=" +
                      std::to_string(SomeUnixTime) + "))\" > python.gz",
       true},
  };
  for (const auto& p : peers) {
    if (!HaveTool(p.tool)) {
      std::printf("skipped: %s is not installed\n", p.tool);
      continue;
    }
    ASSERT_EQ(std::system(("cd '" + dir.Path() + "' && " + p.cmd).c_str()), 0) << p.cmd;
    const std::string gz = dir / p.cmd.substr(p.cmd.rfind(' ') + 1);
    // A .gz of its own distinct time shows where the restored time comes from.
    ASSERT_EQ(SetFileLastWriteTime(gz, UnixTimeToFileTime(SomeUnixTime + 86400), false), 0);
    for (const TInflateEngine e : Engines()) {
      const std::string out = gz + ".out";
      ASSERT_EQ(Gunzip(gz, out, nullptr, e), 0u) << p.cmd;
      EXPECT_EQ(ReadFileBytes(out), plain) << p.cmd;
      // MTIME 0 (gzip -n) keeps the .gz file's own time.
      EXPECT_EQ(LastWrite(out), UnixTimeToFileTime(p.storesTime ? SomeUnixTime : SomeUnixTime + 86400)) << p.cmd;
      std::remove(out.c_str());
    }
  }
}

TEST(GUnZipThread, HighlyCompressedDataLongerThanManyBuffers) {
  // The last input bytes sit in the decoder while the output is full; it
  // must be drained before more input is asked for.
  ScopedTempDir dir;
  std::string plain;
  while (plain.size() < (64u << 20)) plain += "some text line " + std::to_string(plain.size() % 977) + "\n";
  WriteGzFile(dir / "f.gz", plain);
  for (const TInflateEngine e : Engines()) {
    ASSERT_EQ(Gunzip(dir / "f.gz", dir / "f", nullptr, e), 0u) << int(e);
    EXPECT_TRUE(ReadFileBytes(dir / "f") == plain) << int(e);
  }
}

TEST(GUnZipThread, DamagedFilesFailAndKeepTheOldFile) {
  ScopedTempDir dir;
  const std::string plain = Text(200000);
  const std::string good = GzBytes(plain);
  std::string badCrc = good;
  badCrc[badCrc.size() - 6] ^= 1;
  std::string badData = good;
  badData[10] = 0x07;  // first deflate block: final, reserved type
  std::string badSize = good;
  badSize[badSize.size() - 1] ^= 1;
  TGzFixtureOptions big;
  big.SizeField = true;
  big.USizeOverride = plain.size() + 1;
  const struct {
    const char* what;
    std::string bytes;
    uint32_t code;
  } cases[] = {
      {"signature", "PK\x03\x04 not a gzip file at all", 0x3008},
      {"header cut", good.substr(0, 5), 0x3004},
      {"crc", badCrc, 0x3109},
      {"isize", badSize, 0x3109},
      {"usize of subfield 1", GzBytes(plain, big), 0x3109},
      {"deflate data", badData, 0x3104},
      {"trailer missing", good.substr(0, good.size() - 8), 0x3104},
      {"data cut", good.substr(0, good.size() / 2), 0x3104},
  };
  for (const TInflateEngine e : Engines())
    for (const auto& c : cases) {
      WriteFileBytes(dir / "f.gz", c.bytes);
      WriteFileBytes(dir / "f", "old");
      EXPECT_EQ(Gunzip(dir / "f.gz", dir / "f", nullptr, e), c.code) << c.what << int(e);
      EXPECT_EQ(ReadFileBytes(dir / "f"), "old") << c.what;
      EXPECT_EQ(DirEntries(dir.Path()).size(), 2u) << c.what;
    }
  EXPECT_EQ(CopyErrorMessage(0x3008), "Illegal file header (-> gunzip)");
}

// Members one after the other, as `cat a.gz b.gz` or `gzip -c >>` make
// them: all restored, each checked on its own; zero padding after the last
// one is allowed, anything else there is damage.
TEST(GUnZipThread, GzipMemberLayouts) {
  ScopedTempDir dir;
  const std::string big = Noise(400000);  // its deflate data outgrow one input block
  const std::string one = GzBytes("one\n"), two = GzBytes("two\n");
  TGzFixtureOptions named;
  named.HasName = true;
  named.Name = "two.txt";
  named.SizeField = true;
  named.OtherSubfields = std::string("AB\x03\x00xyz", 7);
  named.Comment = "c";
  named.HeaderCrc = true;
  TGzFixtureOptions badCrc;
  badCrc.CrcXor = 1;
  TGzFixtureOptions badUsize;
  badUsize.SizeField = true;
  badUsize.USizeOverride = 5;
  const std::string bigTwo = GzBytes(big) + GzBytes(Text(100000));
  const struct {
    const char* what;
    std::string bytes;
    uint32_t code;
    std::string plain;
  } cases[] = {
      {"single member", one, 0, "one\n"},
      {"two members", one + two, 0, "one\ntwo\n"},
      {"empty member between", one + GzBytes("") + two, 0, "one\ntwo\n"},
      {"large members", bigTwo, 0, big + Text(100000)},
      {"second with name, extra, comment, header crc", one + GzBytes("two\n", named), 0, "one\ntwo\n"},
      {"trailing zeros", one + two + std::string(1024, '\0'), 0, "one\ntwo\n"},
      {"trailing garbage", one + two + "junk", 0x3109, ""},
      {"zeros then garbage", one + std::string(600000, '\0') + "x", 0x3109, ""},
      {"one stray byte", one + "\x1f", 0x3109, ""},
      {"second header cut", one + two.substr(0, 5), 0x3104, ""},
      {"second data cut", one + bigTwo.substr(0, bigTwo.size() - 1000), 0x3104, ""},
      {"second crc wrong", one + GzBytes("two\n", badCrc), 0x3109, ""},
      {"second size field wrong", one + GzBytes("two\n", badUsize), 0x3109, ""},
  };
  for (const TInflateEngine e : Engines())
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (e == TInflateEngine::Isal ? " isal" : " zlib"));
      WriteFileBytes(dir / "f.gz", c.bytes);
      WriteFileBytes(dir / "f", "old");
      EXPECT_EQ(Gunzip(dir / "f.gz", dir / "f", nullptr, e), c.code);
      EXPECT_TRUE(ReadFileBytes(dir / "f") == (c.code ? "old" : c.plain));
      EXPECT_EQ(DirEntries(dir.Path()).size(), 2u);
    }
}

namespace {

// A .gze file of Plain in mode 1 for "right password", with stored blocks
// so that it stays as large as its content.
std::string GzeBytes(const std::string& Plain, uint32_t CrcXor = 0) {
  TGzFixtureOptions o;
  o.Encrypt = true;
  o.Password = "right password";
  o.EncMode = 1;
  o.Level = 0;
  o.MTime = SomeUnixTime;
  o.CrcXor = CrcXor;
  o.Salt = "saltsalt";  // a wrong password fails the verifier every time
  return GzBytes(Plain, o);
}

// Files of this process open in Dir, named or not (an unnamed file shows
// as Dir + "/#inode (deleted)").
int OpenFilesIn(const std::string& Dir) {
  int n = 0;
  for (const std::string& fd : DirEntries("/proc/self/fd")) {
    char target[4096];
    const ssize_t len = readlink(("/proc/self/fd/" + fd).c_str(), target, sizeof target - 1);
    if (len > 0 && std::string(target, len).rfind(Dir + "/", 0) == 0) ++n;
  }
  return n;
}

// Runs a .gze restore with TMPDIR pointing at an empty folder, checking at
// every progress report that the temporary folder is not used at all and
// that no decrypted byte sits under a name beside the target. The reports
// come from inside the work (RunHere), so each check sees the worker
// between blocks.
uint32_t RestoreGze(const ScopedTempDir& dir, TEncryption& key, const std::string& tmp) {
  ScopedEnv env("TMPDIR", tmp);
  TGUnZipThread w(dir / "f.gze", dir / "f", &key);
  w.SetOverwrite(true);
  int reports = 0;
  w.SetOnProgress([&](TFileAction, int64_t, bool) {
    ++reports;
    EXPECT_EQ(OpenFilesIn(tmp), 0);
    EXPECT_TRUE(DirEntries(tmp).empty());
    EXPECT_EQ(DirEntries(dir.Path()).size(), 2u);
  });
  w.RunHere();
  const uint32_t code = w.ErrorCode();
  EXPECT_GT(reports, 0);
  EXPECT_TRUE(DirEntries(tmp).empty());
  EXPECT_EQ(DirEntries(dir.Path()).size(), 2u);
  EXPECT_EQ(key.KeyMode(), 3);  // the file's mode did not stick to the key
  return code;
}

}  // namespace

TEST(GUnZipThread, GzeRestoresInOnePassWithTheHeaderKeyMode) {
  ScopedTempDir dir, tmp;
  // Mode 3 of its own: the file's mode 1 must be used.
  TEncryption key("right password", 3, 524288);
  for (const size_t size : {size_t(100 * 1024), size_t(3 << 20)}) {
    SCOPED_TRACE(size);
    const std::string plain = Text(size / 2) + std::string(size - size / 2, '\x7f');
    WriteFileBytes(dir / "f.gze", GzeBytes(plain));
    WriteFileBytes(dir / "f", "old");
    ASSERT_EQ(RestoreGze(dir, key, tmp.Path()), 0u);
    EXPECT_TRUE(ReadFileBytes(dir / "f") == plain);
    EXPECT_EQ(LastWrite(dir / "f"), UnixTimeToFileTime(SomeUnixTime));
  }
}

// Damage is told from a wrong password: only the latter (0x310B) is worth
// asking again; a failing authentication code or broken data are 0x3109. In
// every case the old file stays and nothing is left anywhere. The gzip
// trailer of a .gze is not compared: the authentication code covers the data.
TEST(GUnZipThread, GzeFailuresKeepTheOldFileAndLeaveNothing) {
  ScopedTempDir dir, tmp;
  const std::string plain = Text(3 << 20);
  const std::string good = GzeBytes(plain);
  // Mode 1: salt 8, verifier 2; the code is the 10 bytes before the trailer.
  // Header 18 bytes (the "VX" field), salt 8, verifier 2: the deflate
  // data start at 28; the code is the 10 bytes before the 8-byte trailer.
  std::string badMac = good;
  badMac[good.size() - 9] ^= 1;
  std::string badData = good;
  badData[good.size() / 2] ^= 1;
  std::string badDeflate = good;
  badDeflate[28] ^= 0x06;  // block type 3: the inflation fails at once
  const struct {
    const char* what;
    std::string bytes;
    const char* password;
    uint32_t code;
  } cases[] = {
      {"authentication code flipped", badMac, "right password", 0x3109},
      {"data byte flipped", badData, "right password", 0x3109},
      {"deflate block header flipped", badDeflate, "right password", 0x3109},
      {"cut short", good.substr(0, good.size() - 100000), "right password", 0x3109},
      {"too short for the stream", good.substr(0, 40), "right password", 0x3109},
      {"wrong password", good, "wrong password", 0x310B},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(dir / "f.gze", c.bytes);
    WriteFileBytes(dir / "f", "old");
    TEncryption key(c.password, 3, 524288);
    EXPECT_EQ(RestoreGze(dir, key, tmp.Path()), c.code);
    EXPECT_TRUE(ReadFileBytes(dir / "f") == "old");
  }
  {
    WriteFileBytes(dir / "f.gze", GzeBytes(plain, 1));
    TEncryption key("right password", 3, 524288);
    EXPECT_EQ(RestoreGze(dir, key, tmp.Path()), 0u);
    EXPECT_TRUE(ReadFileBytes(dir / "f") == plain);
    WriteFileBytes(dir / "f", "old");
  }
  // Without a key object the encrypted data cannot be restored either.
  WriteFileBytes(dir / "f.gze", good);
  EXPECT_EQ(Gunzip(dir / "f.gze", dir / "f", nullptr), 0x310Bu);
  EXPECT_TRUE(ReadFileBytes(dir / "f") == "old");
  EXPECT_EQ(Gunzip(dir / "g.gze", dir / "g", nullptr), 0x310Eu);
  EXPECT_EQ(CopyErrorMessage(0x3109), "Error - Corrupt file (-> gunzip)");
}

TEST(GUnZipThread, GzeCancelKeepsTheOldFileAndLeavesNothing) {
  ScopedTempDir dir, tmp;
  WriteFileBytes(dir / "f.gze", GzeBytes(Text(3 << 20)));
  WriteFileBytes(dir / "f", "old");
  ScopedEnv env("TMPDIR", tmp.Path());
  TEncryption key("right password", 1, 65536);
  TGUnZipThread w(dir / "f.gze", dir / "f", &key);
  w.SetOverwrite(true);
  w.SetPaused(true);  // holds the worker before its first block
  w.Start();
  w.CancelThread();
  w.SetPaused(false);
  ASSERT_TRUE(w.WaitFor());
  EXPECT_EQ(w.ErrorCode(), 0x3080u);
  EXPECT_LT(w.Total(), int64_t(3 << 20));
  EXPECT_TRUE(ReadFileBytes(dir / "f") == "old");
  EXPECT_EQ(DirEntries(dir.Path()).size(), 2u);
  EXPECT_TRUE(DirEntries(tmp.Path()).empty());
}
