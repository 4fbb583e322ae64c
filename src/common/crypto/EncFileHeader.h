#pragma once
// Container header of encrypted files (.enc), little-endian:
//   "VXE" | flags | [time (4) | attributes (2)]
// flags: base 0x42; bit 0 = extended 10-byte header with time and
// attributes; bits 3-4 = key mode (0: not given). A file without this header
// is one encrypted stream from offset 0.
#include "common/crypto/AesLib.h"
#include "common/fs/Stream.h"

#include <cstdint>

constexpr uint16_t ENC_ATTR_NONE = 0xFFFF;

struct TEncFileHeader {
  int HeaderSize = 0;   // 0, 4 or 10: where the encrypted stream starts
  int Mode = 0;         // 0: not given, the caller's mode applies
  uint32_t Time = 0;    // last-write time, Unix seconds UTC; 0: not given
  uint16_t Attr = ENC_ATTR_NONE;

  // Reads the header from the start of Source and leaves the position at the
  // start of the encrypted stream. False when the flags announce an extended
  // header that the file is too short to hold.
  bool Read(TStream& Source);
  // Writes a header for Mode 0-3: 4 bytes, or 10 with Extended.
  static void Write(TStream& Dest, int Mode, bool Extended, uint32_t Time = 0,
                    uint16_t Attr = ENC_ATTR_NONE);
};

// Decrypts a whole .enc file: reads its header, applies a mode it gives and
// decrypts the rest of Source. Header receives what the container told.
TOpResult DecryptEncFile(TEncryption& Crypt, TStream& Source, TStream* Dest,
                         TEncFileHeader& Header, bool SpeedLimit,
                         const TStatusEvent& Cancel = nullptr);
