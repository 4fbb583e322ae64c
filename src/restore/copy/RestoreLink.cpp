/*
 * Restores a symbolic link by creating it under a random temporary name beside Dest, setting the
 * link's own time, then renaming it over Dest, removing the temporary link on any failure.
 */
#include "restore/copy/RestoreLink.h"

#include "common/fs/FileUtils.h"
#include "common/fs/WinError.h"
#include "restore/copy/CopyThread.h"
#include "restore/copy/TempDestination.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int RestoreSymlink(const std::string& Target, const std::string& Dest, bool Overwrite, FILETIME MTime) {
  std::string temp = TemporaryNameFor(Dest);
  // Up to 101 names are tried; only a name already taken (EEXIST) is retried, any other failure
  // returns at once.
  for (int attempt = 0;; ++attempt) {
    if (!RandomizeTemporaryName(temp)) return LastWinError();
    if (::symlink(Target.c_str(), temp.c_str()) == 0) break;
    if (errno != EEXIST || attempt == 100) return LastWinError();
  }
  // MTime counts 100 ns ticks: 15 000 000 ticks past the Unix epoch give 1 s and 500 000 000 ns. A
  // failed time update is ignored.
  if (MTime > FileTimeUnixEpoch) {
    const int64_t ticks = static_cast<int64_t>(MTime) - static_cast<int64_t>(FileTimeUnixEpoch);
    timespec t[2];
    t[0].tv_sec = t[1].tv_sec = static_cast<time_t>(ticks / 10000000);
    t[0].tv_nsec = t[1].tv_nsec = static_cast<long>(ticks % 10000000) * 100;
    ::utimensat(AT_FDCWD, temp.c_str(), t, AT_SYMLINK_NOFOLLOW);
  }
  // rename replaces a link itself, never what it points to; a folder at
  // Dest makes it fail.
  TFileMode present;
  const bool exists = GetFileMode(Dest, present, false) == 0;
  int rc = 0;
  if (exists && !Overwrite)
    rc = ERROR_FILE_EXISTS;
  else if (exists && present.IsDirectory())
    rc = ERROR_ACCESS_DENIED;
  else if (::rename(temp.c_str(), Dest.c_str()) != 0)
    rc = LastWinError();
  // Every refusal or rename failure removes the temporary link, so nothing is left beside Dest.
  if (rc) ::unlink(temp.c_str());
  return rc;
}

int CopyLink(const std::string& Source, const std::string& Dest) {
  std::string target;
  if (!GetLinkTarget(Source, target)) return LastWinError();
  TFileAttributeData data;
  if (const int rc = GetFileAttributeData(Source, data, false)) return rc;
  return RestoreSymlink(target, Dest, true, data.LastWriteTime);
}
