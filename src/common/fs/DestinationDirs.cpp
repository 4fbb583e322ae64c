/*
 * Creates destination folders and vets the links on their way. ForceDirectoriesRecorded works on
 * any path and reports what it created. TDestinationDirs::Make walks a path below the root one
 * component at a time with lstat, refuses links the effective user does not own or this run made,
 * and caches each accepted prefix in FChecked. LinkMade must be called for every link the run
 * creates, since it both bars that link and drops the cache.
 */
#include "common/fs/DestinationDirs.h"

#include "common/fs/FileUtils.h"
#include "common/fs/PathUtils.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

bool ForceDirectoriesRecorded(const std::string& Dir, std::vector<std::string>& Made) {
  const std::string path = ExcludeTrailingPathDelimiter(Dir);
  std::vector<std::string> missing;
  // Walks up until it reaches an existing folder, an empty path or a path that is its own parent;
  // missing holds the absent folders deepest first.
  for (std::string p = path; !p.empty() && !DirectoryExists(p);) {
    std::string parent = ExtractFileDir(p);
    missing.push_back(std::move(p));
    if (parent == missing.back()) break;
    p = std::move(parent);
  }
  if (missing.empty()) return true;
  const bool made = ForceDirectories(path);
  // Only folders that now exist (links not followed) are recorded, so a partial failure still
  // reports what was made, deepest first.
  for (std::string& m : missing)
    if (DirectoryExists(m, false)) Made.push_back(std::move(m));
  return made;
}

TDestinationDirs::TDestinationDirs(const std::string& Root)
    : FRoot(ExcludeTrailingPathDelimiter(Root)), FUser(::geteuid()) {}

void TDestinationDirs::LinkMade(const std::string& Path) {
  FOwnLinks.insert(ExcludeTrailingPathDelimiter(Path));
  // A checked folder may have been replaced by the link.
  FChecked.clear();
}

TDirResult TDestinationDirs::Make(const std::string& Dir, std::string& Link, bool* Created,
                                  std::vector<std::string>* Made) {
  if (Created) *Created = false;
  const std::string dir = ExcludeTrailingPathDelimiter(Dir);
  if (FChecked.count(dir) || dir == FRoot) return drOk;
  // The root "/" keeps its delimiter.
  const size_t rootLen = !FRoot.empty() && FRoot.back() == '/' ? FRoot.size() - 1 : FRoot.size();
  // Example: root "/t" gives rootLen 2, so "/t/a" is inside (dir[2] is '/') but "/tx" is not; root
  // "/" gives rootLen 0, so any path starting with '/' and longer than one character is inside.
  if (FRoot.empty() || dir.size() <= rootLen + 1 || dir.compare(0, rootLen, FRoot, 0, rootLen) != 0 ||
      dir[rootLen] != '/') {
    if (DirectoryExists(dir)) return drOk;
    std::vector<std::string> made;
    const bool ok = ForceDirectoriesRecorded(dir, made);
    if (Created && !made.empty()) *Created = true;
    if (Made) Made->insert(Made->end(), made.begin(), made.end());
    return ok ? drOk : drFailed;
  }
  size_t pos = rootLen;
  bool made = false;
  while (pos < dir.size()) {
    // pos sits on a delimiter and each pass takes the next prefix, e.g. "/t/a" then "/t/a/b" for
    // root "/t", so the root itself is never checked and new folders are reported top-down.
    const size_t next = dir.find('/', pos + 1);
    const size_t end = next == std::string::npos ? dir.size() : next;
    const std::string path = dir.substr(0, end);
    pos = end;
    if (!made && FChecked.count(path)) continue;
    struct stat st;
    // Below a folder made just now nothing can be there yet.
    if (made || ::lstat(path.c_str(), &st) != 0) {
      // Any lstat error other than a missing entry (such as EACCES or ENOTDIR) fails. EEXIST from
      // mkdir means something appeared meanwhile, so it is checked like an existing entry.
      if (!made && errno != ENOENT) return drFailed;
      if (::mkdir(path.c_str(), 0777) != 0) {
        if (errno != EEXIST) return drFailed;
        if (::lstat(path.c_str(), &st) != 0) return drFailed;
      } else {
        made = true;
        if (Created) *Created = true;
        if (Made) Made->push_back(path);
        FChecked.insert(path);
        continue;
      }
    }
    if (S_ISLNK(st.st_mode)) {
      // As the kernel's protected links: only the user's own links are
      // followed, root included; and none this run made.
      if (st.st_uid != FUser || FOwnLinks.count(path)) {
        Link = path;
        return drForeignLink;
      }
      if (::stat(path.c_str(), &st) != 0) return drFailed;
    }
    if (!S_ISDIR(st.st_mode)) {
      errno = ENOTDIR;
      return drFailed;
    }
    FChecked.insert(path);
  }
  return drOk;
}
