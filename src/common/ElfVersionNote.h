#pragma once
// Reads the version strings that the build writes into every program as the
// ELF note section ".note.arcavo.version" (note name "Arcavo", type 1, the
// descriptor a sequence of NUL-terminated "Key=Value" strings).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

using TVersionValues = std::map<std::string, std::string>;

// Reads Size bytes at Offset into Dest; false when they are not all there.
using TByteReader = std::function<bool(uint64_t Offset, size_t Size, void* Dest)>;

// Finds the version note in an ELF image of FileSize bytes (32 or 64 bit,
// either byte order) and returns its key/value pairs. Every length and
// offset is checked against FileSize: malformed input gives false.
bool ReadElfVersionNote(const TByteReader& Read, uint64_t FileSize, TVersionValues& Values);

// The same over a buffer in memory.
bool ReadElfVersionNote(const void* Data, size_t Size, TVersionValues& Values);
