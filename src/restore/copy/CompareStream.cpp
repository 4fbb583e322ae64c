/*
 * Compares decoded data, block by block, with a file opened read-only instead of writing them.
 * Only whether they differed and how far the data went are kept, for Matches and SizeDiffers.
 */
#include "restore/copy/CompareStream.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int64_t CompareBlock = 256 * 1024;
}

TCompareStream::TCompareStream(const std::string& FileName)
    : FFile(std::make_unique<TExtFileStream>(FileName, fmOpenRead | fmShareDenyNone | fmRegularOnly)),
      FBuffer(new uint8_t[CompareBlock]) {}

int64_t TCompareStream::Write(const void* Buffer, int64_t Count) {
  const auto* data = static_cast<const uint8_t*>(Buffer);
  // After the first difference nothing more is read, though FPos still counts every byte.
  for (int64_t done = 0; done < Count && !FDiffers;) {
    const int64_t n = std::min(CompareBlock, Count - done);
    const int64_t got = FFile->Read(FBuffer.get(), n);
    if (got != n || std::memcmp(FBuffer.get(), data + done, static_cast<size_t>(n)) != 0) FDiffers = true;
    done += n;
  }
  FPos += Count;
  return Count;
}

int64_t TCompareStream::Seek(int64_t Offset, int Origin) {
  // Only asked where it stands.
  if (Offset != 0 || Origin != soCurrent) throw EStreamError("seek on a comparing stream");
  return FPos;
}

bool TCompareStream::Matches() { return !FDiffers && !SizeDiffers(); }
