#pragma once
// "Files from schedule": a schedule of backups lies in one directory per
// run below a common root (BD20240105, ...), each holding the backed-up
// tree, optionally below one folder per drive (DrvE). The scan finds, for
// every relative path in any run, the latest version not newer than the
// chosen date.
#include "FileCopyInfo.h"
#include "RestoreOptions.h"
#include "ScanCallbacks.h"
#include "common/TextFilter.h"

#include <string>
#include <unordered_map>
#include <vector>

struct TScheduleEntry {
  std::string Key;     // relative path inside the run ("sub/a.txt")
  TFileCopyInfo Info;  // Source: full path of the chosen version; time (local) and size
};

// The scan list in the order the keys were first found. Keys compare as the
// file system does: exactly, so Report.txt and report.txt are two files.
class TScheduleList {
public:
  int Count() const { return static_cast<int>(FItems.size()); }
  const TScheduleEntry& operator[](int Index) const { return FItems.at(Index); }
  const std::vector<TScheduleEntry>& Items() const { return FItems; }
  int IndexOf(const std::string& Key) const;  // -1 if absent
  // Adds the version, or makes it the listed one when it is later.
  void Offer(const std::string& Key, const TFileCopyInfo& Info);
  void Clear();

private:
  std::vector<TScheduleEntry> FItems;
  std::unordered_map<std::string, int> FIndex;
};

// Runs below Options.Source matching Options.SubDirMask (find-file mask),
// with Options.DriveID (a mask too) the matching folders directly below
// each run; files whose name (not path) passes Filter and whose last-write
// time lies before the end of the day Options.RestoreDate. Symbolic-link
// directories are not entered. Directories are read in name order. False
// when the callbacks stopped the scan.
bool ScheduleScan(const TRestoreOptions& Options, const TTextFilter& Filter, const TScanCallbacks& Callbacks,
                  TScheduleList& List);
