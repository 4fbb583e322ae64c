/*
 * Opens files with POSIX calls and reports each failure as a Windows error code. The constructor
 * turns the mode bits into open flags and throws on failure. The noexcept Read and Write retry
 * short transfers and EINTR and return codes, while the TStream overrides wrap them and throw
 * EExtFileStreamError naming the file. After Close sets FHandle to -1, reads, writes, seeks and
 * SetSize fail with ERROR_INVALID_HANDLE and Size gives -1.
 */
#include "common/fs/ExtFileStream.h"

#include "common/fs/PathUtils.h"
#include "common/base/Translate.h"
#include "common/fs/WinError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

EExtFileStreamError EExtFileStreamError::CreateResFmt(const char* text,
                                                      std::initializer_list<TFormatArg> args,
                                                      int error) {
  // The text is translated before formatting, so args fill the placeholders of the translated
  // text.
  return EExtFileStreamError(SafeFormat(TrUnits(text), args), error);
}

ECopyError ECopyError::CreateResFmt(const char* text, std::initializer_list<TFormatArg> args,
                                    int error) {
  return ECopyError(SafeFormat(TrUnits(text), args), error);
}

namespace {
std::string ExpandedName(const std::string& name) {
  // A relative name is resolved against the working directory for the message; if getcwd fails,
  // the name is shown as given.
  if (IsAbsolutePath(name)) return ExpandPath("", name);
  char cwd[4096];
  return getcwd(cwd, sizeof cwd) ? ExpandPath(cwd, name) : name;
}

// Error of a read or write on an open descriptor: EBADF then means that the
// file is not open for that direction, which Windows reports as denied access.
int AccessError() { return errno == EBADF ? ERROR_ACCESS_DENIED : LastWinError(); }
}  // namespace

TExtFileStream::TExtFileStream(const std::string& fileName, uint16_t mode, unsigned rights)
    : FFileName(fileName) {
  // This tests equality, not any bit: a mode with only some of the fmCreate bits opens an existing
  // file.
  const bool create = (mode & fmCreate) == fmCreate;
  int flags = O_CLOEXEC;
  if (create) {
    flags |= O_RDWR | O_CREAT | O_TRUNC;
  } else {
    // The share bits (4-7) are masked off; any access value other than write or read-write opens
    // read-only.
    switch (mode & 0x0F) {
      case fmOpenWrite: flags |= O_WRONLY; break;
      case fmOpenReadWrite: flags |= O_RDWR; break;
      default: flags |= O_RDONLY; break;
    }
    // Opening a FIFO without a writer would block.
    if (mode & fmRegularOnly) flags |= O_NONBLOCK;
  }
  int fd;
  do {
    fd = ::open(fileName.c_str(), flags, rights == 0 ? 0666u : rights);
  } while (fd < 0 && errno == EINTR);
  // errno is saved at once, before fstat or close can change it; -1 stands for a non-regular file
  // and maps to ERROR_BAD_FILE_TYPE below.
  int err = fd < 0 ? errno : 0;
  if (fd >= 0) {
    // A directory opens read-only on Linux but is no file stream.
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      fd = -1;
      err = EISDIR;
    } else if ((mode & fmRegularOnly) && !create && !S_ISREG(st.st_mode)) {
      ::close(fd);
      fd = -1;
      err = -1;
    }
  }
  if (fd < 0) {
    const int code = err < 0 ? ERROR_BAD_FILE_TYPE : ErrnoToWinError(err);
    throw EExtFileStreamError::CreateResFmt(
        create ? N_("Cannot create file \"%s\". %s") : N_("Cannot open file \"%s\". %s"),
        {ExpandedName(fileName), WinErrorText(code)}, code);
  }
  FHandle = fd;
}

TExtFileStream::~TExtFileStream() { Close(); }

int TExtFileStream::Close() noexcept {
  if (FHandle < 0) return ERROR_SUCCESS;
  // On Linux close releases the descriptor even when interrupted, so EINTR counts as success and
  // FHandle is already -1.
  const int rc = ::close(FHandle);
  FHandle = -1;
  // The descriptor is released even when close reports an error; never retry.
  return rc == 0 || errno == EINTR ? ERROR_SUCCESS : LastWinError();
}

int TExtFileStream::Read(void* buffer, size_t count, ssize_t& readCount) noexcept {
  readCount = -1;
  if (FHandle < 0) return ERROR_INVALID_HANDLE;
  size_t done = 0;
  auto* p = static_cast<char*>(buffer);
  // Short reads are joined until count bytes or end of file; an error after partial data still
  // leaves readCount at -1.
  while (done < count) {
    const ssize_t n = ::read(FHandle, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return AccessError();
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  readCount = static_cast<ssize_t>(done);
  return ERROR_SUCCESS;
}

int TExtFileStream::Write(const void* buffer, size_t count, ssize_t& writeCount) noexcept {
  writeCount = -1;
  if (FHandle < 0) return ERROR_INVALID_HANDLE;
  size_t done = 0;
  const auto* p = static_cast<const char*>(buffer);
  while (done < count) {
    const ssize_t n = ::write(FHandle, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return AccessError();
    }
    // A zero-byte write would loop forever, so it is reported as a full disk.
    if (n == 0) return ERROR_DISK_FULL;
    done += static_cast<size_t>(n);
  }
  writeCount = static_cast<ssize_t>(done);
  return ERROR_SUCCESS;
}

int64_t TExtFileStream::Read(void* buffer, int64_t count) {
  ssize_t n;
  // A negative count is refused before the cast to size_t could turn it into a huge one.
  const int code = count < 0 ? ERROR_INVALID_PARAMETER : Read(buffer, static_cast<size_t>(count), n);
  if (code != ERROR_SUCCESS)
    throw EExtFileStreamError::CreateResFmt(N_("Error reading from \"%s\""), {FFileName}, code);
  return n;
}

int64_t TExtFileStream::Write(const void* buffer, int64_t count) {
  ssize_t n;
  const int code = count < 0 ? ERROR_INVALID_PARAMETER : Write(buffer, static_cast<size_t>(count), n);
  if (code != ERROR_SUCCESS)
    throw EExtFileStreamError::CreateResFmt(N_("Error writing to \"%s\""), {FFileName}, code);
  return n;
}

int64_t TExtFileStream::Seek(int64_t offset, int origin) {
  // Any origin other than current or end seeks from the start.
  const int whence = origin == soCurrent ? SEEK_CUR : origin == soEnd ? SEEK_END : SEEK_SET;
  const off_t pos = FHandle < 0 ? -1 : ::lseek(FHandle, offset, whence);
  if (pos < 0) {
    const int code = FHandle < 0 ? ERROR_INVALID_HANDLE : LastWinError();
    throw EExtFileStreamError::CreateResFmt(N_("Error reading from \"%s\""), {FFileName}, code);
  }
  return pos;
}

int64_t TExtFileStream::Size() {
  struct stat st;
  if (FHandle < 0 || fstat(FHandle, &st) != 0) return -1;
  return st.st_size;
}

int TExtFileStream::SetSize(int64_t size) noexcept {
  if (FHandle < 0) return ERROR_INVALID_HANDLE;
  return ::ftruncate(FHandle, size) == 0 ? ERROR_SUCCESS : LastWinError();
}
