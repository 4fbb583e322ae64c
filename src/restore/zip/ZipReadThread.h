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
  // Time (MTime, else the DOS time), attributes and permission bits
  // (UnixMode, 0: none) set on the open file before it is put in place,
  // with the results of setting them by name afterwards. A failure is a
  // warning (the file is restored): StampWarning ceMsgTimestamp or
  // ceMsgAttributes with the Windows error StampError.
  void SetStamp(FILETIME MTime, uint32_t DosTime, uint32_t Attr, uint32_t UnixMode);
  uint32_t StampWarning() const { return FStampWarning; }
  int StampError() const { return FStampError; }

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

private:
  // The stamp on the open temporary file; the mode it ends with goes to
  // SourceFileData, which the commit keeps.
  void StampOpenFile();
  bool FStamp = false;
  FILETIME FStampMTime = 0;
  uint32_t FStampDosTime = 0, FStampAttr = 0, FStampUnixMode = 0;
  uint32_t FStampWarning = 0;
  int FStampError = 0;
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
