/*
 * Turns option paths into absolute form under a given folder or the current one; if getcwd fails,
 * an empty folder is passed to ExpandPath.
 */
#include "restore/RestoreOptions.h"

#include "common/fs/PathUtils.h"

#include <climits>
#include <unistd.h>

std::string OptionPath(const std::string& cwd, const std::string& path) {
  if (path.empty()) return path;
  std::string p = ExpandPath(cwd, path);
  while (p.size() > 1 && IsPathDelimiter(p.back())) p.pop_back();
  return p;
}

std::string OptionPath(const std::string& path) {
  char cwd[PATH_MAX];
  return OptionPath(::getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string(), path);
}
