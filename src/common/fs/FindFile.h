#pragma once
// Directory enumeration with the Windows find-file masks: "*" and "*.*"
// match every name (also names without a dot), "*." names without a dot,
// "name.*" also "name"; '?' is one character (or none before a dot or at the
// end). Names compare exactly, as the Linux file system does. "." and ".."
// are never listed.
#include "common/fs/FileTimes.h"

#include <cstdint>
#include <string>
#include <string_view>

struct TFindData {
  std::string Name;
  uint32_t Attributes = 0;  // of the entry itself (links not followed)
  FILETIME CreationTime = 0;
  FILETIME LastAccessTime = 0;
  FILETIME LastWriteTime = 0;
  uint64_t Size = 0;
};

bool MatchesFindMask(std::string_view name, std::string_view mask);

TFileTimestamps FindDataToTimestamps(const TFindData& data);

// One enumeration. Entries with hidden, system or directory attributes are
// listed only when attrMask holds that attribute.
class TFindFile {
public:
  TFindFile() = default;
  ~TFindFile();
  TFindFile(const TFindFile&) = delete;
  TFindFile& operator=(const TFindFile&) = delete;

  // 0 with the first entry in Data(); 2 if nothing matches, 3 if dir is
  // missing, another error code otherwise.
  int First(const std::string& dir, const std::string& mask = "*", uint32_t attrMask = 0x01FF);
  // 0 with the next entry; 18 at the end.
  int Next();
  void Close();
  const TFindData& Data() const { return FData; }
  // Off: the stored attribute bits of files are not read (directories keep
  // theirs), which saves a lookup per file for callers that take only the
  // kind, size and times of files. Ignored while hidden or system entries
  // are excluded, which needs them. Set before First.
  void SetReadFileBits(bool value) { FReadFileBits = value; }

private:
  void* FDir = nullptr;  // DIR*
  std::string FPath, FMask;
  uint32_t FExclude = 0;
  bool FReadFileBits = true;
  TFindData FData;
};
