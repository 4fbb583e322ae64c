/*
 * Maps errno values to the file layer's Windows codes and back through one table, scanned in order
 * in both directions, and gives each code a text. An errno that the table lacks travels inside the
 * code with WinErrorErrnoFlag set, so the reverse mapping recovers it exactly.
 */
#include "common/fs/WinError.h"

#include <cerrno>
#include <cstring>

namespace {
struct TErrnoCode {
  int Errno;
  int Code;
};

// The first row of a code is the errno that stands for it in the reverse
// direction.
constexpr TErrnoCode ErrnoCodes[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EROFS, ERROR_ACCESS_DENIED},
    {EISDIR, ERROR_ACCESS_DENIED},
    {EBADF, ERROR_INVALID_HANDLE},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EXDEV, ERROR_NOT_SAME_DEVICE},
    {EBUSY, ERROR_SHARING_VIOLATION},
    {ETXTBSY, ERROR_SHARING_VIOLATION},
    {EAGAIN, ERROR_LOCK_VIOLATION},
    {EWOULDBLOCK, ERROR_LOCK_VIOLATION},
    {EDEADLK, ERROR_LOCK_VIOLATION},
    {EEXIST, ERROR_FILE_EXISTS},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {EPIPE, ERROR_BROKEN_PIPE},
    {ENOSPC, ERROR_DISK_FULL},
    {EDQUOT, ERROR_DISK_FULL},
    {ENOSYS, ERROR_CALL_NOT_IMPLEMENTED},
    {EOPNOTSUPP, ERROR_CALL_NOT_IMPLEMENTED},
    {ENOTSUP, ERROR_CALL_NOT_IMPLEMENTED},
    {ESPIPE, ERROR_NEGATIVE_SEEK},
    {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {EFBIG, ERROR_FILE_TOO_LARGE},
    {EIO, ERROR_IO_DEVICE},
    {ELOOP, ERROR_CANT_RESOLVE_FILENAME},
};
}  // namespace

int ErrnoToWinError(int err) {
  if (err == 0) return ERROR_SUCCESS;
  for (const auto& e : ErrnoCodes)
    if (e.Errno == err) return e.Code;
  // For example, errno 110 is not in the table and becomes 0x2000006E; WinErrorToErrno strips the
  // flag again.
  return WinErrorErrnoFlag | err;
}

// Reads errno at the moment of the call, so it must come before any other call that may change
// errno.
int LastWinError() { return ErrnoToWinError(errno); }

int WinErrorToErrno(int code) {
  if (code == ERROR_SUCCESS) return 0;
  if ((code & WinErrorErrnoFlag) != 0) return code & ~WinErrorErrnoFlag;
  // A table code maps back to its first row, so ERROR_ACCESS_DENIED gives EACCES, not EPERM.
  for (const auto& e : ErrnoCodes)
    if (e.Code == code) return e.Errno;
  // Codes that are neither flagged nor in the table, such as ERROR_HANDLE_EOF, fall back to EIO.
  return EIO;
}

std::string WinErrorText(int code) {
  // These codes have no errno of their own; WinErrorToErrno would give EIO and so the wrong text.
  if (code == ERROR_HANDLE_EOF) return "Reached the end of the file";
  if (code == ERROR_NO_MORE_FILES) return "There are no more files";
  if (code == ERROR_BAD_FILE_TYPE) return "Not a regular file (FIFO, device or socket)";
  char buf[256];
  // GNU strerror_r: returns the text, which may or may not live in buf.
  const char* text = strerror_r(WinErrorToErrno(code), buf, sizeof buf);
  return text ? text : "";
}
