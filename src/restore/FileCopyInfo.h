#pragma once
// One backed-up file chosen by a directory or schedule scan, with what the
// restore has to do with it.
#include "common/fs/FileTimes.h"

#include <cstdint>
#include <string>
#include <utility>

struct TFileCopyInfo {
  // The backed-up file's name inside its scanned directory (whole
  // directory) or its full path (schedule).
  std::string Source;
  bool Compressed = false;     // to be unpacked
  bool ZipCompressed = false;  // a one-file zip archive
  bool Encrypted = false;
  bool Link = false;           // a symbolic link: restored as a link
  TDateTime FTimeStamp = 0;    // last-write time of the backed-up file (local)
  int64_t FSize = 0;

  TFileCopyInfo() = default;
  TFileCopyInfo(std::string ASource, TDateTime ATmSt, bool AComp, bool AZip, bool AEnc)
      : Source(std::move(ASource)), Compressed(AComp), ZipCompressed(AZip), Encrypted(AEnc), FTimeStamp(ATmSt) {}
  TFileCopyInfo(std::string ASource, TDateTime ATmSt, int64_t ASize)
      : Source(std::move(ASource)), FTimeStamp(ATmSt), FSize(ASize) {}
};
