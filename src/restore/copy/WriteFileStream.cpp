/*
 * Implements a file stream over a POSIX descriptor whose errors become EWriteFileStreamError with
 * a Windows code. A stream is made by the public constructor, which opens a path, or by
 * CreateUnique and CreateUnnamed, which make a fresh file and wrap its descriptor through the
 * private constructor. Read and Write loop until the whole count is moved, Seek maps stream
 * origins onto lseek, and Close releases the descriptor once, also from the destructor.
 */
#include "restore/copy/WriteFileStream.h"

#include "common/fs/WinError.h"
#include "restore/copy/CopyErrors.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

EWriteFileStreamError::EWriteFileStreamError(int Code)
    : EInOutError(SystemErrorText(static_cast<uint32_t>(Code)), Code) {}

TWriteFileStream::TWriteFileStream(int Handle, std::string FileName)
    : FHandle(Handle), FFileName(std::move(FileName)) {}

TWriteFileStream::TWriteFileStream(const std::string& AFileName, bool Overwrite, uint32_t WriteMode,
                                   uint32_t /*ShareMode*/)
    : FFileName(AFileName) {
  // Without Overwrite, O_EXCL makes open fail on any existing entry, a link included; mode 0666 is
  // narrowed by the umask.
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (Overwrite ? O_TRUNC : O_EXCL);
  if (WriteMode & wmWriteThrough) flags |= O_DSYNC;
  FHandle = ::open(AFileName.c_str(), flags, 0666);
  if (FHandle < 0) throw EWriteFileStreamError(LastWinError());
}

TWriteFileStream* TWriteFileStream::CreateUnique(std::string Template, uint32_t WriteMode, bool Unlink) {
  // A file that is to lose its name never gets one where the file system
  // allows: no moment in which another process could open it by name.
  if (Unlink) {
    const size_t slash = Template.rfind('/');
    // The directory part keeps its slash ("/d/x.XXXXXX" gives "/d/"); a bare name uses ".". When
    // no unnamed file can be made, a named one is created and unlinked instead.
    if (TWriteFileStream* s = CreateUnnamed(slash == std::string::npos ? "." : Template.substr(0, slash + 1), WriteMode))
      return s;
  }
  const int flags = O_CLOEXEC | ((WriteMode & wmWriteThrough) ? O_DSYNC : 0);
  // mkostemp fills in the name in place.
  const int fd = ::mkostemp(Template.data(), flags);
  if (fd < 0) throw EWriteFileStreamError(LastWinError());
  // After the unlink the descriptor still holds the data until Close, while FileName keeps the
  // removed name.
  if (Unlink) ::unlink(Template.c_str());
  return new TWriteFileStream(fd, std::move(Template));
}

TWriteFileStream* TWriteFileStream::CreateUnnamed(const std::string& Dir, uint32_t WriteMode) {
  // Such a file is named through its /proc/self/fd link.
  static const bool procFd = ::access("/proc/self/fd", X_OK) == 0;
  if (!procFd) return nullptr;
  // O_TMPFILE requires O_WRONLY or O_RDWR; O_RDWR keeps the file readable.
  const int flags = O_TMPFILE | O_RDWR | O_CLOEXEC | ((WriteMode & wmWriteThrough) ? O_DSYNC : 0);
  const int fd = ::open(Dir.c_str(), flags, 0600);
  if (fd < 0) return nullptr;
  return new TWriteFileStream(fd, std::string());
}

TWriteFileStream::~TWriteFileStream() { Close(); }

int64_t TWriteFileStream::Read(void* Buffer, int64_t Count) {
  auto* p = static_cast<char*>(Buffer);
  int64_t done = 0;
  while (done < Count) {
    const ssize_t n = ::read(FHandle, p + done, static_cast<size_t>(Count - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EWriteFileStreamError(LastWinError());
    }
    // End of file stops the loop, so the result falls below Count, and is 0 at the end.
    if (n == 0) break;
    done += n;
  }
  return done;
}

int64_t TWriteFileStream::Write(const void* Buffer, int64_t Count) {
  const auto* p = static_cast<const char*>(Buffer);
  int64_t done = 0;
  while (done < Count) {
    const ssize_t n = ::write(FHandle, p + done, static_cast<size_t>(Count - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      // Stored before the throw, so LastWriteError still tells the cause after the exception is
      // caught.
      FLastWriteError = LastWinError();
      throw EWriteFileStreamError(FLastWriteError);
    }
    // A zero return is taken as a full device instead of being retried, which could loop without
    // end.
    if (n == 0) {  // no progress: the device is full
      FLastWriteError = ERROR_DISK_FULL;
      throw EWriteFileStreamError(FLastWriteError);
    }
    done += n;
  }
  return done;
}

int64_t TWriteFileStream::Seek(int64_t Offset, int Origin) {
  const int whence = Origin == soCurrent ? SEEK_CUR : Origin == soEnd ? SEEK_END : SEEK_SET;
  const off_t pos = ::lseek(FHandle, static_cast<off_t>(Offset), whence);
  if (pos < 0) throw EWriteFileStreamError(LastWinError());
  // The new absolute position.
  return pos;
}

int TWriteFileStream::Sync() noexcept {
  if (FHandle < 0) return ERROR_INVALID_HANDLE;
  return ::fdatasync(FHandle) == 0 ? 0 : LastWinError();
}

int TWriteFileStream::Close() noexcept {
  if (FHandle < 0) return 0;
  const int rc = ::close(FHandle);
  // The handle is cleared first, so a second Close, such as the destructor's, returns 0 without
  // closing again.
  FHandle = -1;
  // A close interrupted by a signal has released the descriptor anyway.
  return rc == 0 || errno == EINTR ? 0 : LastWinError();
}
