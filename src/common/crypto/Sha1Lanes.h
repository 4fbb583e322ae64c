#pragma once
// SHA-1 compression of two independent blocks at once with the processor's
// SHA instructions: the rounds of one block wait on each other, so a
// second block fills the gaps. PBKDF2 uses it for its output blocks.
#include <cstdint>

// The processor has the SHA extensions (checked once).
bool Sha1LanesAvailable();
// Compresses blockA into the state a (h0..h4) and blockB into b. Only
// when Sha1LanesAvailable().
void Sha1CompressTwo(uint32_t a[5], const uint8_t* blockA, uint32_t b[5], const uint8_t* blockB);
// PBKDF2-HMAC-SHA1 iterations 2 .. Iterations of Lanes (1 to 4) output
// blocks at once, kept in registers: u[i] holds U1 of block i, t[i]
// receives its T. ipad and opad are the HMAC key's inner and outer states
// after their pad block. Only when Sha1LanesAvailable().
void Pbkdf2IterateLanes(const uint32_t ipad[5], const uint32_t opad[5], unsigned Iterations, int Lanes,
                        uint32_t u[][5], uint32_t t[][5]);
