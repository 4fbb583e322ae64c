#include "restore/copy/CopyThread.h"

#include "common/fs/ExtFileStream.h"
#include "common/fs/FileUtils.h"
#include "common/fs/PathUtils.h"
#include "common/fs/WinError.h"
#include "restore/copy/AsyncWriteStream.h"
#include "restore/copy/TempDestination.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>
#ifdef AV_HAVE_ISAL
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#endif

namespace {

// The gzip CRC-32; ISA-L's folding version where available.
uint32_t UpdateCrc(uint32_t Crc, const uint8_t* Data, size_t Len) {
#ifdef AV_HAVE_ISAL
  while (Len > 0) {
    const uint64_t n = std::min<size_t>(Len, 1u << 30);
    Crc = crc32_gzip_refl(Crc, Data, n);
    Data += n;
    Len -= n;
  }
  return Crc;
#else
  return static_cast<uint32_t>(crc32_z(Crc, Data, Len));
#endif
}

constexpr uint32_t InflateInBufSize = 256 * 1024;

// The umask of the run: read when a run starts, not for every file.
std::atomic<mode_t> RunUmask{static_cast<mode_t>(-1)};

mode_t RunMask() {
  mode_t mask = RunUmask.load(std::memory_order_relaxed);
  if (mask == static_cast<mode_t>(-1)) {
    mask = CurrentUmask();
    RunUmask.store(mask, std::memory_order_relaxed);
  }
  return mask;
}

// Permission bits of a newly created file.
mode_t NewFileMode() { return static_cast<mode_t>(0666 & ~RunMask()); }

// "/proc/self/fd/" + Fd into Out (room for 40 bytes); without printf,
// which costs more than the rest of the commit.
void ProcFdPath(int Fd, char* Out) {
  static const char prefix[] = "/proc/self/fd/";
  std::memcpy(Out, prefix, sizeof prefix - 1);
  char digits[16];
  int n = 0;
  unsigned v = static_cast<unsigned>(Fd);
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  char* p = Out + sizeof prefix - 1;
  while (n > 0) *p++ = digits[--n];
  *p = '\0';
}

// Gives the open unnamed file Fd the name To; fails on an existing To
// (EEXIST). Linking the descriptor itself needs a recent kernel (or a
// privilege); otherwise its /proc link is followed.
int LinkUnnamed(int Fd, const char* To) {
  static std::atomic<bool> emptyPath{true};
  if (emptyPath.load(std::memory_order_relaxed)) {
    if (::linkat(Fd, "", AT_FDCWD, To, AT_EMPTY_PATH) == 0) return 0;
    if (errno != ENOENT && errno != EPERM) return -1;
    emptyPath.store(false, std::memory_order_relaxed);
  }
  char proc[40];
  ProcFdPath(Fd, proc);
  return ::linkat(AT_FDCWD, proc, AT_FDCWD, To, AT_SYMLINK_FOLLOW);
}

bool EntryExists(const std::string& Name) {
  struct stat st;
  return ::lstat(Name.c_str(), &st) == 0;
}

}  // namespace

void RefreshRestoreUmask() { RunUmask.store(CurrentUmask(), std::memory_order_relaxed); }

mode_t RestoreUmask() { return RunMask(); }

bool IsalAvailable() {
#ifdef AV_HAVE_ISAL
  return true;
#else
  return false;
#endif
}

TInflateEngine DefaultInflateEngine() {
  // Every worker asks; the environment is read once.
  static const TInflateEngine engine = [] {
    const char* e = std::getenv("ARCAVO_INFLATE");
    if (!IsalAvailable() || (e && std::string(e) == "zlib")) return TInflateEngine::Zlib;
    return TInflateEngine::Isal;
  }();
  return engine;
}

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

void TCopyThread::SetNoWriteCache(bool V) {
  FWriteMode = V ? (wmSequentialScan | wmWriteThrough) : wmSequentialScan;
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
    FCrc = UpdateCrc(FCrc, buf, static_cast<size_t>(got));
    if (Dest) {
      try {
        if (Dest->Write(buf, got) < got) return ceLowDiskSpace;
      } catch (const EWriteFileStreamError& e) {
        RecordException(e);
        return WriteErrorCode(e.ErrorCode);
      } catch (const Exception& e) {
        RecordException(e);
        return ceWriteFile;
      }
    }
    if (FUserBreak.load(std::memory_order_relaxed)) return ceUserBreak;
    L -= got;
  } while (L > 0);
  return 0;
}

