#pragma once
// A sink for the decoded data of a worker that compares them with a file
// instead of writing them (verifying a restored file against its backup).
#include "common/fs/ExtFileStream.h"

#include <cstdint>
#include <memory>
#include <string>

class TCompareStream : public TStream {
public:
  // Raises EExtFileStreamError when FileName cannot be opened.
  explicit TCompareStream(const std::string& FileName);

  // Takes every byte, so that the worker runs to its own checks; a
  // difference is only remembered.
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Seek(int64_t Offset, int Origin) override;

  // Every byte written matched and the file ends where the data did.
  bool Matches();
  // Whether the sizes differ (after the data ended).
  bool SizeDiffers() { return FPos != FFile->Size(); }

private:
  std::unique_ptr<TExtFileStream> FFile;
  std::unique_ptr<uint8_t[]> FBuffer;
  int64_t FPos = 0;
  bool FDiffers = false;
};
