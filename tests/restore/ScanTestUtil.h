#pragma once
// Backup trees with chosen file times for the scan tests.
#include "common/fs/FileTimes.h"
#include "common/fs/FileUtils.h"
#include "restore/DayNumbers.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <string>

// Noon of a day in May 2024 (local), clear of zone changes.
inline TDateTime May(int day, double hour = 12) {
  return DayNumberFromDate(2024, 5, 1) + (day - 1) + hour / 24.0;
}

// Writes path (and its parents) with content and a local last-write time.
inline void WriteFileAt(const std::string& path, const std::string& content, TDateTime local) {
  ForceDirectories(path.substr(0, path.rfind('/')));
  WriteFileBytes(path, content);
  TFileTimestamps ts;
  ts.Valid = true;
  ts.LastWriteTime = ts.LastAccessTime = ts.CreationTime = LocalDateTimeToFileTime(local);
  ASSERT_EQ(SetFileTimestamps(path, ts, false, true, true), 0) << path;
}
