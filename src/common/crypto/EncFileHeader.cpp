/*
 * Reads and writes the optional .enc container header and uses it to decrypt a whole file. Read
 * detects the header by its masked magic. DecryptEncFile then applies any key mode the header
 * carries and hands the bytes after it to TEncryption as one stream.
 */
#include "common/crypto/EncFileHeader.h"

namespace {

constexpr uint32_t kMagic = 0x42455856;  // "VXE" + 0x42, read little-endian
// Clears flag bits 0, 3 and 4 so that the extended bit and key mode do not affect the match; flags
// 0x53 mask to 0x42 and give mode (0x53 >> 3) & 3 = 2.
constexpr uint32_t kMagicMask = 0xE6FFFFFF;
constexpr uint8_t kExtended = 0x01;

uint32_t GetLE32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void PutLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

bool TEncFileHeader::Read(TStream& Source) {
  *this = TEncFileHeader();
  uint8_t buf[10];
  Source.SetPosition(0);
  if (Source.Read(buf, 4) != 4 || (GetLE32(buf) & kMagicMask) != kMagic) {
    // Without a header the stream starts at offset 0 with HeaderSize 0, which is not an error.
    Source.SetPosition(0);
    return true;
  }
  Mode = (buf[3] >> 3) & 3;
  HeaderSize = 4;
  if (buf[3] & kExtended) {
    if (Source.Read(buf + 4, 6) != 6) return false;
    HeaderSize = 10;
    Time = GetLE32(buf + 4);
    Attr = static_cast<uint16_t>(buf[8] | buf[9] << 8);
  }
  return true;
}

void TEncFileHeader::Write(TStream& Dest, int Mode, bool Extended, uint32_t Time, uint16_t Attr) {
  if (Mode < 0 || Mode > 3) throw EStreamError("Invalid key mode for an encrypted file header");
  uint8_t buf[10] = {'V', 'X', 'E'};
  buf[3] = static_cast<uint8_t>(0x42 | Mode << 3 | (Extended ? kExtended : 0));
  PutLE32(buf + 4, Time);
  buf[8] = static_cast<uint8_t>(Attr);
  buf[9] = static_cast<uint8_t>(Attr >> 8);
  Dest.WriteBuffer(buf, Extended ? 10 : 4);
}

TOpResult DecryptEncFile(TEncryption& Crypt, TStream& Source, TStream* Dest,
                         TEncFileHeader& Header, bool SpeedLimit, const TStatusEvent& Cancel) {
  int64_t size;
  try {
    if (!Header.Read(Source)) return orError;
    size = Source.Size();
  } catch (const Exception&) {
    return orError;
  }
  if (Header.Mode != 0) Crypt.SetKeyMode(Header.Mode);
  return Crypt.DecryptStreamEx(Source, Dest, size - Header.HeaderSize, SpeedLimit, Cancel);
}
