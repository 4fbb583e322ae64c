/*
 * Tests TGUnZipThread, which turns a .gz file, or an encrypted .gze file with a key, into a
 * destination file and reports a numeric code through RunWorker, where 0 means success. Most cases
 * run once for each engine Engines returns: zlib as the reference, plus ISA-L when it is built in.
 * The tests cover files written by external tools, with their stored time, and one long highly
 * compressed stream. They also check that damaged inputs give fixed codes while the old
 * destination file stays. Finally, .gze key modes, temporary-file use, wrong or missing keys, a
 * missing source and cancelling are tested.
 */
#include "restore/GUnZipThread.h"

#include "support/EncFixture.h"
#include "support/GzFixture.h"
#include "support/TestEnv.h"
#include "WorkerTestUtil.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Text(size_t n) {
  std::string s;
  while (s.size() < n) s += "line " + std::to_string(s.size() * 7 % 1000) + " of some restored text\n";
  s.resize(n);
  return s;
}

// "command -v" exits with status 0 only when the tool is found; a missing tool makes its peer case
// skip rather than fail.
bool HaveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// zlib is the reference; ISA-L must give the same results and codes.
std::vector<TInflateEngine> Engines() {
  if (IsalAvailable()) return {TInflateEngine::Zlib, TInflateEngine::Isal};
  std::printf("ISA-L not built in: zlib only\n");
  return {TInflateEngine::Zlib};
}

// Overwrite is turned on so an existing destination can be replaced. The result is RunWorker's
// code, where 0 means success.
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
  // Mixes text with 70000 zero bytes. The source gets SomeUnixTime, so tools that store the mtime
  // store that value.
  const std::string plain = Text(300000) + std::string(70000, '\0') + Text(1234);
  WriteFileBytes(dir / "data.txt", plain);
  ASSERT_EQ(SetFileLastWriteTime(dir / "data.txt", UnixTimeToFileTime(SomeUnixTime), false), 0);
  const struct {
    const char* tool;
    std::string cmd;
    // False only for gzip -n, which writes an MTIME of 0.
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
    // The output file is the last word of the command, for example gzip.gz.
    const std::string gz = dir / p.cmd.substr(p.cmd.rfind(' ') + 1);
    // A .gz of its own distinct time shows where the restored time comes from.
    ASSERT_EQ(SetFileLastWriteTime(gz, UnixTimeToFileTime(SomeUnixTime + 86400), false), 0);
    for (const TInflateEngine e : Engines()) {
      const std::string out = gz + ".out";
      ASSERT_EQ(Gunzip(gz, out, nullptr, e), 0u) << p.cmd;
      EXPECT_EQ(ReadFileBytes(out), plain) << p.cmd;
      // MTIME 0 (gzip -n) keeps the .gz file's own time.
      EXPECT_EQ(LastWrite(out), UnixTimeToFileTime(p.storesTime ? SomeUnixTime : SomeUnixTime + 86400)) << p.cmd;
      // Removed so that each engine writes its output afresh.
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
    // Compared as a bool so that a failure does not print both 64 MiB strings.
    EXPECT_TRUE(ReadFileBytes(dir / "f") == plain) << int(e);
  }
}

TEST(GUnZipThread, DamagedFilesFailAndKeepTheOldFile) {
  ScopedTempDir dir;
  const std::string plain = Text(200000);
  const std::string good = GzBytes(plain);
  std::string badCrc = good;
  // Flips a bit in the third byte of the trailer's CRC32, which is stored in the last 8 bytes
  // before the 4-byte size.
  badCrc[badCrc.size() - 6] ^= 1;
  std::string badData = good;
  badData[10] = 0x07;  // first deflate block: final, reserved type
  std::string badSize = good;
  // Flips the top byte of the trailer's 4-byte size field.
  badSize[badSize.size() - 1] ^= 1;
  TGzFixtureOptions big;
  big.SizeField = true;
  // The subfield's size is set one byte larger than the real data.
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
  // Every engine must give the same code for each case. The crc, isize and subfield-size cases
  // share 0x3109, while bad deflate data and every cut after the header share 0x3104.
  for (const TInflateEngine e : Engines())
    for (const auto& c : cases) {
      WriteFileBytes(dir / "f.gz", c.bytes);
      WriteFileBytes(dir / "f", "old");
      EXPECT_EQ(Gunzip(dir / "f.gz", dir / "f", nullptr, e), c.code) << c.what << int(e);
      EXPECT_EQ(ReadFileBytes(dir / "f"), "old") << c.what;
      // Only f.gz and f remain, so a failed run leaves no partial or temporary file behind.
      EXPECT_EQ(DirEntries(dir.Path()).size(), 2u) << c.what;
    }
  EXPECT_EQ(CopyErrorMessage(0x3008), "Illegal file header (-> gunzip)");
}

