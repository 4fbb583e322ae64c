/*
 * Provides a per-user temporary folder: TMPDIR when it names an existing folder, otherwise a
 * folder in /tmp named after the effective uid. EnsurePrivateFolder creates that folder or checks
 * an existing one, requiring it to be a real folder owned by the effective uid with mode 0700.
 * Errors are reported as errno values through the optional error pointer.
 */
#include "platform/TempFolder.h"

#include "platform/SystemInfo.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool Fail(int code, int* error) {
  if (error) *error = code;
  return false;
}
}  // namespace

bool EnsurePrivateFolder(const std::string& path, int* error) {
  if (error) *error = 0;
  if (path.empty()) return Fail(ENOENT, error);
  // EEXIST is accepted so that an existing entry goes on to the checks below.
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return Fail(errno, error);
  // Checks go through a descriptor of the entry itself, so an attacker cannot
  // swap a symbolic link in between the check and the fix.
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    int e = errno;
    struct stat st{};
    // When open fails on a symbolic link because of O_NOFOLLOW, the error is reported as ELOOP,
    // whatever errno open set.
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) e = ELOOP;
    return Fail(e, error);
  }
  struct stat st{};
  int rc = 0;
  if (fstat(fd, &st) != 0) rc = errno;
  else if (!S_ISDIR(st.st_mode)) rc = ENOTDIR;
  else if (st.st_uid != geteuid()) rc = EACCES;
  else if ((st.st_mode & 07777) != 0700 && fchmod(fd, 0700) != 0) rc = errno;
  close(fd);
  return rc == 0 ? true : Fail(rc, error);
}

std::string PrivateTempFolder(int* error) {
  if (error) *error = 0;
  std::string tmp = GetEnv("TMPDIR");
  while (tmp.size() > 1 && tmp.back() == '/') tmp.pop_back();
  struct stat st{};
  // A TMPDIR that names a folder is returned as given, with no owner or mode checks.
  if (!tmp.empty() && stat(tmp.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return tmp;
  std::string own = "/tmp/arcavo-" + std::to_string(geteuid());
  // Returns an empty string when the folder cannot be made private, with the reason left in
  // *error.
  return EnsurePrivateFolder(own, error) ? own : std::string();
}
