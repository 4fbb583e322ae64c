#pragma once
// Workers of the zip reader: extraction of one entry to a file or a
// stream, and comparison of one entry with a file.
#include "restore/zip/UnZipThread.h"

#include <functional>

class TZipReadThread : public TUnZipThread {
public:
  // 1. To a file: written under a temporary name beside it and put in
  //    place only when complete and checked.
  TZipReadThread(TStream* ZStream, const std::string& AFileName, TEncryption* AEncryption,
                 const TZipFileInfo& AZipInfo, uint32_t ABufSize, bool ASpeedLimit,
                 TFileProgressEvent AOnProgress);
  // 2. To a stream (not owned).
  TZipReadThread(TStream* ZStream, TStream* ADest, TEncryption* AEncryption, const TZipFileInfo& AZipInfo,
                 uint32_t ABufSize, bool ASpeedLimit, TFileProgressEvent AOnProgress);
  // 3. To a stream, reading the local header at ZStream's position first.
  TZipReadThread(TStream* ZStream, TStream* ADest, uint32_t ABufSize, bool ASpeedLimit,
                 TFileProgressEvent AOnProgress);
  ~TZipReadThread() override;

  const TZipFileInfo& ZipInfo() const { return FZipInfo; }
  // Asked once the data are decoded and checked, before the file is put
  // in place: false leaves it out (0x80, nothing written).
  void SetBeforeCommit(std::function<bool()> BeforeCommit) { FBeforeCommit = std::move(BeforeCommit); }

protected:
  void Execute() override;
  uint32_t ExtractEntryData(TStream* Dest);
  // Reference against data, both from their start: 0x115 sizes differ,
  // 0x104 / 0x304 read failures, 0x11E contents differ, 0x80 cancelled.
  uint32_t CompareStreams(TStream& Ref, TStream& Data);

  TStream* FZStream;
  TStream* FDestStream = nullptr;
  TZipFileInfo FZipInfo;
  bool RdLocalHeader = false;
  bool FSpeedLimit;
  std::function<bool()> FBeforeCommit;
};

class TZipCompareThread : public TZipReadThread {
public:
  // ARef is the open reference file; the worker owns it.
  TZipCompareThread(TStream* ZStream, TStream* ARef, TEncryption* AEncryption, const TZipFileInfo& AZipInfo,
                    uint32_t ABufSize, bool ASpeedLimit, TFileProgressEvent AOnProgress);
  ~TZipCompareThread() override;

protected:
  void Execute() override;

private:
  std::unique_ptr<TStream> FRef;
};