uint32_t TCopyThread::ReadInput(TStream& Source, int64_t& Remaining, int64_t& Got) {
  const int64_t n = std::min<int64_t>(InflateInBufSize, Remaining);
  Got = 0;
  try {
    if (n > 0) Got = Source.Read(FInBuffer.get(), n);
  } catch (const Exception& e) {
    RecordException(e);
    return ceReadFile;
  }
  if (Got <= 0) {
    // The data end before the deflate stream does.
    RecordSysError(ERROR_HANDLE_EOF);
    return ceReadFile;
  }
  Remaining -= Got;
  return 0;
}

uint32_t TCopyThread::WriteOutput(TStream* Dest, bool SpeedLimit, size_t Produced) {
  if (Produced == 0) return 0;
  // An entry that inflates to more than it declares is damaged (or
  // hostile): nothing beyond the declared size is written.
  if (FOutputLimit >= 0 && static_cast<int64_t>(Produced) > FOutputLimit - UTotal) {
    FSysErrMsg = "The data inflate to more than the declared size";
    return ceReadFile;
  }
  const uint8_t* out = Buffer();
  FCrc = UpdateCrc(FCrc, out, Produced);
  UTotal += static_cast<int64_t>(Produced);
  DoProgress(acUnCompress, SpeedLimit, UTotal);
  if (!Dest) return 0;
  try {
    if (Dest->Write(out, static_cast<int64_t>(Produced)) < static_cast<int64_t>(Produced)) return ceLowDiskSpace;
  } catch (const EWriteFileStreamError& e) {
    RecordException(e);
    return WriteErrorCode(e.ErrorCode);
  } catch (const Exception& e) {
    RecordException(e);
    return ceWriteFile;
  }
  return 0;
}

uint32_t TCopyThread::InflateBlocks(TStream& Source, TStream* Dest, bool SpeedLimit, int64_t L) {
  if (L < 0) {
    RecordSysError(ERROR_HANDLE_EOF);
    return ceReadFile;
  }
  if (!FInBuffer) FInBuffer.reset(new uint8_t[InflateInBufSize]);
  return FInflateEngine == TInflateEngine::Isal ? InflateIsal(Source, Dest, SpeedLimit, L)
                                                : InflateZlib(Source, Dest, SpeedLimit, L);
}

uint32_t TCopyThread::InflateZlib(TStream& Source, TStream* Dest, bool SpeedLimit, int64_t L) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) {
    RecordSysError(ERROR_NOT_ENOUGH_MEMORY);
    return ceReadFile;
  }
  int64_t remaining = L;
  int ret = Z_OK;
  uint32_t r = 0;
  while (!r) {
    WaitWhilePaused();
    z.next_out = Buffer();
    z.avail_out = FBufSize;
    // Inflate first: the decoder may still hold input it has taken in.
    while (z.avail_out > 0 && ret != Z_STREAM_END) {
      ret = inflate(&z, Z_NO_FLUSH);
      const bool failed = ret != Z_OK && ret != Z_BUF_ERROR && ret != Z_STREAM_END;
      if (!failed && (ret == Z_STREAM_END || z.avail_out == 0)) break;
      // Input left but no progress is broken data as well.
      if (failed || z.avail_in > 0) {
        FSysErrMsg = z.msg ? z.msg : "inflate failed";
        r = ceReadFile;
        break;
      }
      int64_t got;
      if ((r = ReadInput(Source, remaining, got))) break;
      z.next_in = FInBuffer.get();
      z.avail_in = static_cast<uInt>(got);
    }
    if (!r) r = WriteOutput(Dest, SpeedLimit, FBufSize - z.avail_out);
    if (r) break;
    if (FUserBreak.load(std::memory_order_relaxed))
      r = ceUserBreak;
    else if (ret == Z_STREAM_END)
      break;
  }
  if (!r && z.avail_in > 0) r = GiveBack(Source, z.avail_in);
  inflateEnd(&z);
  return r;
}

