/*
 * Enumerates a directory with readdir, keeping only entries whose names match a Windows-style find
 * mask and whose attributes avoid the exclusion set, and copies each one into FData. First closes
 * any earlier listing, opens the directory, stores path, mask and exclusion bits, then asks Next
 * for the first hit. Next reads on until an entry passes. Close runs from the destructor and from
 * each First. WildMatch does '*' and '?' with backtracking, and MatchQuestionMarks and
 * MatchesFindMask add the dot rules on top.
 */
#include "common/fs/FindFile.h"

#include "common/fs/FileUtils.h"
#include "common/fs/FileUtilsInternal.h"
#include "common/fs/PathUtils.h"
#include "common/fs/WinError.h"

#include <cerrno>
#include <dirent.h>

namespace {
// Characters are compared as they are, so case matters. Only the last '*' is remembered. On a
// mismatch the star takes one more name character and matching resumes after it. "ab*d" against
// "abxd" lets the star take "x".
bool WildMatch(std::string_view name, std::string_view mask) {
  size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
      ++m;
      ++n;
    } else if (starM != std::string_view::npos) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  // Remaining '*' match nothing; '?' may match nothing at the end.
  while (m < mask.size() && (mask[m] == '*' || mask[m] == '?')) ++m;
  return m == mask.size();
}

// '?' before a dot in the mask may also stand for no character: "a?.txt"
// matches "a.txt". Tried by dropping such question marks.
bool MatchQuestionMarks(std::string_view name, std::string mask) {
  if (WildMatch(name, mask)) return true;
  // Each '?' followed by '.' is tried removed, recursively, so several such marks can each match
  // nothing independently.
  for (size_t i = 0; i + 1 < mask.size(); ++i)
    if (mask[i] == '?' && mask[i + 1] == '.') {
      std::string shorter = mask;
      shorter.erase(i, 1);
      if (MatchQuestionMarks(name, shorter)) return true;
    }
  return false;
}
}  // namespace

bool MatchesFindMask(std::string_view name, std::string_view mask) {
  if (mask.empty()) return false;
  if (mask == "*" || mask == "*.*") return true;
  if (mask.back() == '.') {
    // "*." and "name.": names without a dot.
    return name.find('.') == std::string_view::npos &&
           MatchQuestionMarks(name, std::string(mask.substr(0, mask.size() - 1)));
  }
  // "a.*" first tries "a", which accepts a name without an extension, and then falls back to the
  // full mask, which accepts "a.txt".
  if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*" &&
      MatchQuestionMarks(name, std::string(mask.substr(0, mask.size() - 2))))
    return true;
  return MatchQuestionMarks(name, std::string(mask));
}

TFileTimestamps FindDataToTimestamps(const TFindData& data) {
  return TFileTimestamps{true, data.CreationTime, data.LastAccessTime, data.LastWriteTime};
}

TFindFile::~TFindFile() { Close(); }

void TFindFile::Close() {
  if (FDir) closedir(static_cast<DIR*>(FDir));
  FDir = nullptr;
}

int TFindFile::First(const std::string& dir, const std::string& mask, uint32_t attrMask) {
  Close();
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return errno == ENOENT ? ERROR_PATH_NOT_FOUND : LastWinError();
  FDir = d;
  FPath = dir;
  FMask = mask;
  // The hidden, system, volume and directory bits that attrMask leaves out are excluded. faAnyFile
  // excludes nothing, while 0 excludes all four. An entry with none of these bits always passes.
  FExclude = ~attrMask & (faHidden | faSysFile | faVolumeID | faDirectory);
  const int rc = Next();
  // A directory with no matching entry reports file-not-found rather than end of list.
  return rc == ERROR_NO_MORE_FILES ? ERROR_FILE_NOT_FOUND : rc;
}

int TFindFile::Next() {
  if (!FDir) return ERROR_NO_MORE_FILES;
  for (;;) {
    // readdir returns null both at the end and on an error, so errno is cleared first to tell the
    // two apart.
    errno = 0;
    const dirent* e = readdir(static_cast<DIR*>(FDir));
    if (!e) return errno != 0 ? LastWinError() : ERROR_NO_MORE_FILES;
    const std::string_view name = e->d_name;
    if (name == "." || name == ".." || !MatchesFindMask(name, FMask)) continue;
    TFileAttributeData info;
    TEntryInfo entry;
    // Stored attribute bits cost an extra lookup. They are read only when the caller wants them or
    // when hidden or system entries must be filtered out.
    const bool bits = FReadFileBits || (FExclude & (faHidden | faSysFile)) != 0;
    // An entry removed since it was listed is skipped. Looked up in the
    // open directory: no walk along the whole path.
    if (ReadEntryAt(dirfd(static_cast<DIR*>(FDir)), e->d_name, FPath.empty() ? std::string_view(".") : FPath,
                    false, bits, entry, &info) != 0)
      continue;
    if ((info.Attributes & FExclude) != 0) continue;
    FData.Name = name;
    FData.Attributes = info.Attributes;
    FData.CreationTime = info.CreationTime;
    FData.LastAccessTime = info.LastAccessTime;
    FData.LastWriteTime = info.LastWriteTime;
    FData.Size = info.Size;
    return ERROR_SUCCESS;
  }
}
