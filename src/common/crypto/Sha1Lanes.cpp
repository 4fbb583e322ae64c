#include "common/crypto/Sha1Lanes.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>

namespace {

#define AV_SHA_TARGET __attribute__((target("sha,sse4.1")))

struct TLane {
  __m128i Abcd, E, Prev, W[4];
};

// Rounds 4G .. 4G+3 of one lane; W[G % 4] holds the message words of the
// group, the next ones are scheduled here. All indices are constants, so
// everything stays in registers.
template <int G>
AV_SHA_TARGET __attribute__((always_inline)) inline void Group(TLane& l) {
  l.Prev = l.Abcd;
  l.Abcd = _mm_sha1rnds4_epu32(l.Abcd, l.E, G / 5);
  if constexpr (G < 19) {
    __m128i& next = l.W[(G + 1) % 4];
    if constexpr (G + 1 >= 4)
      next = _mm_sha1msg2_epu32(
          _mm_xor_si128(_mm_sha1msg1_epu32(next, l.W[(G + 2) % 4]), l.W[(G + 3) % 4]), l.W[G % 4]);
    l.E = _mm_sha1nexte_epu32(l.Prev, next);
  }
}

// PBKDF2 in registers: every iteration hashes the 20-byte value of the
// previous one behind a fixed pad, so its message block is the previous
// state itself (the state vectors already hold the words in block order),
// the padding word and the bit length. Nothing goes through memory.
struct TPadState {
  __m128i Abcd, E;  // E: e in element 3, the rest zero
};

AV_SHA_TARGET inline TPadState LoadState(const uint32_t h[5]) {
  return {_mm_set_epi32(static_cast<int>(h[0]), static_cast<int>(h[1]), static_cast<int>(h[2]),
                        static_cast<int>(h[3])),
          _mm_set_epi32(static_cast<int>(h[4]), 0, 0, 0)};
}

AV_SHA_TARGET inline void StoreState(const TPadState& s, uint32_t h[5]) {
  h[0] = static_cast<uint32_t>(_mm_extract_epi32(s.Abcd, 3));
  h[1] = static_cast<uint32_t>(_mm_extract_epi32(s.Abcd, 2));
  h[2] = static_cast<uint32_t>(_mm_extract_epi32(s.Abcd, 1));
  h[3] = static_cast<uint32_t>(_mm_extract_epi32(s.Abcd, 0));
  h[4] = static_cast<uint32_t>(_mm_extract_epi32(s.E, 3));
}

template <int G, int N>
AV_SHA_TARGET __attribute__((always_inline)) inline void GroupsOf(TLane (&l)[N]) {
  for (int i = 0; i < N; ++i) Group<G>(l[i]);
  if constexpr (G < 19) GroupsOf<G + 1, N>(l);
}

// One compression per lane of the block made from v[i] on the state init;
// the result replaces v[i].
template <int N>
AV_SHA_TARGET __attribute__((always_inline)) inline void CompressPadded(const TPadState& init, TPadState (&v)[N]) {
  const __m128i pad = _mm_set_epi32(0, static_cast<int>(0x80000000u), 0, 0);
  const __m128i length = _mm_set_epi32(0, 0, 0, (64 + 20) * 8);
  TLane l[N];
  for (int i = 0; i < N; ++i) {
    l[i].W[0] = v[i].Abcd;
    l[i].W[1] = _mm_or_si128(v[i].E, pad);
    l[i].W[2] = _mm_setzero_si128();
    l[i].W[3] = length;
    l[i].Abcd = init.Abcd;
    l[i].E = _mm_add_epi32(init.E, l[i].W[0]);
  }
  GroupsOf<0, N>(l);
  for (int i = 0; i < N; ++i) {
    v[i].Abcd = _mm_add_epi32(l[i].Abcd, init.Abcd);
    v[i].E = _mm_sha1nexte_epu32(l[i].Prev, init.E);
  }
}

template <int N>
AV_SHA_TARGET void IterateLanes(const uint32_t ipad[5], const uint32_t opad[5], unsigned Iterations,
                                uint32_t u[][5], uint32_t t[][5]) {
  const TPadState inner = LoadState(ipad), outer = LoadState(opad);
  TPadState v[N], sum[N];
  for (int i = 0; i < N; ++i) sum[i] = v[i] = LoadState(u[i]);
  for (unsigned k = 1; k < Iterations; ++k) {
    CompressPadded<N>(inner, v);
    CompressPadded<N>(outer, v);
    for (int i = 0; i < N; ++i) {
      sum[i].Abcd = _mm_xor_si128(sum[i].Abcd, v[i].Abcd);
      sum[i].E = _mm_xor_si128(sum[i].E, v[i].E);
    }
  }
  for (int i = 0; i < N; ++i) StoreState(sum[i], t[i]);
  // Register copies are gone with the frame; the caller wipes u and t.
}

}  // namespace

bool Sha1LanesAvailable() {
  static const bool available = [] {
    unsigned a, b, c, d;
    // Leaf 1 ECX bit 19: SSE4.1; leaf 7 EBX bit 29: SHA.
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & (1u << 19))) return false;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & (1u << 29)) != 0;
  }();
  return available;
}

AV_SHA_TARGET void Pbkdf2IterateLanes(const uint32_t ipad[5], const uint32_t opad[5], unsigned Iterations,
                                      int Lanes, uint32_t u[][5], uint32_t t[][5]) {
  if (Lanes == 1)
    IterateLanes<1>(ipad, opad, Iterations, u, t);
  else
    IterateLanes<2>(ipad, opad, Iterations, u, t);
}

#else

bool Sha1LanesAvailable() { return false; }
void Pbkdf2IterateLanes(const uint32_t*, const uint32_t*, unsigned, int, uint32_t (*)[5], uint32_t (*)[5]) {}

#endif