uint32_t TCopyThread::InflateIsal(TStream& Source, TStream* Dest, bool SpeedLimit, int64_t L) {
#ifdef AV_HAVE_ISAL
  auto st = std::make_unique<inflate_state>();
  isal_inflate_init(st.get());
  st->crc_flag = ISAL_DEFLATE;
  int64_t remaining = L;
  uint32_t r = 0;
  while (!r) {
    WaitWhilePaused();
    st->next_out = Buffer();
    st->avail_out = FBufSize;
    // Inflate first: the decoder keeps input in its bit buffer.
    while (st->avail_out > 0 && st->block_state != ISAL_BLOCK_FINISH) {
      const int ret = isal_inflate(st.get());
      if (ret >= 0 && (st->block_state == ISAL_BLOCK_FINISH || st->avail_out == 0)) break;
      if (ret < 0 || st->avail_in > 0) {
        FSysErrMsg = "invalid deflate data";
        r = ceReadFile;
        break;
      }
      int64_t got;
      if ((r = ReadInput(Source, remaining, got))) break;
      st->next_in = FInBuffer.get();
      st->avail_in = static_cast<uint32_t>(got);
    }
    if (!r) r = WriteOutput(Dest, SpeedLimit, FBufSize - st->avail_out);
    if (r) break;
    if (FUserBreak.load(std::memory_order_relaxed))
      r = ceUserBreak;
    else if (st->block_state == ISAL_BLOCK_FINISH)
      break;
  }
  // Bytes read ahead: unused input and whole bytes still in the bit buffer.
  if (!r) {
    const int64_t back = static_cast<int64_t>(st->avail_in) + st->read_in_length / 8;
    if (back > 0) r = GiveBack(Source, back);
  }
  return r;
#else
  return InflateZlib(Source, Dest, SpeedLimit, L);
#endif
}

uint32_t TCopyThread::GiveBack(TStream& Source, int64_t Count) {
  try {
    Source.Seek(-Count, soCurrent);
  } catch (const Exception& e) {
    RecordException(e);
    return ceReadFile;
  }
  return 0;
}

uint32_t TCopyThread::WithWriteBehind(int64_t Size, const std::function<uint32_t(TStream*)>& Work) {
  // Below this size a second thread costs more than it saves.
  constexpr int64_t WriteBehindMin = 4 * 1024 * 1024;
  if (Size < WriteBehindMin) return Work(sDest.get());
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

uint32_t TCopyThread::FinishDestination(bool DocSummary, bool AltStreams, bool Acl, uint32_t A,
                                        const TFileTimestamps& T) {
  sSource.reset();
  // Linux files have no document summary property sets: nothing to copy.
  (void)DocSummary;
  if (!sDest) return StampByName(AltStreams, A, T);
  // Everything goes on the open temporary file, so the target never shows
  // other rights, times or attributes than the final ones, and no name is
  // looked up again.
  const int fd = sDest->Handle();
  // A file from a backed-up file keeps its permission bits (never more:
  // set-user and set-group id are dropped); data from elsewhere get the
  // new-file mode.
  const mode_t mode = S_ISREG(SourceFileData.Mode) ? (SourceFileData.Mode & 01777) : NewFileMode();
  if (::fchmod(fd, mode) != 0) {
    const int rc = LastWinError();
    RecordSysError(rc);
    DiscardDestination();
    return WriteErrorCode(rc);
  }
  uint32_t r = 0;
  if (Acl && !RecordSysError(CopySecurity(SourceNameXL, FTempDestName))) r = ceWarnPermissions;
  if (!r && AltStreams && !RecordSysError(CopyAlternateStreams(SourceNameXL, DestNameXL))) r = ceWarnAltStreams;
  if (!r && FCopyTimeStamp && !RecordSysError(SetFileTimestampsOfHandle(fd, T, FCheckTime, FCopyCrTm)))
    r = ceWarnTimestamp;
  if (!r && FCopyAttr) {
    const uint32_t a = (FResetArchive ? (A & ~faArchive) : A) & 0xFFFF;
    // A new file without copied permissions has no stored bits and the
    // new-file mode: nothing to read back. Hidden goes by the final name.
    TFileAttributeData d;
    const int64_t cur = !Acl ? static_cast<int64_t>(NewFileAttributes(DestNameXL, mode))
                        : GetFileAttributeDataOfHandle(fd, DestNameXL, d) == 0 ? static_cast<int64_t>(d.Attributes)
                                                                                : -1;
    if (cur < 0 || (static_cast<uint32_t>(cur) & 0xFFFF) != a)
      if (!RecordSysError(FileSetAttrOfHandle(fd, DestNameXL, a))) r = ceWarnAttributes;
  }
  if (const uint32_t c = CommitDestination()) {
    DiscardDestination();
    return c;
  }
  return r;
}

uint32_t TCopyThread::CommitDestination() {
  const char* to = DestNameXL.c_str();
  const auto renameFailed = [this](int code) {
    RecordSysError(code);
    return ceRenameTemp;
  };
  bool replace = false;
  if (FTempDestName.empty()) {
    // An unnamed file: linked under the target's name when there is none.
    if (LinkUnnamed(sDest->Handle(), to) == 0) {
      if (const int rc = sDest->Close()) {
        // A delayed write error: the new name goes again (nothing was there).
        ::unlink(to);
        RecordSysError(rc);
        return WriteErrorCode(rc);
      }
      sDest.reset();
      return 0;
    }
    if (errno != EEXIST || !FOverwrite) return renameFailed(LastWinError());
    // An old file: the data get a temporary name beside it first.
    if (const int rc = LinkTemporary()) return renameFailed(rc);
    replace = true;
  }
  const char* from = FTempDestName.c_str();
  // Trying without replacing first tells whether there is an old file at
  // no extra cost; most restores go to new names.
  if (!replace && ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) != 0) {
    if (errno == EEXIST && FOverwrite) {
      replace = true;
    } else if (errno != EINVAL && errno != ENOSYS) {
      return renameFailed(LastWinError());
    } else if (FOverwrite && EntryExists(DestNameXL)) {
      // File systems without the flag.
      replace = true;
    } else if (FOverwrite ? ::rename(from, to) != 0 : ::link(from, to) != 0) {
      // (A hard link fails on an existing name too.)
      return renameFailed(LastWinError());
    } else if (!FOverwrite) {
      ::unlink(from);
    }
  }
  if (replace) {
    // The old file goes only once the new data are on the device.
    int rc = sDest->Sync();
    const int closeRc = sDest->Close();
    if (!rc) rc = closeRc;
    if (rc) {
      RecordSysError(rc);
      return WriteErrorCode(rc);
    }
    if (::rename(from, to) != 0) return renameFailed(LastWinError());
  } else if (const int rc = sDest->Close()) {
    // A delayed write error: the new name goes again (nothing was there).
    ::unlink(to);
    FTempDestName.clear();
    RecordSysError(rc);
    return WriteErrorCode(rc);
  }
  FTempDestName.clear();
  sDest.reset();
  return 0;
}

