#pragma once
// Inflating raw deflate data for the copy workers, and the CRC-32 that
// checks what they write. The inflating steps themselves are members of
// TCopyThread (CopyThread.h): they share its buffer, progress and cancel.
#include <cstddef>
#include <cstdint>

// Inflate implementations: zlib always, ISA-L when built with it.
enum class TInflateEngine { Zlib, Isal };
bool IsalAvailable();
// ISA-L when available, unless ARCAVO_INFLATE=zlib is set.
TInflateEngine DefaultInflateEngine();

// The gzip CRC-32 of Len bytes continued from Crc.
uint32_t UpdateGzipCrc(uint32_t Crc, const uint8_t* Data, size_t Len);
