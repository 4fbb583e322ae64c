#pragma once
// Everything one restore run needs from the window or the command line.
#include "restore/DayNumbers.h"
#include "common/TextFilter.h"

#include <cstdint>
#include <string>
#include <vector>

enum TRestoreMode {
  rmSelectedFiles = 0,    // the entries named in SelectedNames
  rmWholeDirectory = 1,   // the whole source tree
  rmSchedule = 2,         // latest version of each file across the dated runs
  rmZipSingle = 3,        // zip page: one archive
  rmZipPerDirectory = 4,  // zip page: one archive in every directory
};

// What a run does besides (or instead of) restoring.
enum TRestoreCheck {
  ckNone = 0,    // restore
  ckTest = 1,    // read and check every file a restore would take, write nothing
  ckVerify = 2,  // restore, then compare each committed file with the backup again
};

enum TOverwriteMode { omNever = 0, omAlways = 1, omOnlyOlder = 2 };

// Security-copy handling of the whole-directory mode ("BakMode").
inline constexpr int bmIgnore = 0;
inline constexpr int bmExclude = 1;
inline constexpr int bmInclude = 2;

// Bits of the stored "Unpack" value.
inline constexpr int upGz = 0x01;            // unpack .gz / .gze
inline constexpr int upZip = 0x02;           // unpack one-file .zip archives
inline constexpr int upCreationTime = 0x04;  // restore the creation time

// Bit of the stored "FilterMode" value that marks a regular expression;
// bits 0-2 hold the TFilterMode.
inline constexpr int FilterModeRegular = 0x08;

inline constexpr int32_t DefaultDeltaTime = 2;
inline constexpr const char* DefaultBakSuffix = "bak-#";
inline constexpr const char* DefaultSubDirMask = "*.*";
inline constexpr int64_t DefaultZipBufferSize = 4194304;

struct TRestoreOptions {
  TRestoreMode Mode = rmWholeDirectory;
  // Directory page: a backup folder, a zip archive or a folder inside one.
  std::string Source;
  // Zip page: the archive (single) or the archive name in the root folder
  // (per directory), as in the archive combo; "*" patterns allowed.
  std::string ZipArchive;
  std::string Target;  // destination directory
  // rmSelectedFiles: names of the entries inside Source (a path relative to
  // Source, or for a zip source to the folder inside the archive).
  std::vector<std::string> SelectedNames;

  TOverwriteMode Overwrite = omNever;
  int32_t DeltaTime = DefaultDeltaTime;  // "Only older" tolerance in seconds
  bool DstIgnore = false;                // a difference of one hour counts as equal
  bool ReadProtected = true;             // overwrite write-protected files
  bool ArchiveBit = false;               // reset the archive bit
  bool UnpackGz = false;                 // "gz/gze"
  bool UnpackZip = false;                // "zip files"
  bool CreationTime = false;             // restore the creation time

  bool SubDirs = true;     // include subdirectories
  bool EmptyDirs = false;  // keep (restore) empty subdirectories

  int BakMode = bmIgnore;
  std::string BakSuffix = DefaultBakSuffix;
  int BakDate = TodayDayNumber();      // day number (days since 1899-12-30)
  int RestoreDate = TodayDayNumber();  // date of the schedule restore, same form
  std::string SubDirMask = DefaultSubDirMask;
  std::string DriveID;

  TFilterMode FilterMode = fmOff;
  std::string FilterText = "*";  // mask list, or the expression when FilterRegular
  bool FilterRegular = false;

  int64_t BufferSize = DefaultZipBufferSize;  // zip reader buffer (main program's "BufferSize")
  bool Preview = false;                       // list what would be restored, restore nothing
  TRestoreCheck Check = ckNone;
  std::string LogName;                        // restore log file; empty: the program's default

  int Unpack() const {
    return (UnpackGz ? upGz : 0) | (UnpackZip ? upZip : 0) | (CreationTime ? upCreationTime : 0);
  }
  void SetUnpack(int value) {
    UnpackGz = value & upGz;
    UnpackZip = value & upZip;
    CreationTime = value & upCreationTime;
  }
};

// A file or folder name as the options hold it: a relative name taken
// below cwd (without cwd: the process's current folder), no trailing
// delimiter (the root stays "/"); "" stays "". The engine adds the
// delimiter where it joins names.
std::string OptionPath(const std::string& cwd, const std::string& path);
std::string OptionPath(const std::string& path);
