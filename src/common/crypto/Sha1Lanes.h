#pragma once
// PBKDF2-HMAC-SHA1 on the processor's SHA instructions, two output blocks
// at once: the rounds of one block wait on each other, so a second block
// fills the gaps.
#include <cstdint>

// The processor has the SHA extensions (checked once).
bool Sha1LanesAvailable();
// PBKDF2-HMAC-SHA1 iterations 2 .. Iterations of Lanes (1 or 2) output
// blocks at once, kept in registers: u[i] holds U1 of block i, t[i]
// receives its T. ipad and opad are the HMAC key's inner and outer states
// after their pad block. Only when Sha1LanesAvailable().
void Pbkdf2IterateLanes(const uint32_t ipad[5], const uint32_t opad[5], unsigned Iterations, int Lanes,
                        uint32_t u[][5], uint32_t t[][5]);
