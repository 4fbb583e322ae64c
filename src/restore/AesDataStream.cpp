/*
 * Decrypts a fixed number of data bytes through the key object as they are read from the source,
 * counting them in FPos and FRemaining; Drain pulls the rest the same way.
 */
#include "restore/AesDataStream.h"

#include "common/Exceptions.h"

#include <algorithm>

int64_t TAesDataStream::Read(void* Buffer, int64_t Count) {
  // Reads never pass FRemaining, and only bytes actually received are decrypted and counted.
  const int64_t n = std::min(Count, FRemaining);
  if (n <= 0) return 0;
  const int64_t got = FSource.Read(Buffer, n);
  if (got > 0) {
    FCrypt.DecryptBlock(Buffer, static_cast<size_t>(got));
    FRemaining -= got;
    FPos += got;
  }
  return got;
}

int64_t TAesDataStream::Write(const void*, int64_t) { throw EStreamError("Stream write error"); }

int64_t TAesDataStream::Seek(int64_t Offset, int Origin) {
  if (Origin != soCurrent || Offset > 0 || FPos + Offset < 0) throw EStreamError("Stream seek error");
  FPos += Offset;
  return FPos;
}

bool TAesDataStream::Drain(uint8_t* Buffer, int64_t BufSize) {
  while (FRemaining > 0) {
    const int64_t got = Read(Buffer, std::min(BufSize, FRemaining));
    if (got <= 0) return false;
  }
  return true;
}
