#pragma once
// Restores a .gz file (its single gzip member) or, with a key object, a
// .gze file: a gzip member whose deflate data are encrypted. The gzip CRC
// and sizes (or the key object's authentication code) are checked before
// the result replaces the destination.
#include "restore/CopyThread.h"

// Source size up to which the decrypted data of a .gze file stay in memory.
inline constexpr int64_t GzeMemoryLimit = 1048576;

class TGUnZipThread : public TCopyThread {
public:
  TGUnZipThread(const std::string& ASourceName, const std::string& ADestName, TEncryption* AEncryption,
                uint32_t ABufSize = DefaultRestoreBufSize);
  ~TGUnZipThread() override;

  // Whether the last .gze used a temporary file as intermediate store.
  bool UsedTempFile() const { return FUsedTempFile; }

protected:
  void Execute() override;

private:
  uint32_t Gunzip();
  uint32_t InflatePlain(int64_t USize, bool UsizeFromHeader);
  uint32_t DecryptAndInflate(int32_t EncMode, int64_t USize, bool UsizeFromHeader);
  bool FUsedTempFile = false;
};
