#include "restore/copy/CopyThread.h"

#include "common/fs/ExtFileStream.h"
#include "common/fs/FileUtils.h"
#include "common/fs/PathUtils.h"
#include "common/fs/WinError.h"
#include "restore/copy/AsyncWriteStream.h"
#include "restore/copy/Inflate.h"
#include "restore/copy/TempDestination.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

TCopyThread::TCopyThread(const std::string& ASourceName, const std::string& ADestName, uint32_t ABufSize)
    : SourceName(ASourceName),
      DestName(ADestName),
      FBufSize(ABufSize ? ABufSize : DefaultRestoreBufSize) {}

TCopyThread::~TCopyThread() {
  JoinThread();
  DiscardDestination();
  if (FCrypting) {
    FCrypting->SetOnProgress(nullptr);
    FCrypting->SetEvent(nullptr);
  }
}

const std::string& TCopyThread::TempDir() const {
  std::call_once(FTmpDirOnce, [this] {
    if (!FTmpDirWanted.empty() && DirectoryExists(FTmpDirWanted))
      fTmpDir = IncludeTrailingPathDelimiter(FTmpDirWanted);
    else
      fTmpDir = GetTempDirectory();
  });
  return fTmpDir;
}

void TCopyThread::SetOnProgress(TFileProgressEvent Value) {
  TWorkerThread::SetOnProgress(std::move(Value));
  // The key object reports on the worker thread, so it goes through the
  // worker's slot like the worker's own reports.
  if (FCrypting)
    FCrypting->SetOnProgress([this](TFileAction a, int64_t c, bool s) { DoProgress(a, s, c); });
}

void TCopyThread::AttachEncryption(TEncryption* AEncryption) {
  FCrypting = AEncryption;
  if (!FCrypting) return;
  FCrypting->SetEvent(&FEvent);
  SetOnProgress(FOnProgress);
}

void TCopyThread::DoProgress(TFileAction Action, bool SpeedLimit, int64_t Count) {
  FEnableSpLimit = SpeedLimit;
  PublishProgress(Action, Count, SpeedLimit);
}

bool TCopyThread::RecordSysError(int C) {
  if (C == 0) return true;
  const uint32_t c = static_cast<uint32_t>(C);
  // Codes for errno values without a Windows counterpart keep their flag.
  if ((c & 0x07FF0000u) != 0 || (c & WinErrorErrnoFlag) != 0)
    FSysError = c;
  else
    FSysError = 0x00070000u | (c & 0xFFFFu);
  return false;
}

uint32_t TCopyThread::WriteErrorCode(int WinCode) const {
  return WinCode == ERROR_DISK_FULL ? ceLowDiskSpace : ceWriteFile;
}

uint32_t TCopyThread::WriteBlock(TStream& Dest, const uint8_t* Data, int64_t Len) {
  try {
    if (Dest.Write(Data, Len) < Len) return ceLowDiskSpace;
  } catch (const EWriteFileStreamError& e) {
    RecordException(e);
    return WriteErrorCode(e.ErrorCode);
  } catch (const Exception& e) {
    RecordException(e);
    return ceWriteFile;
  }
  return 0;
}

uint32_t TCopyThread::Guarded(const std::function<uint32_t()>& Work) {
  try {
    return Work();
  } catch (const std::exception& e) {
    // Unexpected failure (out of memory, for example): reported, not raised
    // out of the thread.
    RecordException(e);
    return ceReadFile;
  }
}

uint32_t TCopyThread::FillSourceData() {
  TFileAttributeData d;
  const int rc = GetFileAttributeData(SourceNameXL, d, true);
  if (rc != 0) {
    RecordSysError(rc);
    return ceFileNotFound;
  }
  SetSourceData(d);
  return 0;
}

