#pragma once
// The entries of one directory in name order. Scans sort what readdir
// delivers so that the order of restores (and of the scan lists) does not
// depend on the file system.
#include "common/fs/FindFile.h"

#include <functional>
#include <string>
#include <vector>

// Entries of dir matching mask (find-file meaning), sorted by name (byte
// order). Empty when dir cannot be read; error (when given) then gets the
// Windows error code, otherwise 0. Without fileBits the attributes of files
// hold only what the mode and name give (no stored bits).
std::vector<TFindData> ListDirectory(const std::string& dir, const std::string& mask = "*",
                                     uint32_t attrMask = 0x01FF, bool fileBits = true, int* error = nullptr);

// Calls fn(name, isDirectory) for every entry of dir but "." and "..", in
// the order the file system gives them, reading nothing but the directory
// itself. isDirectory (a real directory, not a link to one) is worked out
// only with kinds, else it is false. 0, or the Windows error code when dir
// cannot be opened.
int ForEachDirectoryName(const std::string& dir, bool kinds,
                         const std::function<void(const char* name, bool isDirectory)>& fn);

inline bool IsDirectoryEntry(const TFindData& d) { return (d.Attributes & 0x0010) != 0; }
inline bool IsLinkEntry(const TFindData& d) { return (d.Attributes & 0x0400) != 0; }
