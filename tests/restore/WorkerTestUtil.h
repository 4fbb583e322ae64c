#pragma once
// Helpers shared by the worker tests.
#include "common/fs/FileUtils.h"
#include "common/fs/FindFile.h"
#include "restore/copy/CopyThread.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// Starts the worker and waits for it; its error code.
inline uint32_t RunWorker(TWorkerThread& w) {
  w.Start();
  EXPECT_TRUE(w.WaitFor());
  return dynamic_cast<TCopyThread&>(w).ErrorCode();
}

// Names in dir that are neither "keep" nor expected: leftovers of workers.
inline std::vector<std::string> DirEntries(const std::string& dir) {
  std::vector<std::string> names;
  TFindFile f;
  for (int rc = f.First(dir, "*"); rc == 0; rc = f.Next()) names.push_back(f.Data().Name);
  return names;
}

// Whether the file system keeps the stored attribute bits (user xattrs).
inline bool StoresAttributes(const std::string& dir) {
  const std::string probe = dir + "/.attr-probe";
  FILE* f = fopen(probe.c_str(), "w");
  if (!f) return false;
  fclose(f);
  const bool ok = FileSetAttr(probe, faHidden | faSysFile) == 0 && FileGetAttr(probe) == int(faHidden | faSysFile);
  remove(probe.c_str());
  return ok;
}

inline FILETIME LastWrite(const std::string& name) {
  TFileAttributeData d;
  return GetFileAttributeData(name, d, false) == 0 ? d.LastWriteTime : 0;
}

// 2021-03-04 05:06:07 UTC
inline constexpr uint32_t SomeUnixTime = 1614834367;
