/*
 * Tests the file copy helpers of FileUtils against the real file system in a scratch directory.
 * CopyFileData returns Windows-style error codes, CopyFileWithTimestamp throws ECopyError, and
 * CopySecurity copies mode bits and POSIX access lists. TryCopy turns the exception into a plain
 * TCopyResult so that table-driven checks and child processes can compare code and message. The
 * permission cases switch to the user nobody through RunAsNobody and are skipped when that user is
 * absent.
 */
#include "common/NobodyChild.h"
#include "common/fs/ExtFileStream.h"
#include "common/fs/FileUtils.h"
#include "common/fs/WinError.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <acl/libacl.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Builds deterministic pseudo-random bytes. Each byte is bits 16 to 23 of a 32-bit linear
// congruential state that wraps modulo 2^32, so a block copied to the wrong offset no longer
// matches.
std::string Pattern(size_t size) {
  std::string s(size, '\0');
  uint32_t x = 12345;
  for (auto& c : s) {
    x = x * 1103515245 + 12345;
    c = static_cast<char>(x >> 16);
  }
  return s;
}

mode_t ModeOf(const std::string& name) {
  struct stat st;
  // Masks to the permission bits plus set-user-id, set-group-id and sticky; a failed stat reads as
  // mode 0.
  return stat(name.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

FILETIME MtimeOf(const std::string& name) {
  struct stat st;
  if (stat(name.c_str(), &st) != 0) return 0;
  // Builds the 100 ns FILETIME the copy code compares: whole seconds through UnixTimeToFileTime
  // plus nanoseconds / 100, so 250000000 ns adds 2500000 ticks; a failed stat gives 0.
  return UnixTimeToFileTime(static_cast<uint32_t>(st.st_mtim.tv_sec)) + static_cast<FILETIME>(st.st_mtim.tv_nsec / 100);
}

// The ECopyError raised by a copy, or nothing.
struct TCopyResult { bool raised; int code; std::string message; };
TCopyResult TryCopy(const std::string& source, const std::string& dest, int attr = -1) {
  try {
    // attr is passed through unchanged, with -1 as the default; the tests below compare the
    // default against an explicit faReadOnly.
    CopyFileWithTimestamp(source, dest, attr, 4096);
    return {false, 0, ""};
  } catch (const ECopyError& e) {
    return {true, e.ErrorCode, e.what()};
  }
}
}  // namespace

TEST(FileCopy, CopyFileDataCopiesAndReportsErrors) {
  ScopedTempDir d;
  // With a 4096-byte buffer, 8192 is exactly two full reads, and 1 MiB + 123 ends on a partial
  // read of 123 bytes.
  for (size_t size : {size_t(0), size_t(8192), size_t(1 << 20) + 123}) {  // empty, whole buffers, a rest
    const std::string data = Pattern(size);
    WriteFileBytes(d / "src", data);
    EXPECT_EQ(CopyFileData(d / "src", d / "dst", 4096), 0) << size;
    EXPECT_EQ(ReadFileBytes(d / "dst"), data) << size;
  }
  // Never truncate the source: the same name, or a second name of the file.
  ASSERT_EQ(link((d / "src").c_str(), (d / "hard").c_str()), 0);
  // The subdirectory lets "sub/../src" name the source through a different spelling.
  ASSERT_TRUE(ForceDirectories(d / "sub"));
  const std::string data = ReadFileBytes(d / "src");
  EXPECT_EQ(CopyFileData(d / "src", d / "src", 4096), 0);
  EXPECT_EQ(CopyFileData(d / "src", d / "hard", 4096), 0);
  // The buffer size is 0 here as well; the same-file check must still leave the source intact.
  EXPECT_EQ(CopyFileData(d / "src", d / "sub/../src", 0), 0);
  EXPECT_EQ(ReadFileBytes(d / "src"), data);

  EXPECT_EQ(CopyFileData(d / "missing", d / "dst", 4096), ERROR_FILE_NOT_FOUND);
  // A missing parent directory is reported as ERROR_FILE_NOT_FOUND, the same code as a missing
  // source.
  EXPECT_EQ(CopyFileData(d / "src", d / "no/dir/dst", 4096), ERROR_FILE_NOT_FOUND);
  // Writes to /dev/full fail with ENOSPC, which must come back as ERROR_DISK_FULL.
  EXPECT_EQ(CopyFileData(d / "src", "/dev/full", 4096), ERROR_DISK_FULL);
}

TEST(FileCopy, WithTimestampCarriesTimeAndAttributes) {
  ScopedTempDir d;
  WriteFileBytes(d / "src", "new contents");
  // times[0] is the access time and times[1] the modification time; the 250 ms fraction checks
  // that sub-second precision survives the copy.
  const struct timespec times[2] = {{1600000000, 0}, {1600000000, 250000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, (d / "src").c_str(), times, 0), 0);
  const FILETIME srcTime = MtimeOf(d / "src");

  EXPECT_FALSE(TryCopy(d / "src", d / "dst").raised);
  EXPECT_EQ(ReadFileBytes(d / "dst"), "new contents");
  EXPECT_EQ(MtimeOf(d / "dst"), srcTime);
  EXPECT_EQ(FileGetAttr(d / "dst"), 0x20);
  EXPECT_FALSE(TryCopy(d / "src", d / "dst", faReadOnly).raised);  // explicit attributes
  EXPECT_EQ(FileGetAttr(d / "dst"), 0x01);
  // The read-only attribute must clear every write bit, not only the owner's.
  EXPECT_EQ(ModeOf(d / "dst") & 0222, 0u);

  // Onto a read-only target, as an ordinary user: the copy succeeds and the
  // target gets the source's attributes, read-only again for a read-only
  // source.
  uid_t uid;
  gid_t gid;
  if (!NobodyIds(uid, gid)) GTEST_SKIP() << "no user nobody to run the permission case";
  // Lets nobody create and replace entries in the scratch directory.
  chmod(d.Path().c_str(), 0777);
  // Owning both files lets nobody change their modes during the copy.
  for (const char* name : {"src", "dst"}) ASSERT_EQ(chown((d / name).c_str(), uid, gid), 0);
  for (bool readOnlySource : {true, false}) {
    chmod((d / "src").c_str(), readOnlySource ? 0444 : 0644);
    chmod((d / "dst").c_str(), 0444);
    // The lambda runs in a child as nobody with the scratch directory as working directory, so the
    // relative names resolve there.
    const int rc = RunAsNobody(d.Path(), [] {
      const TCopyResult r = TryCopy("src", "dst");
      // Adding 1 keeps 0 for success, and masking keeps the code inside the exit status range; 1
      // to 64 means the copy threw.
      return r.raised ? 1 + (r.code & 0x3F) : 0;
    });
    EXPECT_EQ(rc, 0) << readOnlySource;
    // The expected value is 0x20 OR'd with faReadOnly (0x01) when the source is read-only.
    EXPECT_EQ(FileGetAttr(d / "dst"), readOnlySource ? 0x21 : 0x20);
    EXPECT_EQ(MtimeOf(d / "dst"), srcTime);
  }
}

TEST(FileCopy, WithTimestampErrors) {
  ScopedTempDir d;
  WriteFileBytes(d / "src", std::string(10000, 'x'));
  ASSERT_EQ(symlink("/dev/full", (d / "full").c_str()), 0);
  // Each case names the expected ECopyError code and the full message, with the offending path in
  // quotes.
  struct Case { std::string source, dest; int code; std::string message; };
  const Case cases[] = {
      {d / "missing", d / "dst", ERROR_FILE_NOT_FOUND, "File not found: \"" + d / "missing" + "\""},
      {d.Path(), d / "dst", ERROR_FILE_NOT_FOUND, "File not found: \"" + d.Path() + "\""},  // a directory
      {d / "src", "", ERROR_FILE_NOT_FOUND, "File not found: \"" + d / "src" + "\""},
      {d / "src", d / "no/dst", ERROR_FILE_NOT_FOUND, "Error creating \"" + d / "no/dst" + "\""},
      {d / "src", d / "full", ERROR_DISK_FULL, "Error writing to \"" + d / "full" + "\""},
  };
  for (const auto& c : cases) {
    const TCopyResult r = TryCopy(c.source, c.dest);
    EXPECT_TRUE(r.raised) << c.dest;
    EXPECT_EQ(r.code, c.code) << c.dest;
    EXPECT_EQ(r.message, c.message);
  }
  // Copying a file onto itself raises nothing and keeps all 10000 bytes.
  EXPECT_FALSE(TryCopy(d / "src", d / "src").raised);
  EXPECT_EQ(ReadFileBytes(d / "src").size(), 10000u);
}

TEST(FileCopy, CopySecurityCopiesModeAndAccessList) {
  ScopedTempDir d;
  WriteFileBytes(d / "src", "a");
  WriteFileBytes(d / "dst", "b");
  chmod((d / "dst").c_str(), 0600);
  // 04750 has the set-user-id bit; only 0750 may arrive at the destination.
  chmod((d / "src").c_str(), 04750);
  EXPECT_EQ(CopySecurity(d / "src", d / "dst"), 0);
  EXPECT_EQ(ModeOf(d / "dst"), 0750u);  // no set-user id through a copy

  // The mask r-- limits the named and group entries, so the destination's group bits become r--
  // and its mode becomes 0640.
  acl_t acl = acl_from_text("u::rw-,u:nobody:r--,g::r--,m::r--,o::---");
  ASSERT_NE(acl, nullptr);
  const int set = acl_set_file((d / "src").c_str(), ACL_TYPE_ACCESS, acl);
  acl_free(acl);
  // Some file systems refuse access lists with ENOTSUP; the rest of the test needs them.
  if (set != 0 && errno == ENOTSUP) GTEST_SKIP() << "the sandbox file system has no access lists";
  ASSERT_EQ(set, 0);
  EXPECT_EQ(CopySecurity(d / "src", d / "dst"), 0);
  acl_t copied = acl_get_file((d / "dst").c_str(), ACL_TYPE_ACCESS);
  ASSERT_NE(copied, nullptr);
  // With ',' as separator and no options, libacl writes long tag names such as "user::".
  char* text = acl_to_any_text(copied, nullptr, ',', 0);
  EXPECT_STREQ(text, "user::rw-,user:nobody:r--,group::r--,mask::r--,other::---");
  acl_free(text);
  acl_free(copied);
  EXPECT_EQ(ModeOf(d / "dst"), 0640u);

  // Between directories the default list goes along.
  mkdir((d / "sdir").c_str(), 0755);
  mkdir((d / "ddir").c_str(), 0700);
  acl_t def = acl_from_text("u::rwx,u:nobody:r-x,g::r-x,m::r-x,o::---");
  ASSERT_EQ(acl_set_file((d / "sdir").c_str(), ACL_TYPE_DEFAULT, def), 0);
  acl_free(def);
  // For directories the default list goes along with the mode; ddir starts at 0700 and must end at
  // 0755.
  EXPECT_EQ(CopySecurity(d / "sdir", d / "ddir"), 0);
  EXPECT_EQ(ModeOf(d / "ddir"), 0755u);
  acl_t got = acl_get_file((d / "ddir").c_str(), ACL_TYPE_DEFAULT);
  ASSERT_NE(got, nullptr);
  text = acl_to_any_text(got, nullptr, ',', 0);
  EXPECT_STREQ(text, "user::rwx,user:nobody:r-x,group::r-x,mask::r-x,other::---");
  acl_free(text);
  acl_free(got);

  EXPECT_EQ(CopySecurity(d / "missing", d / "dst"), ERROR_FILE_NOT_FOUND);
}

TEST(FileCopy, NoAlternateStreams) {
  ScopedTempDir d;
  WriteFileBytes(d / "src", "a");
  // Alternate data streams are not supported here, so the call reports ERROR_CALL_NOT_IMPLEMENTED.
  EXPECT_EQ(CopyAlternateStreams(d / "src", d / "dst"), ERROR_CALL_NOT_IMPLEMENTED);
}
