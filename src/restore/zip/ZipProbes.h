#pragma once
// Small probes of zip archives used before an archive is opened as a whole.
#include "common/fs/Stream.h"
#include "restore/copy/GzHeader.h"

#include <cstdint>
#include <string>

// What the end records tell.
struct TZipEndInfo {
  uint32_t ThisDisk = 0;  // number of the last segment
  uint32_t DirDisk = 0;   // segment where the directory starts
  uint64_t Entries = 0;
  int64_t DirOffset = 0;
  bool Zip64 = false;
  uint32_t TotalDisks = 0;  // zip64 locator only
  int64_t EndPos = 0;       // where the end record was found
  // Bytes in front of the archive that its offsets do not count (a program
  // put before it, as in self-extracting files); added to DirOffset already,
  // to be added to every entry's offset.
  int64_t Shift = 0;
};

// Finds the end record (at size - 22, or further back when a comment or
// padding follows it, within 64 KiB + 22 bytes) and, when it signals zip64,
// reads the zip64 locator and end record. 0, or 32 for a missing or broken
// record.
uint32_t ReadZipEnd(TStream& Stream, TZipEndInfo& Info);

// Entries in the end records; -1 if the records are missing. The stream is
// positioned at 0 on success.
int64_t ZipEntryCount(TStream& Stream);
// Number of the last segment (0 for a single file or a missing end
// record); -1 if the file cannot be read.
int ZipLastSegmentNumber(const std::string& ZipName);
// name.z01 for segment 0, name.z02 for segment 1, ...
std::string SegmentFileName(const std::string& ZipName, int n);

// Whether the file holds a zip archive (its end record is found), whatever
// its name.
bool IsZipArchiveFile(const std::string& FileName);

// 0: a one-file archive of the backup program (one entry, flag 0x80);
// 1: another readable zip file; 2: missing or not an archive.
int GetZipFileInfo(const std::string& ZipName, TGzFileInfo& Info);
// What "zip files" does with a .zip file: a one-file archive is unpacked
// (Info as GetZipFileInfo gives it); any other readable archive, also an
// empty one, and a file that cannot be opened are copied as they are;
// a file without a readable end record or first entry is damaged.
enum TZipFileKind { zkUnpack, zkCopy, zkDamaged };
TZipFileKind ClassifyZipFile(const std::string& ZipName, TGzFileInfo& Info);
// Whether the first entry of the archive (in its first segment) is
// encrypted; KeyMode its key mode, -1 when it cannot be read.
bool IsZipEncrypted(const std::string& ZipName, int& KeyMode);
