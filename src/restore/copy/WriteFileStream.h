#pragma once
// Destination stream of the copy workers: a stream over a file descriptor
// whose failures carry Windows error codes.
#include "common/base/Exceptions.h"
#include "common/fs/Stream.h"

#include <cstdint>
#include <string>

// Raised by TWriteFileStream; ErrorCode is the Windows error code and the
// message its SystemErrorText.
class EWriteFileStreamError : public EInOutError {
public:
  explicit EWriteFileStreamError(int Code);
  int FCode() const { return ErrorCode; }
};

// Flags of FWriteMode (the Windows creation flags they stand for).
inline constexpr uint32_t wmSequentialScan = 0x08000000;
inline constexpr uint32_t wmWriteThrough = 0x80000000;

class TWriteFileStream : public TStream {
public:
  // Creates AFileName: truncates an existing file with Overwrite, fails on
  // one otherwise. WriteMode: wmWriteThrough writes synchronously. The share
  // mode cannot be enforced on Linux and is ignored. Raises
  // EWriteFileStreamError.
  TWriteFileStream(const std::string& AFileName, bool Overwrite, uint32_t WriteMode, uint32_t ShareMode);
  // A new file with a unique name made from Template (mkstemp: ends in
  // "XXXXXX"), mode 0600, open for reading and writing. The name is in
  // FileName(). With Unlink the file is made without a name where the file
  // system allows (FileName() empty), else its name is removed at once: the
  // data vanish with the stream whatever happens. Raises
  // EWriteFileStreamError.
  static TWriteFileStream* CreateUnique(std::string Template, uint32_t WriteMode, bool Unlink);
  // A new file without a name in directory Dir (O_TMPFILE), mode 0600,
  // open for reading and writing; FileName() is empty. nullptr where the
  // file system cannot make one (or the process could not name it later
  // through /proc/self/fd).
  static TWriteFileStream* CreateUnnamed(const std::string& Dir, uint32_t WriteMode);
  ~TWriteFileStream() override;
  TWriteFileStream(const TWriteFileStream&) = delete;
  TWriteFileStream& operator=(const TWriteFileStream&) = delete;

  int64_t Read(void* Buffer, int64_t Count) override;
  // Writes all bytes or raises EWriteFileStreamError.
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, int Origin) override;

  const std::string& FileName() const { return FFileName; }
  int Handle() const { return FHandle; }
  // Code of the last failed write (0 if none): lets callers that only see
  // a failed operation (the key object) tell a full disk from bad data.
  int LastWriteError() const { return FLastWriteError; }
  // Flushes the data to the device; 0 or a Windows error code.
  int Sync() noexcept;
  // Closes now; 0 or a Windows error code (a delayed write error).
  int Close() noexcept;

private:
  TWriteFileStream(int Handle, std::string FileName);
  int FHandle = -1;
  std::string FFileName;
  int FLastWriteError = 0;
};
