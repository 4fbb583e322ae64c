#pragma once
// Writer of zip archives for what the real peers do not write: the backup
// program's single-entry flag, encrypted names (field 0x9909), AES entries
// of every key mode, split segments with the directory in any segment,
// zip64 records, and damaged archives.
#include <cstdint>
#include <string>
#include <vector>

struct TZipFixtureEntry {
  std::string Name;  // stored name bytes (the placeholder when EncryptedName is set)
  std::string Data;  // plain content
  uint16_t Method = 8;  // 0 stored, 8 deflate (the actual method of an AES entry)
  uint16_t Flag = 0;    // extra flag bits (0x80, 0x800, ...)
  uint32_t DosTime = 0x5A6B7C3D;  // 2025-03-11 15:33:58
  uint32_t ExtAttr = 0x20;
  uint16_t MadeBy = 0x0014;  // host 0 (FAT), version 2.0
  // AES: a non-empty password encrypts the entry with KeyMode (1-3).
  std::string Password;
  int KeyMode = 3;
  uint16_t AesVersion = 2;
  // Name encrypted into field 0x9909 with Password (flag 0x100).
  std::string EncryptedName;
  std::string NamePassword;  // defaults to Password
  int NameKeyMode = 0;       // defaults to KeyMode
  bool DataDescriptor = false;  // sizes and CRC after the data (flag 0x08)
  bool BadCrc = false;
  uint16_t StoredMethod = 0xFFFF;  // overrides the method written (e.g. 12)
  std::string CentralExtra;        // appended to the central extra fields
};

struct TZipFixtureOptions {
  bool Zip64 = false;       // zip64 fields in every entry and zip64 end records
  int64_t SegmentSize = 0;  // > 0: split into segments of this size
  bool SplitMarker = true;  // the first segment starts with 0x08074B50
  std::string Comment;      // archive comment
};

// The archive; split archives give their segments in order (the last one
// is the .zip file).
std::vector<std::string> ZipFixtureSegments(const std::vector<TZipFixtureEntry>& Entries,
                                            const TZipFixtureOptions& Options = {});
std::string ZipFixtureBytes(const std::vector<TZipFixtureEntry>& Entries, const TZipFixtureOptions& Options = {});
// Writes Path (and Path's .z01, .z02, ... for split archives). Returns the
// number of segments.
int WriteZipFixture(const std::string& Path, const std::vector<TZipFixtureEntry>& Entries,
                    const TZipFixtureOptions& Options = {});

// Raw deflate of Data.
std::string DeflateRaw(const std::string& Data, int Level = 6);
