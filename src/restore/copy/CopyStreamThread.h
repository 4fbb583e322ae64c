#pragma once
// Copies a number of bytes between two open streams (not owned) on a
// worker thread; used by the zip reader. Errors: 4 read, 5 write
// exception, 7 short write, or'ed with 0x1000.
#include "restore/copy/CopyThread.h"

class TCopyStreamThread : public TWorkerThread {
public:
  TCopyStreamThread(TStream* ASource, TStream* ADest, int64_t ALength, bool ASpeedLimit,
                    uint32_t ABufSize = DefaultRestoreBufSize);
  ~TCopyStreamThread() override;

  uint32_t ErrorCode() const { return FError; }
  const std::string& SysErrorMsg() const { return FSysErrMsg; }
  int64_t Total() const { return FTotal; }

protected:
  void Execute() override;

private:
  uint32_t CopyAll();
  uint32_t FError = 0;
  std::string FSysErrMsg;
  int64_t FLength;
  int64_t FTotal = 0;
  bool FSpeedLimit;
  uint32_t FBufSize;
  std::unique_ptr<uint8_t[]> FBuffer;
  TStream* sSource;
  TStream* sDest;
};
