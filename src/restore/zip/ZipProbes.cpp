/*
 * Reads the end record of a zip archive, and the zip64 locator and record when its fields are
 * saturated, to answer quick questions without loading the directory. FindZipEnd locates the
 * record and ReadZipEnd decodes it into TZipEndInfo, detecting bytes put in front of the archive.
 * The entry count, archive test and segment number build on ReadZipEnd. GetZipFileInfo and
 * IsZipEncrypted also read the first local header through TZipRead::ReadLocalHeader. Stream errors
 * are caught and turned into return codes.
 */
#include "restore/zip/ZipProbes.h"

#include "common/fs/ExtFileStream.h"
#include "common/fs/FileUtils.h"
#include "common/fs/PathUtils.h"
#include "common/base/SafeFormat.h"
#include "restore/zip/ZipRead.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Little-endian: bytes 0x50 0x4B give 0x4B50.
inline uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t Get32(const uint8_t* p) { return Get16(p) | static_cast<uint32_t>(Get16(p + 2)) << 16; }
inline uint64_t Get64(const uint8_t* p) { return Get32(p) | static_cast<uint64_t>(Get32(p + 4)) << 32; }

// A short read or seek error raises EStreamError, which becomes false here.
bool ReadAt(TStream& Stream, int64_t Pos, void* Buffer, int64_t Count) {
  if (Pos < 0) return false;
  try {
    Stream.SetPosition(Pos);
    Stream.ReadBuffer(Buffer, Count);
  } catch (const EStreamError&) {
    return false;
  }
  return true;
}

// Position of the end record, copied to e; -1 when there is none. Without
// a comment it is the last 22 bytes. Otherwise the record whose comment
// ends exactly at the end of the file wins; failing that, the last one
// whose comment fits (padding behind the archive).
int64_t FindZipEnd(TStream& Stream, int64_t size, uint8_t* e) {
  if (size < ZipEndSize) return -1;
  // The fast path: a record in the last 22 bytes whose comment length (offset 20) is zero.
  if (ReadAt(Stream, size - ZipEndSize, e, ZipEndSize) && Get32(e) == ZipEndSignature && Get16(e + 20) == 0)
    return size - ZipEndSize;
  // The comment length is a 16-bit field, so the record starts at most 0xFFFF + 22 bytes from the
  // end.
  const int64_t span = std::min<int64_t>(size, ZipEndSize + 0xFFFF);
  std::vector<uint8_t> tail(static_cast<size_t>(span));
  if (!ReadAt(Stream, size - span, tail.data(), span)) return -1;
  int64_t padded = -1;
  // Scans backwards, so the first fitting record found is the last in the file; e.g. with span
  // 100, a record at 60 with an 18-byte comment ends at 100 and wins at once.
  for (int64_t i = span - ZipEndSize; i >= 0; --i) {
    const uint8_t* p = tail.data() + i;
    if (Get32(p) != ZipEndSignature) continue;
    const int64_t end = i + ZipEndSize + Get16(p + 20);
    if (end == span) {
      padded = i;
      break;
    }
    if (end < span && padded < 0) padded = i;
  }
  if (padded < 0) return -1;
  std::memcpy(e, tail.data() + padded, ZipEndSize);
  // Turns the offset within tail back into a file position.
  return size - span + padded;
}

}  // namespace

uint32_t ReadZipEnd(TStream& Stream, TZipEndInfo& Info) {
  // Reset first so a failed call leaves zeroed fields.
  Info = TZipEndInfo();
  int64_t size;
  try {
    size = Stream.Size();
  } catch (const EStreamError&) {
    return ceMsgSignature;
  }
  uint8_t e[ZipEndSize];
  const int64_t endPos = FindZipEnd(Stream, size, e);
  if (endPos < 0) return ceMsgSignature;
  Info.EndPos = endPos;
  Info.ThisDisk = Get16(e + 4);
  Info.DirDisk = Get16(e + 6);
  Info.Entries = Get16(e + 10);
  uint32_t dirSize = Get32(e + 12);
  Info.DirOffset = Get32(e + 16);
  // Any saturated field sends the reading to the zip64 records.
  if (Info.DirOffset != 0xFFFFFFFF && dirSize != 0xFFFFFFFF && Info.Entries != 0xFFFF) {
    // The directory ends where the end record starts; bytes missing from
    // its offset were put in front of the archive.
    // (Only when the directory is not where its offset says: other records,
    // zip64 ones among them, may lie between directory and end record.)
    const int64_t shift = endPos - static_cast<int64_t>(dirSize) - Info.DirOffset;
    uint8_t sig[4];
    // E.g. dirSize 100, DirOffset 1000 and endPos 1600 give shift 500; it is taken only on segment
    // 0, when offset 1000 holds no directory signature but 1500 does.
    if (Info.ThisDisk == 0 && shift > 0 && Info.Entries > 0 &&
        !(ReadAt(Stream, Info.DirOffset, sig, 4) && Get32(sig) == ZipCentralSignature) &&
        ReadAt(Stream, Info.DirOffset + shift, sig, 4) && Get32(sig) == ZipCentralSignature) {
      Info.Shift = shift;
      Info.DirOffset += shift;
    }
    return 0;
  }

  uint8_t l[Zip64LocatorSize], z[Zip64EndSize];
  // The zip64 locator must sit directly in front of the end record.
  int64_t locator = endPos - Zip64LocatorSize;
  if (!ReadAt(Stream, locator, l, Zip64LocatorSize) || Get32(l) != Zip64LocatorSignature) return ceMsgSignature;
  uint64_t at = Get64(l + 8);
  // The zip64 end record must lie before the locator.
  if (at > static_cast<uint64_t>(locator) || !ReadAt(Stream, static_cast<int64_t>(at), z, Zip64EndSize) ||
      Get32(z) != Zip64EndSignature)
    return ceMsgSignature;
  Info.Zip64 = true;
  Info.TotalDisks = Get32(l + 16);
  Info.ThisDisk = Get32(z + 16);
  // Masked to 16 bits, while ThisDisk is checked against 0xFFFF below.
  Info.DirDisk = Get32(z + 20) & 0xFFFF;
  Info.Entries = Get64(z + 32);
  uint64_t offset = Get64(z + 48);
  // DirOffset is signed and cannot hold larger offsets.
  if (offset > static_cast<uint64_t>(INT64_MAX)) return ceMsgSignature;
  Info.DirOffset = static_cast<int64_t>(offset);
  // More segments than a 16-bit segment number can name cannot be opened.
  if (Info.ThisDisk > 0xFFFF) return ceMsgSignature;
  return 0;
}

