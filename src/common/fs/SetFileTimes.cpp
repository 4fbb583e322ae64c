// Setting timestamps (last write, last access) of files and directories.
#include "common/fs/FileUtils.h"
#include "common/fs/FindFile.h"
#include "common/fs/WinError.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace {
// 100-ns ticks: 86,400 s × 10,000,000.
constexpr FILETIME OneDay = 864000000000ull;

struct timespec TimespecOf(FILETIME ft) {
  // Integer division truncates toward zero, so before the Unix epoch the remainder is negative and
  // a second is borrowed: rel = -1 gives secs = -1 and rest = 9,999,999, that is tv_nsec
  // 999,999,900.
  const int64_t rel = static_cast<int64_t>(ft) - static_cast<int64_t>(FileTimeUnixEpoch);
  int64_t secs = rel / 10000000;
  int64_t rest = rel % 10000000;
  if (rest < 0) {
    --secs;
    rest += 10000000;
  }
  struct timespec ts;
  ts.tv_sec = static_cast<time_t>(secs);
  ts.tv_nsec = static_cast<long>(rest * 100);
  return ts;
}

struct timespec Omit() {
  struct timespec ts{};
  // UTIME_OMIT in tv_nsec makes utimensat and futimens leave that timestamp unchanged and ignore
  // tv_sec.
  ts.tv_nsec = UTIME_OMIT;
  return ts;
}

int SetTimes(const std::string& name, const struct timespec& access, const struct timespec& write,
             bool followLink) {
  const struct timespec times[2] = {access, write};
  // Without followLink, AT_SYMLINK_NOFOLLOW sets the times of a symbolic link itself rather than
  // of its target.
  if (utimensat(AT_FDCWD, name.c_str(), times, followLink ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
    return LastWinError();
  return ERROR_SUCCESS;
}
}  // namespace

FILETIME PlausibleFileTime(FILETIME ft) {
  TDateTime dt;
  const FILETIME now = NowFileTime();
  // A time that cannot be converted, or that lies more than one day past now, is replaced by now;
  // times up to a day ahead are kept.
  if (!FileTimeToDateTime(ft, dt) || ft > now + OneDay) return now;
  return ft;
}

int SetFileLastWriteTime(const std::string& name, FILETIME ft, bool checkTime) {
  if (checkTime) ft = PlausibleFileTime(ft);
  // Only the write time changes; the access time is omitted.
  return SetTimes(name, Omit(), TimespecOf(ft), true);
}

int SetFileDateTime(const std::string& name, TDateTime utc) {
  FILETIME ft;
  if (!TryDateTimeToFileTime(utc, ft)) return ERROR_INVALID_PARAMETER;
  return SetTimes(name, Omit(), TimespecOf(ft), true);
}

namespace {
// The access and write times SetFileTimestamps sets.
void StampsOf(const TFileTimestamps& ts, bool checkTime, bool allTimes, struct timespec times[2]) {
  FILETIME access = ts.LastAccessTime, write = ts.LastWriteTime;
  // Invalid stamps set both times to now; checkTime applies only to valid stamps.
  if (!ts.Valid) {
    access = write = NowFileTime();
  } else if (checkTime) {
    access = PlausibleFileTime(access);
    write = PlausibleFileTime(write);
  }
  // Without allTimes the access time stays as it is; the write time is always set.
  times[0] = allTimes ? TimespecOf(access) : Omit();
  times[1] = TimespecOf(write);
}
}  // namespace

int SetFileTimestamps(const std::string& name, const TFileTimestamps& ts, bool checkTime, bool followLink,
                      bool allTimes) {
  struct timespec times[2];
  StampsOf(ts, checkTime, allTimes, times);
  return SetTimes(name, times[0], times[1], followLink);
}

int SetFileTimestampsOfHandle(int fd, const TFileTimestamps& ts, bool checkTime, bool allTimes) {
  struct timespec times[2];
  StampsOf(ts, checkTime, allTimes, times);
  return futimens(fd, times) == 0 ? ERROR_SUCCESS : LastWinError();
}

int SetFileDosTime(const std::string& name, uint32_t dosTime, bool followLink) {
  FILETIME local, utc;
  // dosTime is local time: it becomes a local FILETIME and then UTC, and either step failing gives
  // ERROR_INVALID_PARAMETER.
  if (!DosTimeToFileTime(dosTime, local) || !LocalFileTimeToFileTime(local, utc)) return ERROR_INVALID_PARAMETER;
  return SetTimes(name, Omit(), TimespecOf(utc), followLink);
}

int SetTimeAndAttributes(const std::string& dirName, const TFindData& source) {
  // A failure to set the write time returns before the attributes are touched.
  if (const int rc = SetTimes(dirName, Omit(), TimespecOf(source.LastWriteTime), true)) return rc;
  return -ModifyFileAttributes(dirName, source.Attributes, false, true);
}
