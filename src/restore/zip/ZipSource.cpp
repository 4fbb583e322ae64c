#include "restore/zip/ZipSource.h"

#include "restore/zip/ZipProbes.h"
#include "common/fs/FileUtils.h"


namespace {
void SetInner(const std::string& path, size_t end, std::string& inner) {
  inner = end < path.size() ? path.substr(end + 1) : std::string();
  while (!inner.empty() && inner.back() == '/') inner.pop_back();
  while (!inner.empty() && inner.front() == '/') inner.erase(0, 1);
}
}  // namespace

bool SplitZipSource(const std::string& path, std::string& archive, std::string& inner) {
  auto isZipAt = [&path](size_t pos) {
    if (pos + 4 > path.size()) return false;
    const std::string ext = path.substr(pos, 4);
    return ext[0] == '.' && (ext[1] | 0x20) == 'z' && (ext[2] | 0x20) == 'i' && (ext[3] | 0x20) == 'p';
  };
  for (size_t pos = path.find('.'); pos != std::string::npos; pos = path.find('.', pos + 1)) {
    if (!isZipAt(pos)) continue;
    const size_t end = pos + 4;
    if (end != path.size() && path[end] != '/') continue;
    std::string candidate = path.substr(0, end);
    // A real folder named "x.zip" is walked into, not taken as an archive.
    if (DirectoryExists(candidate)) continue;
    archive = std::move(candidate);
    SetInner(path, end, inner);
    return true;
  }
  // Named otherwise (.jar, a self-extracting program): the file on the path
  // is an archive when its content is one.
  for (size_t end = path.size(); end > 0;) {
    std::string candidate = path.substr(0, end);
    TFileMode st;
    if (GetFileMode(candidate, st) == 0) {
      // Only a regular file is read: opening a FIFO would wait.
      if (!st.IsRegular() || !IsZipArchiveFile(candidate)) return false;
      archive = std::move(candidate);
      SetInner(path, end, inner);
      return true;
    }
    const size_t slash = path.rfind('/', end - 1);
    if (slash == std::string::npos) break;
    end = slash;
  }
  return false;
}

bool IsZipSource(const std::string& path) {
  std::string archive, inner;
  return SplitZipSource(path, archive, inner);
}
