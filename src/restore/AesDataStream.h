#pragma once
// The data part of an encrypted stream (between verifier and
// authentication code), decrypted as it is read, so that a worker can
// inflate or copy it without an intermediate store. Bytes handed back by a
// seek (read ahead past the end of deflate data) are not read again; Drain
// decrypts whatever the consumer left, so the authentication code always
// covers the whole data.
#include "common/AesLib.h"
#include "common/Stream.h"

#include <cstdint>

class TAesDataStream : public TStream {
public:
  // Source stands after the verifier (ReadHeader done); Length data bytes.
  TAesDataStream(TStream& Source, TEncryption& Crypt, int64_t Length)
      : FSource(Source), FCrypt(Crypt), FRemaining(Length) {}

  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void*, int64_t) override;  // not writable: raises
  // Only backwards from the current position, within what was read.
  int64_t Seek(int64_t Offset, int Origin) override;
  int64_t Size() override { return FPos + FRemaining; }

  // Reads the rest through the key object; false when the source ends early.
  bool Drain(uint8_t* Buffer, int64_t BufSize);

private:
  TStream& FSource;
  TEncryption& FCrypt;
  int64_t FRemaining;
  int64_t FPos = 0;
};