TEST(GUnZipThread, GzeRestoresWithTheHeaderKeyMode) {
  ScopedTempDir dir;
  const std::string password = "short";  // its own mode would be 1
  TEncryption key(password, DefaultKeyMode(password), 524288);
  // 100 KiB stays in memory, 2 MiB goes through a private temporary file.
  for (const size_t size : {size_t(100 * 1024), size_t(2 * 1024 * 1024)}) {
    // Half text and half 0x7f bytes, so plain.size() equals size.
    const std::string plain = Text(size / 2) + std::string(size - size / 2, '\x7f');
    TGzFixtureOptions o;
    o.Encrypt = true;
    o.Password = password;
    o.EncMode = 3;
    o.MTime = SomeUnixTime;
    o.Level = size > 1048576 ? 0 : 6;  // stored blocks keep the .gze above 1 MiB
    WriteGzFile(dir / "f.gze", plain, o);
    WriteFileBytes(dir / "f", "old");
    TGUnZipThread w(dir / "f.gze", dir / "f", &key);
    w.SetOverwrite(true);
    std::vector<std::pair<TFileAction, int64_t>> announced;
    // Only calls with a negative count are recorded, as announcements of a step.
    w.SetOnProgress([&](TFileAction a, int64_t c, bool) {
      if (c < 0) announced.emplace_back(a, c);
    });
    ASSERT_EQ(RunWorker(w), 0u) << size;
    EXPECT_EQ(ReadFileBytes(dir / "f"), plain);
    EXPECT_EQ(LastWrite(dir / "f"), UnixTimeToFileTime(SomeUnixTime));
    EXPECT_EQ(w.UsedTempFile(), size > 1048576);
    EXPECT_EQ(key.KeyMode(), 1);  // the file's mode did not stick to the key
    ASSERT_EQ(announced.size(), 2u);
    EXPECT_EQ(announced[0].first, acDecrypt);
    // Decrypting is announced first, then uncompressing with the negated plain size: -102400 in
    // the 100 KiB case and -2097152 in the 2 MiB case.
    EXPECT_EQ(announced[1], std::make_pair(acUnCompress, -static_cast<int64_t>(plain.size())));
    EXPECT_EQ(DirEntries(dir.Path()).size(), 2u);
    // The worker's temporary folder must be empty after a successful run.
    EXPECT_TRUE(DirEntries(w.TempDir()).empty());
  }
}

TEST(GUnZipThread, GzeWrongPasswordNoKeyAndCancel) {
  ScopedTempDir dir;
  TGzFixtureOptions o;
  o.Encrypt = true;
  o.Password = "right password";
  o.EncMode = 1;
  o.Level = 0;
  // 3 MiB stored at level 0.
  WriteGzFile(dir / "f.gze", Text(3 << 20), o);
  WriteFileBytes(dir / "f", "old");
  TEncryption wrong("wrong password", 1, 524288);
  // A wrong key and no key give the same code. A missing source (g.gze) gives 0x310E instead.
  EXPECT_EQ(Gunzip(dir / "f.gze", dir / "f", &wrong), 0x310Bu);
  EXPECT_EQ(Gunzip(dir / "f.gze", dir / "f", nullptr), 0x310Bu);
  EXPECT_EQ(Gunzip(dir / "g.gze", dir / "g", nullptr), 0x310Eu);

  // Stopped while decrypting into the temporary store: nothing stays.
  TEncryption right("right password", 1, 65536);
  TGUnZipThread w(dir / "f.gze", dir / "f", &right);
  w.SetOverwrite(true);
  // Paused before Start, so the worker waits at its pause gate instead of finishing.
  w.SetPaused(true);
  w.Start();
  // The worker holds at the key object's pause gate with its store open:
  // private and already without a name.
  std::string store;
  // Polls for up to 500 × 10 ms (about 5 s) through this process's own descriptors; the worker is
  // a thread of this process, so its open store shows up here.
  for (int i = 0; i < 500 && store.empty(); ++i) {
    for (const std::string& fd : DirEntries("/proc/self/fd")) {
      char target[4096];
      const ssize_t n = readlink(("/proc/self/fd/" + fd).c_str(), target, sizeof target - 1);
      if (n > 0 && std::string(target, n).find("encrypt.tmp") != std::string::npos) {
        store = "/proc/self/fd/" + fd;
        // On Linux, readlink appends "(deleted)" for a file that is open but no longer has a name.
        EXPECT_NE(std::string(target, n).find("(deleted)"), std::string::npos);
      }
    }
    if (store.empty()) usleep(10000);
  }
  ASSERT_FALSE(store.empty());
  struct stat st;
  ASSERT_EQ(stat(store.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Cancel is requested while the worker is paused, and the pause is released only afterwards, so
  // the worker can reach the cancel and end.
  w.CancelThread();
  w.SetPaused(false);
  ASSERT_TRUE(w.WaitFor());
  // The cancel code, with the old file kept and no temporary file left in either folder.
  EXPECT_EQ(w.ErrorCode(), 0x3080u);
  EXPECT_EQ(ReadFileBytes(dir / "f"), "old");
  EXPECT_EQ(DirEntries(dir.Path()).size(), 2u);
  EXPECT_TRUE(DirEntries(w.TempDir()).empty());
}
