#pragma once
// Structures of zip archives as the reader keeps them, and the reader's
// exception. The reader's codes are copy error codes (CopyErrors.h) with
// the operation ceOpZip.
#include "common/base/Exceptions.h"
#include "common/fs/FileTimes.h"
#include "restore/copy/CopyErrors.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t ZipLocalSignature = 0x04034B50;
inline constexpr uint32_t ZipCentralSignature = 0x02014B50;
inline constexpr uint32_t ZipEndSignature = 0x06054B50;
inline constexpr uint32_t Zip64EndSignature = 0x06064B50;
inline constexpr uint32_t Zip64LocatorSignature = 0x07064B50;
inline constexpr uint32_t ZipSplitMarker = 0x08074B50;

inline constexpr int ZipEndSize = 22;
inline constexpr int Zip64LocatorSize = 20;
inline constexpr int Zip64EndSize = 56;
inline constexpr int ZipCentralSize = 46;
inline constexpr int ZipLocalSize = 30;

// General-purpose flag bits.
inline constexpr uint16_t gpEncrypted = 0x0001;
inline constexpr uint16_t gpDataDescriptor = 0x0008;
inline constexpr uint16_t gpSingleEntry = 0x0080;
inline constexpr uint16_t gpEncryptedName = 0x0100;
inline constexpr uint16_t gpUtf8 = 0x0800;

// Extra field tags.
inline constexpr uint16_t exZip64 = 0x0001;
inline constexpr uint16_t exNtfsTime = 0x000A;
inline constexpr uint16_t exUnixTime = 0x5455;
inline constexpr uint16_t exAes = 0x9901;
inline constexpr uint16_t exEncName = 0x9909;

inline constexpr uint16_t cmStored = 0;
inline constexpr uint16_t cmDeflate = 8;
inline constexpr uint16_t cmAes = 99;

// "version made by" host of archives written on Unix: the high word of the
// external attributes holds the mode bits.
inline constexpr int ZipHostUnix = 3;

// The AES extra field.
struct TPKExtraEncField {
  uint16_t Tag = exAes;
  uint16_t ESize = 7;
  uint16_t Version = 2;
  char Vendor[2] = {'A', 'E'};
  uint8_t Mode = 3;
  uint16_t Method = cmDeflate;
};

// One entry of the central directory. Archives hold hundreds of thousands
// of them, so an entry is small and fixed in size: no vtable, no
// extra-field copy, and its names live in the reader's name buffer
// (TZipRead::Filename, RawName).
class TPkHeader {
public:
  int64_t Offset = 0;
  int64_t CSize = 0;
  int64_t USize = 0;
  FILETIME MTime = 0;        // exact last-write time (UTC) from a time field; 0: none
  uint32_t TimeStamp = 0;    // FAT date (high word) and time (low word)
  uint32_t CRC = 0;
  uint32_t ExtAttr = 0;      // all 32 bits of the external attributes
  uint32_t NamePos = 0;      // where the reader keeps the entry's names
  uint16_t GpFlag = 0;
  uint16_t Attr = 0;         // Windows attributes
  uint16_t CompMethod = 0;
  uint16_t Segment = 0;
  uint16_t EncMeth = 0;      // method of an AES entry's data
  uint16_t MadeBy = 0;       // "version made by"; the host is the high byte
  uint8_t EncMode = 0;       // AES key mode
  uint8_t EncVers = 0;       // AES field version (AE-1, AE-2)
  bool IsDir = false;
  bool UnsafeName = false;   // the name would leave the destination

  int Host() const { return MadeBy >> 8; }
  // Permission bits of an archive made on Unix; 0 when there are none.
  uint32_t UnixMode() const;
  // An entry stored as a link (zip -y): its data are the link text.
  bool IsLink() const;
};
static_assert(sizeof(TPkHeader) <= 64, "a directory entry stays within one cache line");

// The local header of one entry.
struct TZipFileInfo {
  std::string Filename;
  std::string RawName;  // the name's bytes as stored
  uint16_t Flag = 0;
  uint16_t Method = 0;
  uint32_t TimeStamp = 0;
  uint32_t Crc = 0;
  int64_t CSize = 0;
  int64_t USize = 0;
  int32_t KeyMode = 0;
  // Actual method of an AES entry (the method of its AES field).
  uint16_t EncMethod = cmDeflate;
};

// Internal failure of a reader step: a message number and a system text.
struct TZipFailure {
  explicit TZipFailure(uint32_t ANumber, std::string ASysMsg = "")
      : Number(ANumber), SysMsg(std::move(ASysMsg)) {}
  uint32_t Number;
  std::string SysMsg;
};

class EZipError : public EInOutError {
public:
  // ZipError = ErrCode or'ed with the zip operation flag.
  EZipError(const std::string& ErrString, uint32_t ErrCode, const std::string& ASysErrMsg = "");
  uint32_t ZipError;
  uint32_t SysError = 0;
  std::string SysErrorMsg;
};
