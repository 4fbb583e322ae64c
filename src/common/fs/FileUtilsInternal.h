#pragma once
// Helpers shared by the file-layer units; not part of their interface.
#include <string>
#include <string_view>
#include <sys/stat.h>

struct TFileAttributeData;

// What the attribute functions know of an entry.
struct TEntryInfo {
  struct statx Sx;  // of the entry described (the target when followed)
  bool IsLink = false;  // the entry described is a symbolic link itself
  bool HasStored = false;  // holds stored attribute bits
  uint32_t Stored = 0;
};

// Reads the entry; 0 or an error code. Fills data when given.
int ReadEntry(const std::string& name, bool followLink, TEntryInfo& info, TFileAttributeData* data);
// The same for relName in the directory dirFd (AT_FDCWD: the working
// directory) whose path is dirPath ("": relName is the whole name). Without
// readStored the stored bits of anything but a directory are not read (one
// lookup less per file).
int ReadEntryAt(int dirFd, const char* relName, std::string_view dirPath, bool followLink, bool readStored,
                TEntryInfo& info, TFileAttributeData* data);
