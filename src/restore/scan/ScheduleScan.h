#pragma once
// "Files from schedule": a schedule of backups lies in one directory per
// run below a common root (BD20240105, ...), each holding the backed-up
// tree, optionally below one folder per drive (DrvE). The scan finds, for
// every relative path in any run, the latest version not newer than the
// chosen date.
#include "restore/FileCopyInfo.h"
#include "restore/RestoreOptions.h"
#include "restore/ScanCallbacks.h"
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

// How one listed version is restored, decided from its headers.
struct TSchedulePlanItem {
  std::string Key;  // the restored relative path (.gz/.gze/.zip/.enc removed as asked)
  bool Compressed = false;
  bool ZipCompressed = false;
  bool Encrypted = false;
  int64_t Size = 0;        // the size the restored file will have
  uint32_t ErrorCode = 0;  // 8 when a gzip or zip header cannot be read
  std::string ErrorText;   // "Error reading gz-header: " / "Error reading zip-header: " + path
};
// .gz/.gze with UnpackGz: the gzip header's name rule, encryption and size;
// .zip with UnpackZip: a one-file archive is unpacked, another archive with
// entries is copied, anything else fails; .enc is always decrypted (its
// size less the 30 bytes of container header and check data).
TSchedulePlanItem PlanScheduleEntry(const TScheduleEntry& Entry, bool UnpackGz, bool UnpackZip);
