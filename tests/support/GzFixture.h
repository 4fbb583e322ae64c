#pragma once
// Writer for gzip fixtures as the backup program makes them: stored name,
// time and OS byte, the extra subfields 1 (64-bit sizes) and "VX" (key
// mode), and encrypted deflate data (.gze).
#include <cstdint>
#include <string>

struct TGzFixtureOptions {
  bool HasName = false;      // FLG.FNAME with Name
  std::string Name;          // raw bytes as stored
  uint8_t Os = 11;           // 0 = FAT (ANSI name), 3 = Unix, 11 = NTFS
  uint32_t MTime = 0;
  bool SizeField = false;    // subfield 1 with the compressed and uncompressed size
  int64_t USizeOverride = -1;  // a different USize in subfield 1
  std::string OtherSubfields;  // raw subfields (id, length, data) placed first
  std::string Comment;       // FLG.FCOMMENT when not empty
  bool HeaderCrc = false;    // FLG.FHCRC
  int Level = 6;
  // Encrypted data (.gze): FLG bit 5, subfield "VX" with EncMode, the deflate
  // data as one encrypted stream of Password in EncMode.
  bool Encrypt = false;
  std::string Password;
  int EncMode = 3;
  std::string Salt;          // empty: random
  uint32_t CrcXor = 0;       // spoils the trailer CRC
};

// Raw deflate data of Plain.
std::string RawDeflate(const std::string& Plain, int Level = 6);
// A whole one-member gzip file.
std::string GzBytes(const std::string& Plain, const TGzFixtureOptions& Options = {});
void WriteGzFile(const std::string& Path, const std::string& Plain, const TGzFixtureOptions& Options = {});
