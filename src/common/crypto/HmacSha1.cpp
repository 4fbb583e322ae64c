// The legacy SHA1_* calls are the only public access to the single-block
// function (SHA1_Transform); they are deprecated in OpenSSL 3 but kept.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "common/crypto/HmacSha1.h"

#include "common/crypto/Sha1Lanes.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr size_t kBlock = 64;

inline void PutBE32(uint8_t* p, uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
  std::memcpy(p, &v, 4);
}

// The five state words as the big-endian start of a message block.
inline void PutWords(uint8_t* p, const uint32_t h[5]) {
  PutBE32(p, h[0]); PutBE32(p + 4, h[1]); PutBE32(p + 8, h[2]); PutBE32(p + 12, h[3]);
  PutBE32(p + 16, h[4]);
}

inline void GetState(const SHA_CTX& c, uint32_t h[5]) {
  h[0] = c.h0; h[1] = c.h1; h[2] = c.h2; h[3] = c.h3; h[4] = c.h4;
}

inline void SetState(SHA_CTX& c, const uint32_t h[5]) {
  c.h0 = h[0]; c.h1 = h[1]; c.h2 = h[2]; c.h3 = h[3]; c.h4 = h[4];
}

}  // namespace

void THmacSha1Key::SetKey(const void* Key, size_t Len) {
  uint8_t k[kBlock] = {};
  if (Len > kBlock) {
    SHA1(static_cast<const uint8_t*>(Key), Len, k);
  } else if (Len) {
    std::memcpy(k, Key, Len);
  }
  uint8_t pad[kBlock];
  for (size_t i = 0; i < kBlock; ++i) pad[i] = k[i] ^ 0x36;
  SHA1_Init(&Inner);
  SHA1_Update(&Inner, pad, kBlock);
  for (size_t i = 0; i < kBlock; ++i) pad[i] = k[i] ^ 0x5C;
  SHA1_Init(&Outer);
  SHA1_Update(&Outer, pad, kBlock);
  OPENSSL_cleanse(k, sizeof k);
  OPENSSL_cleanse(pad, sizeof pad);
}

void THmacSha1Key::Wipe() {
  OPENSSL_cleanse(&Inner, sizeof Inner);
  OPENSSL_cleanse(&Outer, sizeof Outer);
}

void THmacSha1::Init(const THmacSha1Key& Key) {
  FCtx = Key.Inner;
  FOuter = Key.Outer;
}

void THmacSha1::Update(const void* Data, size_t Len) { SHA1_Update(&FCtx, Data, Len); }

void THmacSha1::Final(uint8_t Mac[SHA1_DIGEST_SIZE]) {
  uint8_t inner[SHA1_DIGEST_SIZE];
  SHA1_Final(inner, &FCtx);
  SHA1_Update(&FOuter, inner, sizeof inner);
  SHA1_Final(Mac, &FOuter);
  OPENSSL_cleanse(inner, sizeof inner);
}

void THmacSha1::Wipe() {
  OPENSSL_cleanse(&FCtx, sizeof FCtx);
  OPENSSL_cleanse(&FOuter, sizeof FOuter);
}

namespace {

// U1 = HMAC(password, salt || index) as five words.
void FirstU(const THmacSha1Key& Password, const uint8_t* Salt, size_t SaltLen, uint32_t Index, uint32_t u[5]) {
  uint8_t be[4], digest[SHA1_DIGEST_SIZE];
  PutBE32(be, Index);
  THmacSha1 first;
  first.Init(Password);
  first.Update(Salt, SaltLen);
  first.Update(be, sizeof be);
  first.Final(digest);
  for (int w = 0; w < 5; ++w)
    u[w] = (uint32_t{digest[4 * w]} << 24) | (uint32_t{digest[4 * w + 1]} << 16) |
           (uint32_t{digest[4 * w + 2]} << 8) | digest[4 * w + 3];
  OPENSSL_cleanse(digest, sizeof digest);
}

// Every iteration after the first hashes a 20-byte value, i.e. one 64-byte
// block behind the 64-byte pad: the value, 0x80, zeros, the bit length 672.
void InitBlock(uint8_t block[kBlock]) {
  std::memset(block, 0, kBlock);
  block[SHA1_DIGEST_SIZE] = 0x80;
  PutBE32(block + kBlock - 4, (kBlock + SHA1_DIGEST_SIZE) * 8);
}

// T = U1 ^ U2 ^ ... for one output block, with OpenSSL's single block step.
void IterateOne(const uint32_t ipad[5], const uint32_t opad[5], unsigned Iterations, uint32_t u[5], uint32_t t[5]) {
  uint8_t block[kBlock];
  InitBlock(block);
  SHA_CTX ctx{};
  std::memcpy(t, u, 5 * sizeof(uint32_t));
  for (unsigned i = 1; i < Iterations; ++i) {
    PutWords(block, u);
    SetState(ctx, ipad);
    SHA1_Transform(&ctx, block);
    GetState(ctx, u);
    PutWords(block, u);
    SetState(ctx, opad);
    SHA1_Transform(&ctx, block);
    GetState(ctx, u);
    t[0] ^= u[0]; t[1] ^= u[1]; t[2] ^= u[2]; t[3] ^= u[3]; t[4] ^= u[4];
  }
  OPENSSL_cleanse(block, sizeof block);
  OPENSSL_cleanse(&ctx, sizeof ctx);
}

}  // namespace

void Pbkdf2HmacSha1(const THmacSha1Key& Password, const uint8_t* Salt, size_t SaltLen,
                    unsigned Iterations, uint8_t* Out, size_t OutLen) {
  uint32_t ipad[5], opad[5];
  GetState(Password.Inner, ipad);
  GetState(Password.Outer, opad);
  const bool lanes = Sha1LanesAvailable();
  // Two output blocks side by side where the processor allows; four would
  // not fit the sixteen SHA-capable registers and run slower.
  constexpr int MaxLanes = 2;
  uint32_t u[MaxLanes][5], t[MaxLanes][5];
  uint8_t digest[SHA1_DIGEST_SIZE];
  for (uint32_t index = 1; OutLen > 0;) {
    const size_t blocks = (OutLen + SHA1_DIGEST_SIZE - 1) / SHA1_DIGEST_SIZE;
    const int count = lanes ? static_cast<int>(std::min<size_t>(blocks, MaxLanes)) : 1;
    for (int l = 0; l < count; ++l) FirstU(Password, Salt, SaltLen, index + l, u[l]);
    if (lanes)
      Pbkdf2IterateLanes(ipad, opad, Iterations, count, u, t);
    else
      IterateOne(ipad, opad, Iterations, u[0], t[0]);
    for (int l = 0; l < count; ++l) {
      const size_t n = std::min(OutLen, SHA1_DIGEST_SIZE);
      for (int w = 0; w < 5; ++w) PutBE32(digest + 4 * w, t[l][w]);
      std::memcpy(Out, digest, n);
      Out += n;
      OutLen -= n;
    }
    index += static_cast<uint32_t>(count);
  }
  OPENSSL_cleanse(digest, sizeof digest);
  OPENSSL_cleanse(u, sizeof u);
  OPENSSL_cleanse(t, sizeof t);
  OPENSSL_cleanse(ipad, sizeof ipad);
  OPENSSL_cleanse(opad, sizeof opad);
}
