#pragma once
// Helpers shared by the file-layer units; not part of their interface.
// The two path helpers stand in for JoinPath and ExtractFileName of
// PathUtils until that unit is available here.
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/stat.h>

struct TFileAttributeData;

inline std::string LayerJoinPath(std::string_view dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  if (name.empty()) return std::string(dir);
  return (std::filesystem::path(dir) / name).string();
}

inline std::string LayerFileName(std::string_view path) {
  return std::filesystem::path(path).filename().string();
}

// What the attribute functions know of an entry.
struct TEntryInfo {
  struct statx Sx;  // of the entry described (the target when followed)
  bool IsLink = false;  // the entry described is a symbolic link itself
  bool HasStored = false;  // holds stored attribute bits
  uint32_t Stored = 0;
};

// Reads the entry; 0 or an error code. Fills data when given.
int ReadEntry(const std::string& name, bool followLink, TEntryInfo& info, TFileAttributeData* data);
