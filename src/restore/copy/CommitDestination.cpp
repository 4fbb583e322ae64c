// Finishing a copy worker's destination: permissions, times and
// attributes on the open temporary file, then its commit under the
// target's name (or its removal).
#include "restore/copy/CopyThread.h"

#include "common/fs/FileUtils.h"
#include "common/fs/WinError.h"
#include "restore/copy/TempDestination.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

}  // namespace

void RefreshRestoreUmask() { RunUmask.store(CurrentUmask(), std::memory_order_relaxed); }

mode_t RestoreUmask() { return RunMask(); }

uint32_t TCopyThread::FinishDestination(bool DocSummary, bool AltStreams, bool Acl, uint32_t A,
                                        const TFileTimestamps& T) {
  sSource.reset();
  if (FCheckOnly) return FinishCheck();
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
  if (!FModeOnFile && ::fchmod(fd, mode) != 0) {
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

uint32_t TCopyThread::FinishCheck() {
  if (!FCompare) return 0;
  const uint32_t r = FCompare->SizeDiffers() ? ceSevError | ceMsgSize
                     : !FCompare->Matches()  ? ceSevError | ceMsgContent
                                             : 0;
  FCompare.reset();
  return r;
}

void TCopyThread::DiscardDestination() {
  sSource.reset();
  sDest.reset();
  FCompare.reset();
  if (!FTempDestName.empty()) {
    ::unlink(FTempDestName.c_str());
    FTempDestName.clear();
  }
}