int64_t ZipEntryCount(TStream& Stream) {
  TZipEndInfo info;
  if (ReadZipEnd(Stream, info) != 0) return -1;
  try {
    // Leaves the stream at 0, where GetZipFileInfo reads the first local header.
    Stream.SetPosition(0);
  } catch (const EStreamError&) {
    return -1;
  }
  return info.Entries > static_cast<uint64_t>(INT64_MAX) ? -1 : static_cast<int64_t>(info.Entries);
}

bool IsZipArchiveFile(const std::string& FileName) {
  try {
    TExtFileStream s(ExtendedPath(FileName), fmOpenRead | fmShareDenyNone);
    TZipEndInfo info;
    return ReadZipEnd(s, info) == 0;
  } catch (const EStreamError&) {
    return false;
  }
}

int ZipLastSegmentNumber(const std::string& ZipName) {
  try {
    TExtFileStream s(ExtendedPath(ZipName), fmOpenRead | fmShareDenyNone);
    TZipEndInfo info;
    if (ReadZipEnd(s, info) != 0) return 0;
    // TotalDisks counts segments, so the last number is one less, capped at 0xFFFF; a count of
    // zero gives 0.
    if (info.Zip64) return info.TotalDisks > 0 ? static_cast<int>(std::min<uint32_t>(info.TotalDisks - 1, 0xFFFF)) : 0;
    return static_cast<int>(info.ThisDisk);
  } catch (const EStreamError&) {
    // -1 comes only from a file that cannot be opened or read; a missing end record gives 0.
    return -1;
  }
}

std::string SegmentFileName(const std::string& ZipName, int n) {
  // n is zero-based: n = 0 gives extension "z01", n = 9 gives "z10".
  return ExtendedPath(ReplaceExtension(ZipName, SafeFormat("z%.2d", {n + 1})));
}

int GetZipFileInfo(const std::string& ZipName, TGzFileInfo& Info) {
  std::string name = ExtendedPath(ZipName);
  if (!FileExists(name, false)) return 2;
  int result = 2;
  try {
    TExtFileStream s(name, fmOpenRead | fmShareDenyNone);
    // Stays the time of the call when no local header can be read.
    Info.UnixTime = static_cast<uint32_t>(FileTimeToUnixTime(NowFileTime()));
    int64_t count = ZipEntryCount(s);
    Info.Count = count;
    TZipFileInfo local;
    if (count > 0 && TZipRead::ReadLocalHeader(s, nullptr, local)) {
      Info.Filename = local.Filename;
      Info.UnixTime = static_cast<uint32_t>(DosTimeToUnixTime(local.TimeStamp));
      Info.Encrypted = local.Flag & gpEncrypted;
      Info.CSize = local.CSize;
      Info.USize = local.USize;
      Info.EncMode = local.KeyMode;
      // 0 needs exactly one entry and the single-entry flag; any other readable first header gives
      // 1.
      result = count == 1 && (local.Flag & gpSingleEntry) ? 0 : 1;
    }
  } catch (const EStreamError&) {
    return 2;
  }
  if (result <= 1) {
    int attr = FileGetAttr(name, false);
    Info.Attr = static_cast<uint16_t>(attr < 0 ? 0 : attr);
  }
  return result;
}

TZipFileKind ClassifyZipFile(const std::string& ZipName, TGzFileInfo& Info) {
  // A file that cannot be opened keeps Count 0: the copy reports why.
  Info.Count = 0;
  const int r = GetZipFileInfo(ZipName, Info);
  if (r == 0) return zkUnpack;
  // An empty archive (Count 0, result 2) is copied; a missing end record (Count -1) or an
  // unreadable first header (Count above 0, result 2) is damaged.
  return r == 1 || Info.Count == 0 ? zkCopy : zkDamaged;
}

bool IsZipEncrypted(const std::string& ZipName, int& KeyMode) {
  KeyMode = -1;
  int last = ZipLastSegmentNumber(ZipName);
  if (last < 0) return false;
  try {
    // A split archive starts in segment 0, the .z01 file, not in the named file.
    TExtFileStream s(last > 0 ? SegmentFileName(ZipName, 0) : ExtendedPath(ZipName),
                     fmOpenRead | fmShareDenyNone);
    uint8_t marker[4];
    // A split archive may begin with a marker; without it the header is read from position 0.
    if (s.Read(marker, 4) != 4 || Get32(marker) != ZipSplitMarker) s.SetPosition(0);
    TZipFileInfo local;
    if (!TZipRead::ReadLocalHeader(s, nullptr, local)) return false;
    KeyMode = local.KeyMode;
    // KeyMode is set from the header even when the entry is not encrypted.
    return local.Flag & gpEncrypted;
  } catch (const EStreamError&) {
    return false;
  }
}
