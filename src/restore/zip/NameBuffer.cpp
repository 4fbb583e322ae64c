/*
 * Keeps one byte block with malloc, realloc and free. Counts are stored as little-endian base-128
 * varints, and strings as a count followed by their raw bytes. Appends return the starting offset;
 * reads take such an offset by reference and advance it, so a sequence is read back in the order
 * it was written.
 */
#include "restore/zip/NameBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

TNameBuffer::~TNameBuffer() { std::free(FData); }

void TNameBuffer::Clear() {
  std::free(FData);
  FData = nullptr;
  FSize = FCapacity = 0;
}

void TNameBuffer::Append(const char* Data, size_t Len) {
  // Growth starts at 4096 bytes and doubles until Len fits. Example: a full 4096-byte block and
  // Len 10000 grow to 8192, then to 16384.
  if (Len > FCapacity - FSize) {
    size_t capacity = FCapacity < 4096 ? 4096 : FCapacity;
    while (Len > capacity - FSize) capacity *= 2;
    auto* grown = static_cast<char*>(std::realloc(FData, capacity));
    if (!grown) throw std::bad_alloc();
    FData = grown;
    FCapacity = capacity;
  }
  if (Len) std::memcpy(FData + FSize, Data, Len);
  FSize += Len;
}

size_t TNameBuffer::AppendCount(uint64_t Value) {
  const size_t pos = FSize;
  char bytes[10];
  size_t n = 0;
  do {
    // The low seven bits come first, with the high bit set while more follow; 300 becomes 0xAC
    // 0x02. Ten bytes cover all 64 bits.
    bytes[n++] = static_cast<char>((Value & 0x7F) | (Value > 0x7F ? 0x80 : 0));
    Value >>= 7;
  } while (Value);
  Append(bytes, n);
  return pos;
}

size_t TNameBuffer::AppendString(std::string_view Text) {
  const size_t pos = AppendCount(Text.size());
  Append(Text.data(), Text.size());
  return pos;
}

uint64_t TNameBuffer::ReadCount(size_t& Pos) const {
  uint64_t value = 0;
  for (int shift = 0;; shift += 7) {
    const auto b = static_cast<uint8_t>(FData[Pos++]);
    value |= static_cast<uint64_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) return value;
  }
}

std::string_view TNameBuffer::ReadString(size_t& Pos) const {
  const auto len = static_cast<size_t>(ReadCount(Pos));
  const std::string_view s(FData + Pos, len);
  Pos += len;
  return s;
}
