#pragma once
// Names of many entries in one growing block of bytes: an entry keeps the
// offset of its names instead of strings of its own, so a directory of a
// few hundred thousand entries costs little more than its name bytes.
// Lengths are stored in front of the bytes as variable-length counts.
#include <cstddef>
#include <cstdint>
#include <string_view>

class TNameBuffer {
public:
  TNameBuffer() = default;
  ~TNameBuffer();
  TNameBuffer(const TNameBuffer&) = delete;
  TNameBuffer& operator=(const TNameBuffer&) = delete;

  size_t Size() const { return FSize; }
  void Clear();
  // Appends a count (7 bits a byte) or a counted string; returns where it
  // starts.
  size_t AppendCount(uint64_t Value);
  size_t AppendString(std::string_view Text);

  // Read back from Pos, which then points behind what was read. Pos must
  // be a position an append returned or one a read left.
  uint64_t ReadCount(size_t& Pos) const;
  std::string_view ReadString(size_t& Pos) const;
  // Len bytes at Pos, without a count.
  std::string_view Bytes(size_t Pos, size_t Len) const { return {FData + Pos, Len}; }

private:
  void Append(const char* Data, size_t Len);

  // Grown with realloc, which moves large blocks by remapping pages
  // rather than copying them.
  char* FData = nullptr;
  size_t FSize = 0;
  size_t FCapacity = 0;
};
