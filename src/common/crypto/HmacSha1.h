#pragma once
// HMAC-SHA1 and PBKDF2-HMAC-SHA1 on top of OpenSSL's SHA-1 block function.
// The inner and outer pad states are computed once per key, so that every
// PBKDF2 iteration costs exactly two SHA-1 block operations.
#include <openssl/sha.h>

#include <cstddef>
#include <cstdint>

constexpr size_t SHA1_DIGEST_SIZE = 20;

// Pad states of one HMAC key; wiped on destruction.
class THmacSha1Key {
public:
  THmacSha1Key() = default;
  THmacSha1Key(const void* Key, size_t Len) { SetKey(Key, Len); }
  ~THmacSha1Key() { Wipe(); }
  THmacSha1Key(const THmacSha1Key&) = delete;
  THmacSha1Key& operator=(const THmacSha1Key&) = delete;

  void SetKey(const void* Key, size_t Len);
  void Wipe();

  SHA_CTX Inner{};  // after the 64-byte block key XOR 0x36
  SHA_CTX Outer{};  // after the 64-byte block key XOR 0x5C
};

class THmacSha1 {
public:
  ~THmacSha1() { Wipe(); }
  void Init(const THmacSha1Key& Key);
  void Update(const void* Data, size_t Len);
  void Final(uint8_t Mac[SHA1_DIGEST_SIZE]);
  void Wipe();

private:
  SHA_CTX FCtx{};
  SHA_CTX FOuter{};
};

// PBKDF2 (RFC 8018) with HMAC-SHA1 keyed by Password.
void Pbkdf2HmacSha1(const THmacSha1Key& Password, const uint8_t* Salt, size_t SaltLen,
                    unsigned Iterations, uint8_t* Out, size_t OutLen);
