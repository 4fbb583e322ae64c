/*
 * Lists a directory two ways: ListDirectory gathers every TFindFile match into a vector, closes
 * the search and sorts it, while ForEachDirectoryName passes raw readdir names straight to a
 * callback without sorting.
 */
#include "common/fs/DirListing.h"

#include "common/fs/WinError.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

std::vector<TFindData> ListDirectory(const std::string& dir, const std::string& mask, uint32_t attrMask,
                                     bool fileBits, int* error) {
  std::vector<TFindData> entries;
  TFindFile find;
  find.SetReadFileBits(fileBits);
  int rc = find.First(dir, mask, attrMask);
  for (; rc == 0; rc = find.Next()) entries.push_back(find.Data());
  find.Close();
  // Reaching the end of the listing counts as success; entries gathered before any other error are
  // still returned, sorted.
  if (error) *error = rc == ERROR_FILE_NOT_FOUND || rc == ERROR_NO_MORE_FILES ? 0 : rc;
  std::sort(entries.begin(), entries.end(),
            [](const TFindData& a, const TFindData& b) { return a.Name < b.Name; });
  return entries;
}

int ForEachDirectoryName(const std::string& dir, bool kinds,
                         const std::function<void(const char* name, bool isDirectory)>& fn) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return LastWinError();
  while (const dirent* e = ::readdir(d)) {
    const char* n = e->d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    bool isDir = false;
    if (kinds) {
      isDir = e->d_type == DT_DIR;
      // Some file systems leave d_type unknown; fstatat without following keeps a link to a
      // directory reported as false.
      if (e->d_type == DT_UNKNOWN) {
        struct stat st;
        isDir = ::fstatat(::dirfd(d), n, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
      }
    }
    fn(n, isDir);
  }
  ::closedir(d);
  return 0;
}
