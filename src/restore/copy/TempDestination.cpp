/*
 * Builds, recognises, locks and cleans the temporary destination names of the copy workers.
 * TemporaryNameFor and RandomizeTemporaryName make a name, a worker locks its file with
 * LockTempDestination or LockNamedTempDestination, and RemoveStaleTempDestinations deletes entries
 * of that form that no one holds locked. Every lock is an exclusive flock taken without waiting,
 * through TryLock.
 */
#include "restore/copy/TempDestination.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace {

constexpr std::string_view Marker = ".avtmp-";
constexpr size_t RandomLength = 6;

bool IsLetterOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

bool SameFile(const struct stat& A, const struct stat& B) { return A.st_dev == B.st_dev && A.st_ino == B.st_ino; }

// 1 locked, 0 held by someone else, -1 no locks on this file system.
int TryLock(int Fd) {
  for (;;) {
    if (::flock(Fd, LOCK_EX | LOCK_NB) == 0) return 1;
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? 0 : -1;
  }
}

}  // namespace

bool IsTempDestinationName(std::string_view Name) {
  // tail is 7 marker bytes plus 6 random ones, so the shortest accepted name has 15 bytes, such as
  // ".a.avtmp-Ab3dE9".
  const size_t tail = Marker.size() + RandomLength;
  // "." + at least one byte of the name + marker + random part.
  if (Name.size() < 2 + tail || Name[0] != '.') return false;
  if (Name.substr(Name.size() - tail, Marker.size()) != Marker) return false;
  for (const char c : Name.substr(Name.size() - RandomLength))
    if (!IsLetterOrDigit(c)) return false;
  return true;
}

// A file system without locks (-1) counts as success, so the worker goes on without a lock.
bool LockTempDestination(int Fd) { return TryLock(Fd) != 0; }

bool LockNamedTempDestination(int Fd, const std::string& Name) {
  const int locked = TryLock(Fd);
  if (locked == 0) return false;
  if (locked < 0) return true;  // nothing can lock here, so nothing cleans either
  struct stat own, named;
  // Same device and inode under lstat means the name was not removed and reused between creating
  // and locking.
  return ::fstat(Fd, &own) == 0 && ::lstat(Name.c_str(), &named) == 0 && SameFile(own, named);
}

int RemoveStaleTempDestinations(const std::string& Dir) {
  const int dfd = ::open(Dir.empty() ? "." : Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return 0;
  DIR* d = ::fdopendir(dfd);
  if (!d) {
    ::close(dfd);
    return 0;
  }
  const uid_t me = ::geteuid();
  int removed = 0;
  while (const dirent* e = ::readdir(d)) {
    if (!IsTempDestinationName(e->d_name)) continue;
    // Never a link, a FIFO or a device: opened without following or waiting.
    const int fd = ::openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // A file is removed only when every test passes in order: a regular file of this effective
    // user, locked here (TryLock must give 1, so a system without locks removes nothing), and
    // still the entry under that name when unlinked.
    if (fd < 0) continue;
    struct stat st, named;
    // Held by a live run (or no locks here): left alone.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == me && TryLock(fd) == 1 &&
        ::fstatat(dfd, e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(st, named) &&
        ::unlinkat(dfd, e->d_name, 0) == 0)
      ++removed;
    ::close(fd);
  }
  ::closedir(d);
  return removed;
}

void RemoveStaleTempDestinationsOnce(const std::string& Dir) {
  static std::mutex lock;
  static std::unordered_set<std::string> done;
  {
    std::lock_guard<std::mutex> guard(lock);
    // The folder is marked before the scan and the scan runs outside the lock, so a second caller
    // for the same folder returns at once even while the first still scans.
    if (!done.insert(Dir).second) return;
  }
  RemoveStaleTempDestinations(Dir);
}

std::string TemporaryNameFor(const std::string& Dest) {
  const size_t slash = Dest.rfind('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  std::string temp;
  temp.reserve(Dest.size() + 16);
  // The name part is copied up to 200 bytes: "/d/file.txt" gives "/d/.file.txt.avtmp-XXXXXX", and
  // a name without a slash gets no folder part.
  temp.append(Dest, 0, start).append(1, '.').append(Dest, start, 200).append(".avtmp-XXXXXX");
  return temp;
}

bool RandomizeTemporaryName(std::string& Name) {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  uint8_t random[6];
  // The last six bytes are overwritten whatever they hold; a name under six bytes or a short
  // getrandom read fails with Name unchanged.
  if (Name.size() < sizeof random || ::getrandom(random, sizeof random, 0) != sizeof random) return false;
  for (size_t i = 0; i < sizeof random; ++i) Name[Name.size() - 6 + i] = letters[random[i] % 62];
  return true;
}
