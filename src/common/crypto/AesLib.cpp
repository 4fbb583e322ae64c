/*
 * Encrypts and decrypts streams under a password. TCrypt keeps a length-capped password copy, its
 * key, the key mode and a work buffer; StartStream initialises the cipher context from these with
 * a salt and yields a verifier. An encrypted stream is a header of salt and verifier, the data in
 * buffer-sized blocks and a MAC trailer. WriteHeader and ReadHeader run StartStream before any
 * block, and the MAC is taken after the last one.
 */
#include "common/crypto/AesLib.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>

// Empty passwords give 0, which SetKeyMode resolves by length. Passwords under 16 characters give
// 1, and all others give 3.
int DefaultKeyMode(const std::string& Password) {
  if (Password.empty()) return 0;
  return Password.size() < 16 ? 1 : 3;
}

TCrypt::TCrypt(const std::string& Password, int AMode, uint32_t ABufSize)
    : CBufSize(std::max<uint32_t>(ABufSize, 1)), CBuffer(new uint8_t[CBufSize]) {
  FPwd.assign(Password, 0, std::min(Password.size(), MAX_PASSWORD_LENGTH));
  FPwdKey.SetKey(FPwd.data(), FPwd.size());
  SetKeyMode(AMode);
}

// The password copy and the last data block are wiped before the memory is released.
TCrypt::~TCrypt() {
  OPENSSL_cleanse(FPwd.data(), FPwd.size());
  OPENSSL_cleanse(CBuffer.get(), CBufSize);
}

// Modes 1 to 3 stay as given; other values follow the capped password length, so a length of 40
// gives 2 and 50 gives 3.
void TCrypt::SetKeyMode(int Value) {
  if (Value >= 1 && Value <= 3)
    FMode = Value;
  else if (FPwd.size() < 32)
    FMode = 1;
  else
    FMode = FPwd.size() < 48 ? 2 : 3;
}

void TCrypt::StartStream(const uint8_t* Salt, uint8_t Verifier[PWD_VERIFIER_SIZE]) {
  FCryptCtx.Init(FMode, FPwdKey, Salt, Verifier);
}

void TCrypt::WaitForEvent() const {
  if (FEvent) FEvent->Wait();
}

TEncryption::TEncryption(const std::string& Password, int AMode, uint32_t ABufSize)
    : TCrypt(Password, AMode, ABufSize) {}

void TEncryption::RandomBytes(uint8_t* Buffer, size_t Len) {
  if (RAND_bytes(Buffer, static_cast<int>(Len)) != 1)
    throw Exception("The random generator failed");
}

void TEncryption::Progress(TFileAction Action, int64_t Count, bool SpeedLimit) const {
  if (FOnProgress) FOnProgress(Action, Count, SpeedLimit);
}

bool TEncryption::WriteHeader(TStream& sDest) {
  // StartStream writes the verifier right after the salt, so one write emits both.
  uint8_t header[16 + PWD_VERIFIER_SIZE];
  const size_t saltLen = SaltLength(FMode);
  try {
    RandomBytes(header, saltLen);
    StartStream(header, header + saltLen);
    sDest.WriteBuffer(header, saltLen + PWD_VERIFIER_SIZE);
  } catch (const Exception&) {
    return false;
  }
  return true;
}

void TEncryption::EncryptBlock(void* Buffer, size_t BLen) {
  FCryptCtx.Encrypt(static_cast<uint8_t*>(Buffer), BLen);
}

bool TEncryption::WriteTrailer(TStream& sDest) {
  uint8_t mac[MAC_TRAILER_SIZE];
  FCryptCtx.FinalMac(mac);
  try {
    sDest.WriteBuffer(mac, sizeof mac);
  } catch (const Exception&) {
    return false;
  }
  return true;
}

