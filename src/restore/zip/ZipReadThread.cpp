/*
 * Runs the extraction or comparison of one zip entry on a worker thread. For a stream destination,
 * Execute decodes into the caller's stream, optionally reading the local header first. For a file,
 * it creates the destination, decodes into it, asks FBeforeCommit, stamps time, attributes and
 * mode on the open handle, and then commits. Stamp failures are kept in StampWarning and
 * StampError and do not fail the entry. TZipCompareThread decodes the entry into memory or a
 * temporary file and then compares it block by block with the reference stream it owns, through
 * CompareStreams.
 */
#include "restore/zip/ZipReadThread.h"

#include "restore/zip/ZipRead.h"

#include "common/fs/FileUtils.h"
#include "common/fs/WinError.h"

#include <cstring>
#include <sys/stat.h>

TZipReadThread::TZipReadThread(TStream* ZStream, const std::string& AFileName, TEncryption* AEncryption,
                               const TZipFileInfo& AZipInfo, uint32_t ABufSize, bool ASpeedLimit,
                               TFileProgressEvent AOnProgress)
    : TUnZipThread("", AFileName, AEncryption, ABufSize), FZStream(ZStream), FZipInfo(AZipInfo),
      FSpeedLimit(ASpeedLimit) {
  FErrFlag = ceOpZip;
  FOverwrite = true;
  SetOnProgress(std::move(AOnProgress));
}

TZipReadThread::TZipReadThread(TStream* ZStream, TStream* ADest, TEncryption* AEncryption,
                               const TZipFileInfo& AZipInfo, uint32_t ABufSize, bool ASpeedLimit,
                               TFileProgressEvent AOnProgress)
    : TUnZipThread("", "", AEncryption, ABufSize), FZStream(ZStream), FDestStream(ADest), FZipInfo(AZipInfo),
      FSpeedLimit(ASpeedLimit) {
  FErrFlag = ceOpZip;
  SetOnProgress(std::move(AOnProgress));
}

TZipReadThread::TZipReadThread(TStream* ZStream, TStream* ADest, uint32_t ABufSize, bool ASpeedLimit,
                               TFileProgressEvent AOnProgress)
    : TUnZipThread("", "", nullptr, ABufSize), FZStream(ZStream), FDestStream(ADest), RdLocalHeader(true),
      FSpeedLimit(ASpeedLimit) {
  FErrFlag = ceOpZip;
  SetOnProgress(std::move(AOnProgress));
}

// Joined here so the thread stops before the members that Execute uses are destroyed.
TZipReadThread::~TZipReadThread() { JoinThread(); }

uint32_t TZipReadThread::ExtractEntryData(TStream* Dest) {
  return DecodeEntry(*FZStream, Dest, FZipInfo, FSpeedLimit);
}

void TZipReadThread::Execute() {
  FinishThread(Guarded([this]() -> uint32_t {
    uint32_t r = 0;
    TStream* dest = FDestStream;
    // A non-empty DestName comes only from the file constructor; the stream forms write to
    // FDestStream directly.
    if (!DestName.empty()) {
      // Nothing is created for an entry that cannot be decrypted.
      if ((FZipInfo.Flag & gpEncrypted) && !FCrypting) return ceDecryption;
      if ((r = CreateDestination())) return r;
      dest = DestStream();
    } else if (!dest) {
      return ceSevError | ceMsgNoStream;
    } else if (RdLocalHeader && !TZipRead::ReadLocalHeader(*FZStream, nullptr, FZipInfo, FCrypting)) {
      return ceReadFile;
    }
    // Stream destinations end here, with no stamp and no commit.
    if (DestName.empty()) return ExtractEntryData(dest);
    if ((r = DecodeToDestination(*FZStream, FZipInfo, FSpeedLimit))) return r;
    // A false answer comes after the full decode but before FinishDestination, so ceUserBreak is
    // returned and nothing is committed.
    if (FBeforeCommit && !FBeforeCommit()) return ceUserBreak;
    if (FStamp) StampOpenFile();
    // Only the commit: the reader sets time and attributes.
    FCopyTimeStamp = false;
    FCopyAttr = false;
    return FinishDestination(false, false, false, 0, TFileTimestamps());
  }));
}

// Only records the values; Execute applies them through StampOpenFile, so this has to be called
// before the thread reaches that step.
void TZipReadThread::SetStamp(FILETIME MTime, uint32_t DosTime, uint32_t Attr, uint32_t UnixMode) {
  FStamp = true;
  FStampMTime = MTime;
  FStampDosTime = DosTime;
  FStampAttr = Attr;
  FStampUnixMode = UnixMode;
}

