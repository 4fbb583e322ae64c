/*
 * Writes a file by way of a temporary sibling that is renamed over the target. ResolveTarget finds
 * the real file behind a symbolic link. AtomicWriteFileWith creates the temporary file next to it,
 * copies the mode and, where allowed, the owner, lets the caller's writer fill it, and then
 * flushes and renames it. SyncDirectory finally flushes the directory so the rename itself reaches
 * the disk.
 */
#include "common/base/AtomicFile.h"
#include "common/base/Umask.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string ResolveTarget(const std::string& path) {
  struct stat st;
  // Only links are resolved; a plain file or a missing path stays as given, so a new file is
  // created at that path.
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return path;  // dangling link: the link itself is replaced
  std::string r(real);
  std::free(real);
  return r;
}

int WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<size_t>(n);
  }
  return 0;
}

void SyncDirectory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);  // some file systems refuse (EINVAL); the rename is done anyway
  close(fd);
}
}  // namespace

int AtomicWriteFile(const std::string& path, const std::string& bytes) {
  return AtomicWriteFileWith(path, [&bytes](int fd) { return WriteAll(fd, bytes); });
}

int AtomicWriteFileWith(const std::string& path, const std::function<int(int fd)>& Write) {
  if (path.empty()) return ENOENT;
  const std::string target = ResolveTarget(path);
  size_t slash = target.rfind('/');
  // "/etc/x.ini" gives dir "/etc" and base "x.ini"; "/x.ini" gives "/", and a bare "x.ini" gives
  // ".".
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  if (base.empty()) return EISDIR;
  // Hidden and short enough to stay within NAME_MAX for long names.
  std::string tmp = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + ".~" +
                    base.substr(0, 200) + ".XXXXXX";

  // mkostemp replaces the six X with a unique suffix and creates the file exclusively. Keeping it
  // in the target's directory keeps the rename on one file system.
  int fd = mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return errno;

  int err = 0;
  struct stat st;
  // The path is already resolved here. An existing target lends its permission bits, and its owner
  // when allowed, to the new file; a directory is refused before anything is written.
  if (stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) err = EISDIR;
    else if (fchmod(fd, st.st_mode & 07777) != 0) err = errno;
    else if (st.st_uid != geteuid() || st.st_gid != getegid()) {
      // Only root can hand the file back to its owner; others keep their own.
      if (fchown(fd, st.st_uid, st.st_gid) != 0) { /* not permitted: stays ours */ }
    }
  } else if (fchmod(fd, 0666 & ~CurrentUmask()) != 0) {
    err = errno;
  }
  if (err == 0) err = Write(fd);
  // The data is flushed before the rename, so the name never points to content still waiting to be
  // written.
  if (err == 0 && fsync(fd) != 0) err = errno;
  // close runs on every path so the descriptor is not leaked; its error only counts when nothing
  // failed earlier.
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && rename(tmp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    unlink(tmp.c_str());
    return err;
  }
  SyncDirectory(dir);
  return 0;
}