TOpResult TEncryption::EncryptStreamEx(TStream& sSource, TStream& sDest, bool SpeedLimit,
                                       const TStatusEvent& CancelEncryption) {
  if (!WriteHeader(sDest)) return orError;
  int64_t done = 0;
  int64_t n;
  // A short read ends the loop, so a source that is a multiple of the buffer size ends with an
  // empty block: with an 8-byte buffer, 16 bytes read as 8, 8 and 0.
  do {
    try {
      WaitForEvent();
      n = sSource.Read(CBuffer.get(), CBufSize);
      done += n;
      Progress(acEncrypt, done, SpeedLimit);
      EncryptBlock(CBuffer.get(), static_cast<size_t>(n));
      sDest.WriteBuffer(CBuffer.get(), n);
    } catch (const Exception&) {
      return orError;
    }
    // A cancel returns before the trailer is written.
    if (CancelEncryption && CancelEncryption()) return orUserBreak;
  } while (n == static_cast<int64_t>(CBufSize));
  return WriteTrailer(sDest) ? orOk : orError;
}

bool TEncryption::EncryptStream(TStream& sSource, TStream& sDest, bool SpeedLimit) {
  return EncryptStreamEx(sSource, sDest, SpeedLimit) == orOk;
}

bool TEncryption::ReadHeader(TStream& sSource) {
  uint8_t salt[16], stored[PWD_VERIFIER_SIZE], derived[PWD_VERIFIER_SIZE];
  try {
    sSource.ReadBuffer(salt, SaltLength(FMode));
    StartStream(salt, derived);
    sSource.ReadBuffer(stored, sizeof stored);
  } catch (const Exception&) {
    return false;
  }
  // The first two bytes of the stored and derived verifier must agree; the derived copy is then
  // wiped.
  bool ok = stored[0] == derived[0] && stored[1] == derived[1];
  OPENSSL_cleanse(derived, sizeof derived);
  return ok;
}

void TEncryption::DecryptBlock(void* Buffer, size_t BLen) {
  FCryptCtx.Decrypt(static_cast<uint8_t*>(Buffer), BLen);
}

bool TEncryption::ReadTrailer(TStream& sSource) {
  uint8_t mac[MAC_TRAILER_SIZE], stored[MAC_TRAILER_SIZE];
  FCryptCtx.FinalMac(mac);
  try {
    sSource.ReadBuffer(stored, sizeof stored);
  } catch (const Exception&) {
    return false;
  }
  // CRYPTO_memcmp takes the same time wherever the bytes differ.
  return CRYPTO_memcmp(mac, stored, sizeof mac) == 0;
}

TOpResult TEncryption::DecryptStreamEx(TStream& sSource, TStream* sDest, int64_t SLength,
                                       bool SpeedLimit, const TStatusEvent& CancelDecryption) {
  // A length that cannot hold header and trailer is not such a stream.
  if (SLength < GetHeaderSize() + GetTrailerSize()) return orError;
  if (!ReadHeader(sSource)) return orError;
  // SLength counts header, data and trailer: 100 bytes with an 18-byte header and a 10-byte
  // trailer leave 72 of data. Reads stop there, so the trailer is not decrypted.
  int64_t remaining = SLength - GetHeaderSize() - GetTrailerSize();
  int64_t done = 0;
  while (remaining > 0) {
    try {
      WaitForEvent();
      int64_t n = sSource.Read(CBuffer.get(), std::min<int64_t>(CBufSize, remaining));
      done += n;
      Progress(acDecrypt, done, SpeedLimit);
      // The source ended before the declared length.
      if (n <= 0) return orDamaged;
      DecryptBlock(CBuffer.get(), static_cast<size_t>(n));
      // With no destination the data is only decrypted, and the trailer MAC is still checked.
      if (sDest) sDest->WriteBuffer(CBuffer.get(), n);
      remaining -= n;
    } catch (const Exception&) {
      return orError;
    }
    if (CancelDecryption && CancelDecryption()) return orUserBreak;
  }
  return ReadTrailer(sSource) ? orOk : orDamaged;
}

bool TEncryption::DecryptStream(TStream& sSource, TStream* sDest, int64_t SLength,
                                bool SpeedLimit) {
  return DecryptStreamEx(sSource, sDest, SLength, SpeedLimit) == orOk;
}