void TZipReadThread::StampOpenFile() {
  const int fd = sDest->Handle();
  // The steps and their order are those by name after the commit, which
  // starts from the new-file mode. Stored permission bits replace it in
  // the end; until then the temporary file's own mode serves, which has
  // the same owner write bit.
  mode_t mode = static_cast<mode_t>(0666 & ~RestoreUmask());
  // With stored permission bits the final fchmod sets the mode, so this one is skipped; with a
  // umask of 022 this mode is 0666 & ~022 = 0644.
  if (!FStampUnixMode && ::fchmod(fd, mode) != 0) {
    FStampWarning = ceMsgAttributes;
    FStampError = LastWinError();
    return;
  }
  TFileTimestamps t;
  t.Valid = true;
  t.LastWriteTime = FStampMTime;
  FILETIME local;
  int rc = 0;
  // A non-zero MTime wins; otherwise the DOS time, which is local time, is converted to UTC, and a
  // conversion failure is reported like a failed set, as ERROR_INVALID_PARAMETER.
  if (!FStampMTime && (!DosTimeToFileTime(FStampDosTime, local) || !LocalFileTimeToFileTime(local, t.LastWriteTime)))
    rc = ERROR_INVALID_PARAMETER;
  if (!rc) rc = SetFileTimestampsOfHandle(fd, t, false, false);
  if (rc) {
    FStampWarning = ceMsgTimestamp;
    FStampError = rc;
    return;
  }
  rc = FileSetAttrOfHandle(fd, DestName, FStampAttr);
  // Archives made on Unix carry the permission bits, taken as unzip does:
  // less the umask, and without set-id bits.
  if (!rc && FStampUnixMode) {
    // 01777 keeps the permission and sticky bits and drops the file type, setuid and setgid:
    // 0104755 gives 0755, which a umask of 022 leaves as 0755, and 0100666 gives 0644.
    mode = static_cast<mode_t>(FStampUnixMode & 01777 & ~RestoreUmask());
    if (::fchmod(fd, mode) != 0) rc = LastWinError();
  }
  if (rc) {
    FStampWarning = ceMsgAttributes;
    FStampError = rc;
    return;
  }
  // The file has its final mode: the commit sets none again.
  FModeOnFile = true;
}

uint32_t TZipReadThread::CompareStreams(TStream& Ref, TStream& Data) {
  int64_t size, dataSize;
  try {
    size = Ref.Size();
  } catch (const Exception& e) {
    RecordException(e);
    return ceReadFile;
  }
  try {
    dataSize = Data.Size();
  } catch (const Exception& e) {
    RecordException(e);
    return ceSevSecondFile | ceMsgRead;
  }
  DoProgress(acVerify, FSpeedLimit, -size);
  if (size != dataSize) return ceSevError | ceMsgSize;
  // Ref blocks are read into Buffer() and Data blocks into this separate buffer of FBufSize bytes.
  std::unique_ptr<uint8_t[]> other(new uint8_t[FBufSize]);
  try {
    // Both streams are rewound, so data just written to Data is compared from its start.
    Ref.SetPosition(0);
    Data.SetPosition(0);
  } catch (const Exception& e) {
    RecordException(e);
    return ceReadFile;
  }
  int64_t done = 0;
  // With FBufSize 65536 and a size of 100000 there are two blocks, of 65536 and 34464 bytes; two
  // empty streams skip the loop and return 0.
  while (done < size) {
    WaitWhilePaused();
    const int64_t n = std::min<int64_t>(FBufSize, size - done);
    try {
      if (Ref.Read(Buffer(), n) != n) return ceReadFile;
    } catch (const Exception& e) {
      RecordException(e);
      return ceReadFile;
    }
    try {
      if (Data.Read(other.get(), n) != n) return ceSevSecondFile | ceMsgRead;
    } catch (const Exception& e) {
      RecordException(e);
      return ceSevSecondFile | ceMsgRead;
    }
    // Cancellation is checked once per block, after both reads and before the block is compared.
    if (UserBreak()) return ceUserBreak;
    if (std::memcmp(Buffer(), other.get(), static_cast<size_t>(n)) != 0) return ceSevError | ceMsgContent;
    done += n;
    DoProgress(acVerify, FSpeedLimit, done);
  }
  return 0;
}

TZipCompareThread::TZipCompareThread(TStream* ZStream, TStream* ARef, TEncryption* AEncryption,
                                     const TZipFileInfo& AZipInfo, uint32_t ABufSize, bool ASpeedLimit,
                                     TFileProgressEvent AOnProgress)
    : TZipReadThread(ZStream, ARef, AEncryption, AZipInfo, ABufSize, ASpeedLimit, std::move(AOnProgress)),
      FRef(ARef) {}

// Joined in this body, before FRef is destroyed, because the running compare reads FRef.
TZipCompareThread::~TZipCompareThread() { JoinThread(); }

void TZipCompareThread::Execute() {
  FinishThread(Guarded([this]() -> uint32_t {
    // Different sizes need no decoding.
    try {
      // A size that differs from the entry's uncompressed size is reported before anything is
      // decoded or any temporary file is created.
      if (FRef->Size() != FZipInfo.USize) return ceSevError | ceMsgSize;
    } catch (const Exception& e) {
      RecordException(e);
      return ceReadFile;
    }
    std::unique_ptr<TStream> store;
    // The store is chosen by the compressed size against ZipMemoryLimit; smaller entries decode
    // into memory.
    if (FZipInfo.CSize > ZipMemoryLimit) {
      // Decoded data on disk: private, and gone with the stream.
      if (TempDir().empty()) return ceCreateFile;
      try {
        store.reset(TWriteFileStream::CreateUnique(TempDir() + "gzip.tmp-XXXXXX", 0, true));
      } catch (const EWriteFileStreamError& e) {
        RecordException(e);
        return ceCreateFile;
      }
    } else {
      store = std::make_unique<TMemoryStream>();
    }
    uint32_t r = ExtractEntryData(store.get());
    // The streams are compared only when extraction succeeded, and CompareStreams rewinds both, so
    // the store's write position does not matter.
    if (!r) r = CompareStreams(*FRef, *store);
    return r;
  }));
}
