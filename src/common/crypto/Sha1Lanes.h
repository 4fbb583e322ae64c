#pragma once
// SHA-1 compression of two independent blocks at once with the processor's
// SHA instructions: the rounds of one block wait on each other, so a
// second block fills the gaps. PBKDF2 uses it for two output blocks.
#include <cstdint>

// The processor has the SHA extensions (checked once).
bool Sha1LanesAvailable();
// Compresses blockA into the state a (h0..h4) and blockB into b. Only
// when Sha1LanesAvailable().
void Sha1CompressTwo(uint32_t a[5], const uint8_t* blockA, uint32_t b[5], const uint8_t* blockB);
