#pragma once
// Write-behind stream: blocks written to it are handed to a writer thread
// that writes them to the target stream, so that decoding and writing
// overlap. Memory is bounded by a few buffers of the block size. A failed
// write is raised again by the next Write or by Flush, as the exception
// the target raised (EWriteFileStreamError keeps its code).
#include "common/fs/Stream.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

class TAsyncWriteStream : public TStream {
public:
  // Target is not owned and must outlive the stream.
  TAsyncWriteStream(TStream& Target, size_t BlockSize, int Buffers = 4);
  ~TAsyncWriteStream() override;  // waits for pending writes, swallows errors
  TAsyncWriteStream(const TAsyncWriteStream&) = delete;
  TAsyncWriteStream& operator=(const TAsyncWriteStream&) = delete;

  int64_t Read(void*, int64_t) override;  // not readable: raises
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, int Origin) override;  // position queries only
  int64_t Size() override { return FWritten; }

  // Waits until everything is written; raises a pending write failure.
  void Flush();

private:
  struct TBlock {
    std::vector<uint8_t> Data;
    size_t Used = 0;
  };
  void Run();
  void RaisePending();

  TStream& FTarget;
  std::vector<TBlock> FBlocks;
  size_t FHead = 0;   // next block the producer fills
  size_t FQueued = 0; // blocks waiting for the writer
  size_t FTail = 0;   // next block the writer writes
  bool FStop = false;
  bool FBusy = false;
  std::exception_ptr FError;
  std::mutex FMutex;
  std::condition_variable FCond;
  int64_t FWritten = 0;
  std::thread FThread;
};
