#include "common/crypto/Sha1Lanes.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>

namespace {

#define AV_SHA_TARGET __attribute__((target("sha,sse4.1")))

struct TLane {
  __m128i Abcd, E, Prev, W[4];
};

AV_SHA_TARGET inline __m128i LoadWords(const uint8_t* p) {
  const __m128i mask = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), mask);
}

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

// The two lanes side by side, group by group.
template <int G>
AV_SHA_TARGET __attribute__((always_inline)) inline void Groups(TLane& a, TLane& b) {
  Group<G>(a);
  Group<G>(b);
  if constexpr (G < 19) Groups<G + 1>(a, b);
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

AV_SHA_TARGET void Sha1CompressTwo(uint32_t a[5], const uint8_t* blockA, uint32_t b[5], const uint8_t* blockB) {
  uint32_t* states[2] = {a, b};
  const uint8_t* blocks[2] = {blockA, blockB};
  TLane l[2];
  __m128i abcdSave[2], eSave[2];
  for (int i = 0; i < 2; ++i) {
    l[i].Abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(states[i])), 0x1B);
    eSave[i] = _mm_set_epi32(static_cast<int>(states[i][4]), 0, 0, 0);
    abcdSave[i] = l[i].Abcd;
    for (int w = 0; w < 4; ++w) l[i].W[w] = LoadWords(blocks[i] + 16 * w);
    l[i].E = _mm_add_epi32(eSave[i], l[i].W[0]);
  }
  Groups<0>(l[0], l[1]);
  for (int i = 0; i < 2; ++i) {
    const __m128i e = _mm_sha1nexte_epu32(l[i].Prev, eSave[i]);
    const __m128i abcd = _mm_shuffle_epi32(_mm_add_epi32(l[i].Abcd, abcdSave[i]), 0x1B);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(states[i]), abcd);
    states[i][4] = static_cast<uint32_t>(_mm_extract_epi32(e, 3));
  }
}

#else

bool Sha1LanesAvailable() { return false; }
void Sha1CompressTwo(uint32_t*, const uint8_t*, uint32_t*, const uint8_t*) {}

#endif
