#pragma once
// File stream whose failures carry Windows error codes, and the exception
// classes of the file layer.
#include "common/base/Exceptions.h"
#include "common/base/SafeFormat.h"
#include "common/fs/Stream.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <sys/types.h>

// Exception of the file layer; ErrorCode is a Windows error code.
class EExtFileStreamError : public EInOutError {
public:
  EExtFileStreamError(const std::string& msg, int error) : EInOutError(msg, error) {}
  // Message: the translated text (domain "Units") formatted with args.
  static EExtFileStreamError CreateResFmt(const char* text, std::initializer_list<TFormatArg> args,
                                          int error);
};

// Raised by CopyFileWithTimestamp only.
class ECopyError : public EExtFileStreamError {
public:
  ECopyError(const std::string& msg, int error) : EExtFileStreamError(msg, error) {}
  static ECopyError CreateResFmt(const char* text, std::initializer_list<TFormatArg> args, int error);
};

// File modes: access in the low nibble, share mode in bits 4-7. All bits of
// fmCreate set means create or truncate.
inline constexpr uint16_t fmOpenRead = 0x0000;
inline constexpr uint16_t fmOpenWrite = 0x0001;
inline constexpr uint16_t fmOpenReadWrite = 0x0002;
inline constexpr uint16_t fmShareExclusive = 0x0010;
inline constexpr uint16_t fmShareDenyWrite = 0x0020;
inline constexpr uint16_t fmShareDenyNone = 0x0040;
inline constexpr uint16_t fmCreate = 0xFF00;
// With fmOpenRead: only a regular file opens (a FIFO, device or socket fails
// with ERROR_NOT_REGULAR_FILE at once instead of blocking or never ending).
inline constexpr uint16_t fmRegularOnly = 0x0100;

// Stream over a file descriptor. Share modes are accepted but cannot be
// enforced on Linux (there are no mandatory file locks); they are ignored.
class TExtFileStream : public TStream {
public:
  // Opens an existing file with Mode, or creates / truncates it when all
  // bits of fmCreate are set (the file is then open for reading and
  // writing). Rights are the permission bits of a created file (umask
  // applies; 0 means 0666). Raises EExtFileStreamError on failure.
  TExtFileStream(const std::string& fileName, uint16_t mode, unsigned rights = 0666);
  ~TExtFileStream() override;
  TExtFileStream(const TExtFileStream&) = delete;
  TExtFileStream& operator=(const TExtFileStream&) = delete;

  // Read or write count bytes; the byte count is stored (-1 on failure)
  // and the result is 0 or a Windows error code. They never raise. A read
  // returns fewer bytes only at the end of the file, a write writes all
  // bytes or fails.
  int Read(void* buffer, size_t count, ssize_t& readCount) noexcept;
  int Write(const void* buffer, size_t count, ssize_t& writeCount) noexcept;

  // Stream forms: the byte count; a failure raises EExtFileStreamError with
  // the Windows error code.
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  // New position; raises EExtFileStreamError on failure.
  int64_t Seek(int64_t offset, int origin) override;
  int64_t Size() override;  // -1 on failure
  // Truncates or extends the file; 0 or a Windows error code.
  int SetSize(int64_t size) noexcept;

  int Handle() const { return FHandle; }
  const std::string& FileName() const { return FFileName; }
  // Closes the file now; 0 or a Windows error code (a failed close can
  // report a delayed write error).
  int Close() noexcept;

private:
  int FHandle = -1;
  std::string FFileName;
};
