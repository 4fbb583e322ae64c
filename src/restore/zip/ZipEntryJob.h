#pragma once
// One small entry of an archive read into memory on the reader's thread,
// to be extracted on another (TZipRead::ReadEntryJob, ExtractEntryJob).
#include "common/crypto/AesLib.h"
#include "common/fs/FileTimes.h"
#include "restore/zip/ZipTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

struct TZipEntryJob {
  // The entry's own key object (nullptr: not encrypted): key objects hold
  // the state of one stream and are never shared between threads.
  std::unique_ptr<TEncryption> Key;
  TZipFileInfo Info;           // from the local header
  std::vector<uint8_t> Data;   // the entry's data as stored
  // What the restored file takes from the directory entry.
  FILETIME MTime = 0;
  uint32_t TimeStamp = 0;
  uint16_t Attr = 0;
  uint32_t UnixMode = 0;
};
