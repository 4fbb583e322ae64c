#pragma once
// Encrypted data, decrypted as they are read, so that a worker can inflate
// or copy them without an intermediate store. Bytes handed back by a seek
// (read ahead past the end of deflate data) are not read again; Drain
// decrypts whatever the consumer left, so an authentication code always
// covers the whole data. TCipher: TEncryption (AES, after ReadHeader) or
// TZipCrypto (after its header).
#include "common/crypto/AesLib.h"
#include "common/base/Exceptions.h"
#include "common/fs/Stream.h"
#include "common/crypto/ZipCrypto.h"

#include <algorithm>
#include <cstdint>

template <typename TCipher>
class TDecryptingStream : public TStream {
public:
  TDecryptingStream(TStream& Source, TCipher& Crypt, int64_t Length)
      : FSource(Source), FCrypt(Crypt), FRemaining(Length) {}

  int64_t Read(void* Buffer, int64_t Count) override {
    const int64_t n = std::min(Count, FRemaining);
    if (n <= 0) return 0;
    const int64_t got = FSource.Read(Buffer, n);
    if (got > 0) {
      Decrypt(FCrypt, static_cast<uint8_t*>(Buffer), static_cast<size_t>(got));
      FRemaining -= got;
      FPos += got;
    }
    return got;
  }
  int64_t Write(const void*, int64_t) override { throw EStreamError("Stream write error"); }
  int64_t Seek(int64_t Offset, int Origin) override {
    if (Origin != soCurrent || Offset > 0 || FPos + Offset < 0) throw EStreamError("Stream seek error");
    FPos += Offset;
    return FPos;
  }
  int64_t Size() override { return FPos + FRemaining; }

  // False when the source ends early.
  bool Drain(uint8_t* Buffer, int64_t BufSize) {
    while (FRemaining > 0) {
      const int64_t got = Read(Buffer, std::min(BufSize, FRemaining));
      if (got <= 0) return false;
    }
    return true;
  }

private:
  static void Decrypt(TEncryption& Crypt, uint8_t* Buffer, size_t Length) { Crypt.DecryptBlock(Buffer, Length); }
  static void Decrypt(TZipCrypto& Crypt, uint8_t* Buffer, size_t Length) { Crypt.Decrypt(Buffer, Length); }

  TStream& FSource;
  TCipher& FCrypt;
  int64_t FRemaining;
  int64_t FPos = 0;
};

