/*
 * Tests the mapping from errno values to Windows error codes and their texts, and TExtFileStream,
 * which reports failures as those codes. Its Read and Write forms return a code and set a byte
 * count. Failing to open or create throws EExtFileStreamError with the code and a message naming
 * the file. The tests cover creation with permissions, seeking, end of file, denied writes, open
 * errors and a closed stream.
 */
#include "common/fs/ExtFileStream.h"
#include "common/fs/WinError.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

TEST(WinError, ErrnoMapping) {
  struct Case { int err; int code; };
  // Several errno values share one code: EACCES, EPERM, EROFS and EISDIR all become 5. An errno
  // without a mapping comes back with 0x20000000 set on it, as EINTR shows, and its text is still
  // the errno's.
  const Case cases[] = {
      {0, 0}, {ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4}, {EACCES, 5}, {EPERM, 5}, {EROFS, 5}, {EISDIR, 5},
      {EBADF, 6}, {ENOMEM, 8}, {EXDEV, 17}, {EBUSY, 32}, {ETXTBSY, 32}, {EAGAIN, 33}, {EEXIST, 80},
      {EINVAL, 87}, {ENOSPC, 112}, {EDQUOT, 112}, {ENOSYS, 120}, {EOPNOTSUPP, 120}, {ENOTEMPTY, 145},
      {ENAMETOOLONG, 206}, {EIO, 1117}, {ELOOP, 1921}, {EINTR, 0x20000000 | EINTR},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrnoToWinError(c.err), c.code) << c.err;
  // The texts are the system's texts of the errno a code stands for.
  EXPECT_EQ(WinErrorText(ERROR_FILE_NOT_FOUND), strerror(ENOENT));
  EXPECT_EQ(WinErrorText(ERROR_ACCESS_DENIED), strerror(EACCES));
  EXPECT_EQ(WinErrorText(ERROR_DISK_FULL), strerror(ENOSPC));
  EXPECT_EQ(WinErrorText(0x20000000 | EINTR), strerror(EINTR));
  EXPECT_FALSE(WinErrorText(ERROR_HANDLE_EOF).empty());
}

TEST(ExtFileStream, CreateWriteReadSeek) {
  ScopedTempDir dir;
  const std::string name = dir / "data.bin";
  {
    // The 0600 becomes the new file's permissions, which the stat below checks.
    TExtFileStream out(name, fmCreate, 0600);
    ssize_t n = 0;
    EXPECT_EQ(out.Write("hello world", 11, n), 0);
    EXPECT_EQ(n, 11);
    EXPECT_EQ(out.Size(), 11);
    EXPECT_EQ(out.Position(), 11);
  }
  struct stat st;
  ASSERT_EQ(stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  TExtFileStream in(name, fmOpenRead | fmShareDenyNone);
  char buf[32] = {};
  ssize_t n = 0;
  EXPECT_EQ(in.Seek(6, soBeginning), 6);
  EXPECT_EQ(in.Read(buf, sizeof buf, n), 0);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), "world");
  EXPECT_EQ(in.Read(buf, sizeof buf, n), 0);  // end of file: no error, no bytes
  EXPECT_EQ(n, 0);
  // The file holds 11 bytes, so 5 before the end is offset 6.
  EXPECT_EQ(in.Seek(-5, soEnd), 6);
  // Writing to a stream opened for reading is denied, as on Windows.
  EXPECT_EQ(in.Write("x", 1, n), ERROR_ACCESS_DENIED);
  // A failed call sets the count to -1, not 0.
  EXPECT_EQ(n, -1);

  // fmCreate truncates an existing file.
  TExtFileStream again(name, fmCreate);
  EXPECT_EQ(again.Size(), 0);
}

TEST(ExtFileStream, OpenAndCreateFailures) {
  ScopedTempDir dir;
  struct Case { std::string name; uint16_t mode; int code; const char* prefix; };
  // Each message is the prefix, the name in quotes, ". " and the code's text. A missing parent
  // also gives ERROR_FILE_NOT_FOUND, and opening a directory gives access denied.
  const Case cases[] = {
      {dir / "missing.txt", fmOpenRead, ERROR_FILE_NOT_FOUND, "Cannot open file \""},
      {dir / "no/such/dir.txt", fmCreate, ERROR_FILE_NOT_FOUND, "Cannot create file \""},
      {dir.Path(), fmOpenRead, ERROR_ACCESS_DENIED, "Cannot open file \""},  // a directory
      // A name the file system cannot hold is refused whole, never cut short.
      {dir / std::string(300, 'n'), fmCreate, ERROR_FILENAME_EXCED_RANGE, "Cannot create file \""},
  };
  for (const auto& c : cases) {
    try {
      TExtFileStream s(c.name, c.mode);
      ADD_FAILURE() << "opened " << c.name;
    } catch (const EExtFileStreamError& e) {
      EXPECT_EQ(e.ErrorCode, c.code) << c.name;
      EXPECT_EQ(std::string(e.what()),
                c.prefix + c.name + "\". " + WinErrorText(c.code))
          << c.name;
    }
  }
  // A relative name is reported fully expanded.
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  // Changing directory makes "rel.txt" resolve inside dir; the old directory is restored after the
  // check.
  ASSERT_EQ(chdir(dir.Path().c_str()), 0);
  try {
    TExtFileStream s("rel.txt", fmOpenRead);
    ADD_FAILURE();
  } catch (const EInOutError& e) {
    // The failure is caught here as EInOutError, and the message holds the absolute path.
    EXPECT_NE(std::string(e.what()).find("\"" + dir.Path() + "/rel.txt\""), std::string::npos) << e.what();
  }
  ASSERT_EQ(chdir(cwd), 0);
}

TEST(ExtFileStream, ClosedStreamReportsInvalidHandle) {
  ScopedTempDir dir;
  TExtFileStream s(dir / "f", fmCreate);
  // After Close, the code-returning Read and Write give ERROR_INVALID_HANDLE and a count of -1.
  // The Read form taking an int64_t throws, Size is -1, and Seek throws EStreamError.
  EXPECT_EQ(s.Close(), 0);
  char buf[4];
  ssize_t n = 0;
  EXPECT_EQ(s.Read(buf, 4, n), ERROR_INVALID_HANDLE);
  EXPECT_EQ(n, -1);
  n = 0;
  EXPECT_EQ(s.Write(buf, 4, n), ERROR_INVALID_HANDLE);
  EXPECT_EQ(n, -1);
  try {
    s.Read(buf, int64_t{4});
    ADD_FAILURE() << "read on a closed stream must raise";
  } catch (const EExtFileStreamError& e) {
    EXPECT_EQ(e.ErrorCode, ERROR_INVALID_HANDLE);
  }
  EXPECT_EQ(s.Size(), -1);
  EXPECT_THROW(s.Seek(0, soBeginning), EStreamError);
}
