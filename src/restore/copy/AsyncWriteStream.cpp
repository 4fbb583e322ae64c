/*
 * Write-behind buffering: Write fills a ring of blocks, and a thread started by the constructor
 * passes each queued block, in order, to the target's WriteBuffer. Both sides share the ring
 * counters under FMutex and wake each other through FCond. The first write failure waits in FError
 * until Write or Flush rethrows it.
 */
#include "restore/copy/AsyncWriteStream.h"

#include <algorithm>
#include <cstring>

TAsyncWriteStream::TAsyncWriteStream(TStream& Target, size_t BlockSize, int Buffers)
    : FTarget(Target), FBlocks(static_cast<size_t>(std::max(Buffers, 2))) {
  // Buffers 1 and BlockSize 100 still give two 4096-byte blocks.
  for (TBlock& b : FBlocks) b.Data.resize(std::max<size_t>(BlockSize, 4096));
  FThread = std::thread([this] { Run(); });
}

TAsyncWriteStream::~TAsyncWriteStream() {
  {
    std::unique_lock<std::mutex> lock(FMutex);
    FStop = true;
  }
  FCond.notify_all();
  FThread.join();
}

void TAsyncWriteStream::Run() {
  std::unique_lock<std::mutex> lock(FMutex);
  for (;;) {
    FCond.wait(lock, [this] { return FQueued > 0 || FStop; });
    // The writer returns only once the queue is empty, so the destructor's join waits for every
    // queued block to be written.
    if (FQueued == 0) return;
    TBlock& b = FBlocks[FTail];
    FBusy = true;
    // The lock is released during the write so the producer can fill other blocks meanwhile.
    lock.unlock();
    std::exception_ptr error;
    try {
      FTarget.WriteBuffer(b.Data.data(), static_cast<int64_t>(b.Used));
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    FBusy = false;
    if (error && !FError) FError = error;
    FTail = (FTail + 1) % FBlocks.size();
    --FQueued;
    FCond.notify_all();
  }
}

void TAsyncWriteStream::RaisePending() {
  if (FError) {
    std::exception_ptr e = FError;
    FError = nullptr;
    std::rethrow_exception(e);
  }
}

int64_t TAsyncWriteStream::Write(const void* Buffer, int64_t Count) {
  const auto* p = static_cast<const uint8_t*>(Buffer);
  int64_t left = Count;
  while (left > 0) {
    std::unique_lock<std::mutex> lock(FMutex);
    FCond.wait(lock, [this] { return FQueued < FBlocks.size() || FError; });
    RaisePending();
    TBlock& b = FBlocks[FHead];
    lock.unlock();
    // The block at FHead is the producer's until it is queued.
    const size_t n = std::min<size_t>(static_cast<size_t>(left), b.Data.size());
    std::memcpy(b.Data.data(), p, n);
    b.Used = n;
    lock.lock();
    FHead = (FHead + 1) % FBlocks.size();
    ++FQueued;
    lock.unlock();
    FCond.notify_all();
    p += n;
    left -= static_cast<int64_t>(n);
    FWritten += static_cast<int64_t>(n);
  }
  return Count;
}

void TAsyncWriteStream::Flush() {
  std::unique_lock<std::mutex> lock(FMutex);
  FCond.wait(lock, [this] { return FQueued == 0 && !FBusy; });
  RaisePending();
}

int64_t TAsyncWriteStream::Read(void*, int64_t) { throw EStreamError("Stream read error"); }

int64_t TAsyncWriteStream::Seek(int64_t Offset, int Origin) {
  // After 10 written bytes, Seek(0, soCurrent) and Seek(10, soBeginning) both return 10.
  if ((Origin == soCurrent || Origin == soEnd) && Offset == 0) return FWritten;
  if (Origin == soBeginning && Offset == FWritten) return FWritten;
  throw EStreamError("Stream seek error");
}
