/*
 * Tests the worker that restores .enc files. A container with a header brings its own key mode,
 * time and attributes. One without a header is read with the key's mode from offset 0, and the
 * target then takes the container's time. Wrong passwords, damage and truncation each give their
 * own code and keep the old target. Without a key, the file is copied unchanged.
 */
#include "restore/copy/DecryptThread.h"

#include "support/EncFixture.h"
#include "support/TestEnv.h"
#include "restore/WorkerTestUtil.h"

namespace {

// Sets Overwrite because every case writes over an existing target.
uint32_t Decrypt(const std::string& src, const std::string& dst, TEncryption* key) {
  TDecryptThread w(src, dst, key);
  w.SetOverwrite(true);
  return RunWorker(w);
}

}  // namespace

TEST(DecryptThread, EncContainerGivesModeTimeAndAttributes) {
  ScopedTempDir dir;
  const std::string plain(300000, 'q');
  const std::string pwd = "password";  // its own mode: 1
  TEncryption key(pwd, DefaultKeyMode(pwd), 65536);
  const struct {
    const char* what;
    TEncFileOptions o;
  } cases[] = {
      {"header mode 3 with time and attributes",
       [] {
         TEncFileOptions o;
         o.Mode = 3;
         o.Extended = true;
         o.Time = SomeUnixTime;
         o.Attr = faArchive | faReadOnly;
         return o;
       }()},
      {"no header: the key's mode from offset 0",
       [] {
         TEncFileOptions o;
         o.Mode = 1;
         o.Header = false;
         return o;
       }()},
  };
  for (const auto& c : cases) {
    WriteEncFile(dir / "f.enc", pwd, plain, c.o);
    // The container gets its own time, one that no stored time matches. A restore without a stored
    // time must then show this time.
    ASSERT_EQ(SetFileLastWriteTime(dir / "f.enc", UnixTimeToFileTime(SomeUnixTime + 999), false), 0);
    WriteFileBytes(dir / "f", "old");
    ASSERT_EQ(Decrypt(dir / "f.enc", dir / "f", &key), 0u) << c.what;
    EXPECT_EQ(ReadFileBytes(dir / "f"), plain);
    EXPECT_EQ(LastWrite(dir / "f"), UnixTimeToFileTime(c.o.Time ? c.o.Time : SomeUnixTime + 999));
    // An Attr of 0xFFFF stands for no stored attributes. Only a case with attributes must leave
    // the target read-only.
    EXPECT_EQ((FileGetAttr(dir / "f") & faReadOnly) != 0, c.o.Attr != 0xFFFF);
    // The header's mode 3 was used for that file only: the key keeps its own mode 1.
    EXPECT_EQ(key.KeyMode(), 1);
    // Clears read-only so that the next case can write "old" over the target.
    ASSERT_EQ(FileSetAttr(dir / "f", faArchive), 0);
  }
  // Only f.enc and f remain.
  EXPECT_EQ(DirEntries(dir.Path()).size(), 2u);
}

TEST(DecryptThread, FailuresKeepTheOldFile) {
  ScopedTempDir dir;
  TEncFileOptions o;
  o.Mode = 2;
  WriteEncFile(dir / "f.enc", "right", std::string(100000, 'x'), o);
  std::string tampered = ReadFileBytes(dir / "f.enc");
  // One flipped bit in the middle: the password check still passes, but the data no longer match
  // their code.
  tampered[tampered.size() / 2] ^= 1;
  WriteFileBytes(dir / "t.enc", tampered);
  WriteFileBytes(dir / "short.enc", std::string("VXE\x43\x01", 5));  // extended header cut short
  TEncryption right("right", 1, 65536), wrong("wrong", 1, 65536);
  const struct {
    const char* src;
    TEncryption* key;
    uint32_t code;
  } cases[] = {
      {"f.enc", &wrong, 0x610B},
      {"t.enc", &right, 0x6109},  // the password passed, the code does not match: damaged
      {"short.enc", &right, 0x6004},
  };
  for (const auto& c : cases) {
    WriteFileBytes(dir / "f", "old");
    EXPECT_EQ(Decrypt(dir / c.src, dir / "f", c.key), c.code) << c.src;
    EXPECT_EQ(ReadFileBytes(dir / "f"), "old") << c.src;
  }
  EXPECT_EQ(CopyErrorMessage(0x6004), "Could not read from file (-> Decrypt)");
  // The three sources and f remain; no temporary file is left.
  EXPECT_EQ(DirEntries(dir.Path()).size(), 4u);

  // Without a key the .enc file is copied unchanged (plain copy, 0x1000).
  TDecryptThread copy(dir / "f.enc", dir / "c.enc", nullptr);
  EXPECT_EQ(RunWorker(copy), 0u);
  // ErrorType shows that the plain copy path was taken.
  EXPECT_EQ(copy.ErrorType(), 0x1000u);
  EXPECT_EQ(ReadFileBytes(dir / "c.enc"), ReadFileBytes(dir / "f.enc"));
}