std::string TemporaryNameFor(const std::string& Dest) {
  const size_t slash = Dest.rfind('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  std::string temp;
  temp.reserve(Dest.size() + 16);
  temp.append(Dest, 0, start).append(1, '.').append(Dest, start, 200).append(".avtmp-XXXXXX");
  return temp;
}

bool RandomizeTemporaryName(std::string& Name) {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  uint8_t random[6];
  if (Name.size() < sizeof random || ::getrandom(random, sizeof random, 0) != sizeof random) return false;
  for (size_t i = 0; i < sizeof random; ++i) Name[Name.size() - 6 + i] = letters[random[i] % 62];
  return true;
}

int TCopyThread::LinkTemporary() {
  std::string temp = TemporaryNameFor(DestNameXL);
  // Locked before it has a name, so no other run takes it for a leftover.
  LockTempDestination(sDest->Handle());
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (!RandomizeTemporaryName(temp)) return LastWinError();
    if (LinkUnnamed(sDest->Handle(), temp.c_str()) == 0) {
      FTempDestName = std::move(temp);
      return 0;
    }
    if (errno != EEXIST) return LastWinError();
  }
  return ERROR_FILE_EXISTS;
}

uint32_t TCopyThread::StampByName(bool AltStreams, uint32_t A, const TFileTimestamps& T) {
  uint32_t r = 0;
  if (AltStreams && !RecordSysError(CopyAlternateStreams(SourceNameXL, DestNameXL))) r = ceWarnAltStreams;
  if (!r && FCopyTimeStamp && !RecordSysError(SetFileTimestamps(DestNameXL, T, FCheckTime, false, FCopyCrTm)))
    r = ceWarnTimestamp;
  if (!r && FCopyAttr) {
    const uint32_t a = (FResetArchive ? (A & ~faArchive) : A) & 0xFFFF;
    const int cur = FileGetAttr(DestNameXL, false);
    if (cur < 0 || (static_cast<uint32_t>(cur) & 0xFFFF) != a)
      if (!RecordSysError(FileSetAttr(DestNameXL, a, false))) r = ceWarnAttributes;
  }
  return r;
}

void TCopyThread::DiscardDestination() {
  sSource.reset();
  sDest.reset();
  if (!FTempDestName.empty()) {
    ::unlink(FTempDestName.c_str());
    FTempDestName.clear();
  }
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
      r = CopyBlocks(*sSource, sDest.get(), true, SourceFileData.FileSize);
    }
    if (!r)
      r = FinishDestination(FCopyStorage, FCopyAltStreams, FCopyAcl, SourceFileData.FileAttr,
                            SourceFileData.TimeStamps);
    return r;
  }));
}
