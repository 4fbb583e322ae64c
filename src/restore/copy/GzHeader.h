#pragma once
// Reading gzip member headers, with the backup program's extra subfields:
// 1 (compressed and uncompressed size, 64-bit each) and "VX" (key mode of
// encrypted data, announced by FLG bit 5).
#include "common/fs/Stream.h"

#include <cstdint>
#include <string>

struct TGzFileInfo {
  std::string Filename;   // name stored in the header
  uint32_t UnixTime = 0;  // stored modification time
  uint16_t Attr = 0;      // attributes of the .gz file itself
  int64_t Count = 0;      // members: always 1
  int64_t CSize = 0;      // compressed data length
  int64_t USize = 0;      // uncompressed size
  bool Encrypted = false;
  int32_t EncMode = -1;   // key mode of encrypted data; -1: not encrypted
};

// Longest stored name accepted; a longer one makes the header unreadable.
inline constexpr size_t GzMaxNameLength = 65535;

// Reads the header at the start of Source and leaves Source at the first
// byte of the compressed data. 0 on success, 8 when the signature is wrong,
// 4 when the header cannot be read (too short, lengths that do not fit,
// no room for the 8-byte trailer). Without subfield 1, CSize is everything
// up to the trailer and USize the trailer's ISIZE. UsizeFromHeader tells
// whether USize came from subfield 1 (a 64-bit size rather than ISIZE).
int ReadGzHeader(TStream& Source, std::string& Filename, uint32_t& UnixTime, int64_t& CSize,
                 int64_t& USize, int32_t& EncMode, bool* UsizeFromHeader = nullptr);

// Header information of a .gz file; false if it cannot be opened or read.
bool GetGzFileInfo(const std::string& FileName, TGzFileInfo& Info);

// By extension, without regard to case.
bool IsGzFile(const std::string& FileName);
bool IsGzeFile(const std::string& FileName);
bool IsEncFile(const std::string& FileName);
bool IsZipFile(const std::string& FileName);
