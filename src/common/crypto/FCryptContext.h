#pragma once
// State of one encrypted stream: AES key schedule, little-endian block
// counter, keystream, HMAC-SHA1 over the ciphertext.
//
// The counter is the first 8 bytes of the block as a little-endian integer
// (bytes 8-15 zero), starting at 1. This is not OpenSSL's big-endian CTR mode,
// so the keystream is made by encrypting a batch of counter blocks with
// AES-ECB through EVP (which uses AES-NI where the CPU has it).
#include "common/crypto/HmacSha1.h"

#include <cstddef>
#include <cstdint>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;
typedef struct evp_cipher_st EVP_CIPHER;

constexpr size_t MAC_TRAILER_SIZE = 10;
constexpr size_t PWD_VERIFIER_SIZE = 2;

inline constexpr size_t KeyLength(int Mode) { return 8 * Mode + 8; }
inline constexpr size_t SaltLength(int Mode) { return 4 * Mode + 4; }

class TFCryptContext {
public:
  TFCryptContext();
  ~TFCryptContext();
  TFCryptContext(const TFCryptContext&) = delete;
  TFCryptContext& operator=(const TFCryptContext&) = delete;

  // Derives the keys for Mode (1-3) from the password pad states and the
  // salt (SaltLength(Mode) bytes) and starts a new stream.
  void Init(int Mode, const THmacSha1Key& Password, const uint8_t* Salt,
            uint8_t Verifier[PWD_VERIFIER_SIZE]);
  void Encrypt(uint8_t* Data, size_t Len);  // XOR, then MAC the ciphertext
  void Decrypt(uint8_t* Data, size_t Len);  // MAC the ciphertext, then XOR
  void FinalMac(uint8_t Mac[MAC_TRAILER_SIZE]);
  int Mode() const { return FMode; }

private:
  void Xor(uint8_t* Data, size_t Len);
  void Refill(size_t Wanted);
  void Wipe();

  static constexpr size_t kBatchBlocks = 1024;  // 16 KiB of keystream per ECB call
  EVP_CIPHER_CTX* FAes = nullptr;
  EVP_CIPHER* FCiphers[3] = {};
  int FMode = 0;
  uint64_t FCounter = 0;
  size_t FKsLen = 0;  // valid keystream bytes
  size_t FKsPos = 0;  // next unused keystream byte
  THmacSha1Key FMacKey;
  THmacSha1 FMac;
  alignas(64) uint8_t FCounters[kBatchBlocks * 16];
  alignas(64) uint8_t FKeyStream[kBatchBlocks * 16];
};
