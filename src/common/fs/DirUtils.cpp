// Directory helpers: creation, removal, emptiness, deleting a tree.
#include "common/fs/FileUtils.h"
#include "common/fs/FileUtilsInternal.h"
#include "common/fs/PathUtils.h"
#include "platform/TempFolder.h"
#include "common/fs/FindFile.h"
#include "common/fs/WinError.h"

#include <filesystem>
#include <unistd.h>

namespace {
// Uses lstat, so a link to a directory does not count and DeleteTree never descends through links.
bool IsRealDirectory(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Deletes the contents of path, then path itself when removeSelf; true when
// path is gone.
bool DeleteTree(const std::string& path, bool removeSelf, TDeleteTreeCounts& counts) {
  if (!IsRealDirectory(path)) return true;
  bool complete = true;
  TFindFile find;
  // The first pass recurses into real subdirectories only; links to directories carry
  // faReparsePoint and are unlinked in the second pass.
  int rc = find.First(path, "*", faAnyFile);
  for (; rc == 0; rc = find.Next()) {
    const TFindData& e = find.Data();
    const bool subdir = (e.Attributes & (faDirectory | faReparsePoint)) == faDirectory;
    if (subdir && !DeleteTree(JoinPath(path, e.Name), true, counts)) complete = false;
  }
  if (rc != ERROR_FILE_NOT_FOUND && rc != ERROR_NO_MORE_FILES) {
    ++counts.Failures;  // the directory cannot be listed
    return false;
  }
  // Files and links; deleting depends on the directory's permissions only.
  for (rc = find.First(path, "*", faAnyFile); rc == 0; rc = find.Next()) {
    const TFindData& e = find.Data();
    if ((e.Attributes & (faDirectory | faReparsePoint)) == faDirectory) continue;  // kept above
    if (unlink(JoinPath(path, e.Name).c_str()) == 0) {
      ++counts.Files;
    } else {
      ++counts.Failures;
      complete = false;
    }
  }
  find.Close();
  // A failure below leaves this directory non-empty, so rmdir is not tried; those failures were
  // already counted where they happened.
  if (!complete || !removeSelf) return false;
  if (rmdir(path.c_str()) != 0) {
    ++counts.Failures;
    return false;
  }
  ++counts.Directories;
  return true;
}
}  // namespace

bool ForceDirectories(const std::string& dir) {
  if (dir.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // The result comes from checking the folder afterwards, not from ec, so a folder that already
  // existed counts as success.
  return DirectoryExists(dir, true);
}

int RemoveDir(const std::string& dir, bool clearReadOnly) {
  // Clearing read-only goes through ModifyFileAttributes; its error code is returned and rmdir is
  // not tried.
  if (clearReadOnly)
    if (const int rc = ModifyFileAttributes(dir, faReadOnly, true, false)) return rc;
  return rmdir(dir.c_str()) == 0 ? ERROR_SUCCESS : LastWinError();
}

bool IsDirectoryEmpty(const std::string& dir) {
  TFindFile find;
  // Any failure of First, including an unreadable directory, reads as empty.
  return find.First(dir, "*", faAnyFile) != 0;
}

bool FileTypeExists(const std::string& dir, const std::string& ext) {
  // ".txt" and "txt" both search "*.txt"; an empty extension matches every entry.
  const std::string e = !ext.empty() && ext[0] == '.' ? ext.substr(1) : ext;
  TFindFile find;
  return find.First(dir, e.empty() ? "*" : "*." + e, faAnyFile) == 0;
}

bool DeleteDirectoryTree(const std::string& dir, bool deleteRoot, TDeleteTreeCounts* counts) {
  TDeleteTreeCounts local;
  TDeleteTreeCounts& c = counts ? *counts : local;
  c = TDeleteTreeCounts{};
  DeleteTree(dir, deleteRoot, c);
  // Success is judged by Failures alone; with deleteRoot false DeleteTree always returns false.
  return c.Failures == 0;
}

std::string GetTempDirectory() {
  const std::string dir = PrivateTempFolder();
  return dir.empty() ? dir : WithTrailingDelimiter(dir);
}