void TCopyThread::SetSourceData(const TFileAttributeData& d) {
  SourceFileData.FileName = ExtractFileName(SourceName);
  SourceFileData.FullPath = SourceName;
  SourceFileData.FileSize = static_cast<int64_t>(d.Size);
  SourceFileData.FileAttr = d.Attributes;
  SourceFileData.Mode = d.Mode;
  SourceFileData.TimeStamps.Valid = true;
  SourceFileData.TimeStamps.CreationTime = d.CreationTime;
  SourceFileData.TimeStamps.LastAccessTime = d.LastAccessTime;
  SourceFileData.TimeStamps.LastWriteTime = d.LastWriteTime;
}

uint32_t TCopyThread::OpenSource() {
  try {
    sSource = std::make_unique<TExtFileStream>(SourceNameXL, fmOpenRead | fmShareDenyNone | fmRegularOnly);
  } catch (const Exception& e) {
    RecordException(e);
    return ceOpenFile;
  }
  return 0;
}

uint32_t TCopyThread::OpenSourceFile() {
  if (!DestName.empty()) {
    try {
      sSource = std::make_unique<TExtFileStream>(SourceNameXL, fmOpenRead | fmShareDenyNone | fmRegularOnly);
    } catch (const Exception&) {
      sSource.reset();
    }
    TFileAttributeData d;
    if (sSource && GetFileAttributeDataOfHandle(static_cast<TExtFileStream&>(*sSource).Handle(), SourceNameXL, d) == 0) {
      SetSourceData(d);
      return 0;
    }
    sSource.reset();
  }
  // Something failed: the steps one by one tell which.
  uint32_t r = FillSourceData();
  if (!r) r = DestName.empty() ? ceCreateFile : 0;
  if (!r) r = OpenSource();
  return r;
}

uint32_t TCopyThread::CreateDestination() {
  if (DestName.empty()) return ceCreateFile;
  if (FCheckOnly) {
    if (FCompareWith.empty()) return 0;
    try {
      FCompare = std::make_unique<TCompareStream>(FCompareWith);
    } catch (const Exception& e) {
      RecordException(e);
      return ceSevSecondFile | ceMsgOpen;
    }
    return 0;
  }
  if (!FOverwrite && EntryExists(DestNameXL)) {
    RecordSysError(ERROR_FILE_EXISTS);
    return ceCreateFile;
  }
  const size_t slash = DestNameXL.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : DestNameXL.substr(0, slash + 1);
  // What a killed run left in this folder goes before this run adds its own.
  RemoveStaleTempDestinationsOnce(dir);
  // Without permissions to copy, the data go to a file without a name in
  // the destination directory that gets the target's name only when
  // complete: one name less to make and remove, and nothing left behind
  // should the process die.
  if (!FCopyAcl) {
    sDest.reset(TWriteFileStream::CreateUnnamed(dir, FWriteMode));
    if (sDest) return 0;
  }
  // Otherwise a named temporary file, the name cut to leave room for the
  // prefix and suffix within the 255-byte name limit. Another run's cleaner
  // may take it between creating and locking: then another one.
  for (int attempt = 0;; ++attempt) {
    try {
      sDest.reset(TWriteFileStream::CreateUnique(TemporaryNameFor(DestNameXL), FWriteMode, false));
    } catch (const EWriteFileStreamError& e) {
      RecordException(e);
      return ceCreateFile;
    }
    if (LockNamedTempDestination(sDest->Handle(), sDest->FileName())) break;
    sDest.reset();
    if (attempt == 100) {
      RecordSysError(ERROR_FILE_EXISTS);
      return ceCreateFile;
    }
  }
  FTempDestName = sDest->FileName();
  return 0;
}

uint32_t TCopyThread::OpenStreams() {
  uint32_t r = OpenSourceFile();
  if (!r) r = CreateDestination();
  return r;
}

