/*
 * Runs one encrypted stream. Init derives the AES key, MAC key and verifier from the password pad
 * states and the salt with PBKDF2. Encrypt or Decrypt then XOR the data with keystream that Refill
 * makes in batches, feeding the ciphertext to the HMAC, and FinalMac closes the stream. Init must
 * come before any Encrypt or Decrypt, and each Init restarts the counter and drops leftover
 * keystream.
 */
#include "common/crypto/FCryptContext.h"

#include "common/base/Exceptions.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace {
constexpr unsigned kIterations = 1000;
const char* const kCipherNames[3] = {"AES-128-ECB", "AES-192-ECB", "AES-256-ECB"};
}  // namespace

TFCryptContext::TFCryptContext() : FAes(EVP_CIPHER_CTX_new()) {
  if (!FAes) throw Exception("Out of memory for the AES context");
  std::memset(FKeyStream, 0, sizeof FKeyStream);
  std::memset(FCounters, 0, sizeof FCounters);
}

TFCryptContext::~TFCryptContext() {
  Wipe();
  EVP_CIPHER_CTX_free(FAes);  // the provider clears the key schedule
  for (EVP_CIPHER* c : FCiphers) EVP_CIPHER_free(c);
}

void TFCryptContext::Wipe() {
  OPENSSL_cleanse(FKeyStream, sizeof FKeyStream);
  OPENSSL_cleanse(FCounters, sizeof FCounters);
  FMacKey.Wipe();
  FMac.Wipe();
  FKsLen = FKsPos = 0;
  FCounter = 0;
}

void TFCryptContext::Init(int Mode, const THmacSha1Key& Password, const uint8_t* Salt,
                          uint8_t Verifier[PWD_VERIFIER_SIZE]) {
  if (Mode < 1 || Mode > 3) throw Exception("Invalid AES key mode");
  const size_t keyLen = KeyLength(Mode);
  // Derived bytes are laid out as AES key | MAC key | verifier; mode 3 needs 32 + 32 + 2 = 66
  // bytes from a 16-byte salt, mode 1 needs 34 bytes from 8.
  uint8_t derived[2 * 32 + PWD_VERIFIER_SIZE];
  const size_t derivedLen = 2 * keyLen + PWD_VERIFIER_SIZE;
  Pbkdf2HmacSha1(Password, Salt, SaltLength(Mode), kIterations, derived, derivedLen);

  // Each mode's cipher is fetched once and kept until the destructor frees it.
  EVP_CIPHER*& cipher = FCiphers[Mode - 1];
  if (!cipher) cipher = EVP_CIPHER_fetch(nullptr, kCipherNames[Mode - 1], nullptr);
  bool ok = cipher && EVP_EncryptInit_ex2(FAes, cipher, derived, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_set_padding(FAes, 0) == 1;
  FMacKey.SetKey(derived + keyLen, keyLen);
  FMac.Init(FMacKey);
  std::memcpy(Verifier, derived + 2 * keyLen, PWD_VERIFIER_SIZE);
  // The derived keys are cleansed before the failure check, so they do not stay on the stack when
  // Init throws.
  OPENSSL_cleanse(derived, sizeof derived);
  if (!ok) throw Exception("AES initialisation failed");
  FMode = Mode;
  FCounter = 0;
  FKsLen = FKsPos = 0;
}

// Makes the keystream for at least min(Wanted, batch) more bytes. Bytes 8-15
// of every counter block stay zero, so only the low halves are rewritten.
void TFCryptContext::Refill(size_t Wanted) {
  // Wanted 20 makes 2 blocks, 32 bytes; the 12 unused bytes serve the next call.
  size_t blocks = std::min(kBatchBlocks, (Wanted + 15) / 16);
  uint8_t* b = FCounters;
  for (size_t i = 0; i < blocks; ++i, b += 16) {
    // The pre-increment makes the first block of each stream use counter 1.
    uint64_t ctr = ++FCounter;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(b, &ctr, 8);
    } else {
      for (int k = 0; k < 8; ++k) b[k] = static_cast<uint8_t>(ctr >> (8 * k));
    }
  }
  int outLen = 0;
  const int len = static_cast<int>(blocks * 16);
  if (EVP_EncryptUpdate(FAes, FKeyStream, &outLen, FCounters, len) != 1 || outLen != len)
    throw Exception("AES encryption failed");
  FKsLen = blocks * 16;
  FKsPos = 0;
}

void TFCryptContext::Xor(uint8_t* Data, size_t Len) {
  while (Len > 0) {
    // Leftover keystream is used first, so the way callers split the data never shifts the
    // keystream.
    if (FKsPos == FKsLen) Refill(Len);
    size_t n = std::min(Len, FKsLen - FKsPos);
    const uint8_t* ks = FKeyStream + FKsPos;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t a, b;
      std::memcpy(&a, Data + i, 8);
      std::memcpy(&b, ks + i, 8);
      a ^= b;
      std::memcpy(Data + i, &a, 8);
    }
    for (; i < n; ++i) Data[i] ^= ks[i];
    Data += n;
    Len -= n;
    FKsPos += n;
  }
}

// Both directions walk the data in keystream-sized pieces, so that MAC and
// XOR touch each piece while it is still in the cache.
void TFCryptContext::Encrypt(uint8_t* Data, size_t Len) {
  while (Len > 0) {
    size_t n = std::min(Len, sizeof FKeyStream);
    Xor(Data, n);
    FMac.Update(Data, n);
    Data += n;
    Len -= n;
  }
}

void TFCryptContext::Decrypt(uint8_t* Data, size_t Len) {
  while (Len > 0) {
    size_t n = std::min(Len, sizeof FKeyStream);
    FMac.Update(Data, n);
    Xor(Data, n);
    Data += n;
    Len -= n;
  }
}

void TFCryptContext::FinalMac(uint8_t Mac[MAC_TRAILER_SIZE]) {
  uint8_t full[SHA1_DIGEST_SIZE];
  // The trailer keeps only the first 10 of the 20 HMAC bytes.
  FMac.Final(full);
  std::memcpy(Mac, full, MAC_TRAILER_SIZE);
  OPENSSL_cleanse(full, sizeof full);
}
