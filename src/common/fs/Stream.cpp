/*
 * TStream builds Size, ReadBuffer and WriteBuffer on the Read, Write and Seek of its subclasses.
 * TMemoryStream either owns a growable byte vector or reads through FView into memory it does not
 * own; a non-null FView selects the view and makes Write and SetSize throw. Read, Write and Seek
 * share the single position FPos. Owned bytes are wiped with OPENSSL_cleanse when truncated or
 * destroyed, and the owning constructor also wipes its string parameter after copying it.
 */
#include "common/fs/Stream.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>
#include <limits>

int64_t TStream::Size() {
  int64_t pos = Seek(0, soCurrent);
  int64_t size = Seek(0, soEnd);
  // Size moves to the end and then back, so the caller's position is unchanged.
  Seek(pos, soBeginning);
  return size;
}

void TStream::ReadBuffer(void* Buffer, int64_t Count) {
  // A zero count never calls Read; a short read throws.
  if (Count != 0 && Read(Buffer, Count) != Count) throw EStreamError("Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count) {
  if (Count != 0 && Write(Buffer, Count) != Count) throw EStreamError("Stream write error");
}

TMemoryStream::TMemoryStream(std::string Bytes) : FData(Bytes.begin(), Bytes.end()) {
  OPENSSL_cleanse(Bytes.data(), Bytes.size());
}

TMemoryStream::TMemoryStream(const void* Data, size_t Size)
    : FView(static_cast<const uint8_t*>(Data)), FViewSize(Size) {
  // A view over no bytes still has to refuse writes.
  static const uint8_t empty = 0;
  // A null Data becomes a pointer to a static byte, so FView is non-null and ReadOnly, Write and
  // SetSize still treat the stream as a view.
  if (!FView) FView = &empty, FViewSize = 0;
}

// Memory streams often carry decrypted data: leave nothing behind.
TMemoryStream::~TMemoryStream() {
  if (!FData.empty()) OPENSSL_cleanse(FData.data(), FData.size());
}

const uint8_t* TMemoryStream::Memory() const { return FView ? FView : FData.data(); }

std::string TMemoryStream::Bytes() const {
  return std::string(reinterpret_cast<const char*>(Memory()), DataSize());
}

int64_t TMemoryStream::Read(void* Buffer, int64_t Count) {
  // Seek may move past the end; reading there returns 0.
  if (Count <= 0 || FPos >= DataSize()) return 0;
  size_t n = std::min(static_cast<size_t>(Count), DataSize() - FPos);
  std::memcpy(Buffer, Memory() + FPos, n);
  FPos += n;
  return static_cast<int64_t>(n);
}

int64_t TMemoryStream::Write(const void* Buffer, int64_t Count) {
  if (FView) throw EStreamError("Stream write error: read-only memory stream");
  if (Count <= 0) return 0;
  size_t n = static_cast<size_t>(Count);
  // Writing past the end grows the data, and resize fills the gap between the old end and FPos
  // with zeros.
  if (FPos + n > FData.size()) FData.resize(FPos + n);
  std::memcpy(FData.data() + FPos, Buffer, n);
  FPos += n;
  return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, int Origin) {
  int64_t base;
  switch (Origin) {
    case soBeginning: base = 0; break;
    case soCurrent: base = static_cast<int64_t>(FPos); break;
    case soEnd: base = static_cast<int64_t>(DataSize()); break;
    default: throw EStreamError("Invalid seek origin");
  }
  // The first test stops base + Offset from overflowing; a target past the end is allowed.
  if ((Offset > 0 && base > std::numeric_limits<int64_t>::max() - Offset) || base + Offset < 0)
    throw EStreamError("Invalid stream position");
  FPos = static_cast<size_t>(base + Offset);
  return base + Offset;
}

void TMemoryStream::SetSize(int64_t NewSize) {
  if (FView) throw EStreamError("Stream write error: read-only memory stream");
  if (NewSize < 0) throw EStreamError("Invalid stream size");
  size_t n = static_cast<size_t>(NewSize);
  // The cut-off tail is wiped before resize drops it.
  if (n < FData.size()) OPENSSL_cleanse(FData.data() + n, FData.size() - n);
  FData.resize(n);
  FPos = std::min(FPos, n);
}

void TMemoryStream::Clear() { SetSize(0); }