int TCopyThread::CopyRange(TStream& Source, TStream* Dest, int64_t N, int64_t& Got) {
  auto* in = dynamic_cast<TExtFileStream*>(&Source);
  auto* out = dynamic_cast<TWriteFileStream*>(Dest);
  Got = 0;
  if (FComputeCrc || !FKernelCopy || !in || !out) return -1;
  while (Got < N) {
    const ssize_t k = ::copy_file_range(in->Handle(), nullptr, out->Handle(), nullptr,
                                        static_cast<size_t>(N - Got), 0);
    if (k < 0) {
      if (errno == EINTR) continue;
      if (Got == 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        FKernelCopy = false;  // not between these files: read and write instead
        return -1;
      }
      return LastWinError();
    }
    if (k == 0) break;  // end of the source
    Got += k;
  }
  return 0;
}

uint32_t TCopyThread::CopyBlocks(TStream& Source, TStream* Dest, bool SpeedLimit, int64_t L) {
  do {
    WaitWhilePaused();
    const int64_t n = std::min<int64_t>(FBufSize, L);
    int64_t got;
    // Without a CRC to compute the kernel copies the block, as cp does.
    const int rc = CopyRange(Source, Dest, n, got);
    if (rc >= 0) {
      if (rc == ERROR_DISK_FULL || rc == ERROR_FILE_TOO_LARGE) {
        RecordSysError(rc);
        return WriteErrorCode(rc);
      }
      if (rc != 0 || got < n) {
        RecordSysError(rc ? rc : ERROR_HANDLE_EOF);
        return ceReadFile;
      }
      UTotal += got;
      DoProgress(Dest ? acCopy : acPrepare, SpeedLimit, UTotal);
      if (FUserBreak.load(std::memory_order_relaxed)) return ceUserBreak;
      L -= got;
      continue;
    }
    uint8_t* buf = Buffer();
    try {
      got = Source.Read(buf, n);
    } catch (const Exception& e) {
      RecordException(e);
      return ceReadFile;
    }
    if (got < n) {
      // The source ended early.
      RecordSysError(ERROR_HANDLE_EOF);
      return ceReadFile;
    }
    UTotal += got;
    DoProgress(Dest ? acCopy : acPrepare, SpeedLimit, UTotal);
    FCrc = UpdateGzipCrc(FCrc, buf, static_cast<size_t>(got));
    if (Dest)
      if (const uint32_t r = WriteBlock(*Dest, buf, got)) return r;
    if (FUserBreak.load(std::memory_order_relaxed)) return ceUserBreak;
    L -= got;
  } while (L > 0);
  return 0;
}

uint32_t TCopyThread::WithWriteBehind(int64_t Size, const std::function<uint32_t(TStream*)>& Work) {
  // Below this size a second thread costs more than it saves.
  constexpr int64_t WriteBehindMin = 4 * 1024 * 1024;
  if (Size < WriteBehindMin || !sDest) return Work(DestStream());
  TAsyncWriteStream behind(*sDest, FBufSize);
  uint32_t r = Work(&behind);
  try {
    behind.Flush();
  } catch (const EWriteFileStreamError& e) {
    if (!r) {
      RecordException(e);
      r = WriteErrorCode(e.ErrorCode);
    }
  } catch (const Exception& e) {
    if (!r) {
      RecordException(e);
      r = ceWriteFile;
    }
  }
  return r;
}

void TCopyThread::FinishThread(uint32_t R) {
  WaitWhilePaused();
  // Whatever did not reach FinishDestination is not committed.
  DiscardDestination();
  if (FSysError != 0) FSysErrMsg = SystemErrorText(FSysError);
  if (R != 0) FError = R | FErrFlag;
  SetDone();
}

void TCopyThread::Execute() {
  // Nothing checks the CRC of a plain copy.
  FComputeCrc = false;
  FinishThread(Guarded([this] {
    uint32_t r = OpenStreams();
    if (!r) {
      DoProgress(acCopy, false, -SourceFileData.FileSize);
      r = CopyBlocks(*sSource, DestStream(), true, SourceFileData.FileSize);
    }
    if (!r)
      r = FinishDestination(FCopyStorage, FCopyAltStreams, FCopyAcl, SourceFileData.FileAttr,
                            SourceFileData.TimeStamps);
    return r;
  }));
}
