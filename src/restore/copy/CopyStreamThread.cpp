/*
 * Worker that copies FLength bytes from source to destination in chunks of FBufSize, publishing
 * progress after each read. Execute turns a failure into a code with the copy operation flag and
 * marks the thread done.
 */
#include "restore/copy/CopyStreamThread.h"

#include "common/fs/WinError.h"

TCopyStreamThread::TCopyStreamThread(TStream* ASource, TStream* ADest, int64_t ALength, bool ASpeedLimit,
                                     uint32_t ABufSize)
    : FLength(ALength),
      FSpeedLimit(ASpeedLimit),
      FBufSize(ABufSize ? ABufSize : DefaultRestoreBufSize),
      FBuffer(new uint8_t[FBufSize]),
      sSource(ASource),
      sDest(ADest) {}

TCopyStreamThread::~TCopyStreamThread() { JoinThread(); }

uint32_t TCopyStreamThread::CopyAll() {
  while (FLength > 0) {
    const int64_t n = std::min<int64_t>(FBufSize, FLength);
    WaitWhilePaused();
    try {
      // A short read or a read exception gives 4, a short write 7 and a write exception 5; an
      // exception's text goes to FSysErrMsg.
      if (sSource->Read(FBuffer.get(), n) < n) {
        FSysErrMsg = SystemErrorText(ERROR_HANDLE_EOF);
        return 4;
      }
    } catch (const std::exception& e) {
      FSysErrMsg = e.what();
      return 4;
    }
    FTotal += n;
    PublishProgress(acCopy, FTotal, FSpeedLimit);
    try {
      if (sDest->Write(FBuffer.get(), n) < n) return 7;
    } catch (const std::exception& e) {
      FSysErrMsg = e.what();
      return 5;
    }
    FLength -= n;
  }
  return 0;
}

void TCopyStreamThread::Execute() {
  const uint32_t r = CopyAll();
  WaitWhilePaused();
  if (r) FError = r | ceOpCopy;
  SetDone();
}
