#pragma once
// What a whole-directory restore takes from a backup tree: for each file
// the name it is restored under (.gz/.gze/.zip/.enc removed as asked),
// filtered by that name and by the security-copy choice. The driver scans
// and restores one directory at a time; the preview takes the whole tree.
#include "restore/FileCopyInfo.h"
#include "restore/RestoreOptions.h"
#include "restore/ScanCallbacks.h"
#include "restore/scan/SecurityCopies.h"
#include "common/fs/FindFile.h"
#include "common/TextFilter.h"

#include <string>
#include <vector>

// The restored name of a backed-up file and how it is restored.
struct TBackupName {
  std::string Name;
  bool Compressed = false;
  bool ZipCompressed = false;
  bool Encrypted = false;
};
// .gz/.gze with UnpackGz (.gze encrypted), .zip with UnpackZip (a one-file
// archive is decided when it is restored), .enc always (encrypted); any
// other name stays. Extensions compare without regard to case.
TBackupName MapBackupName(const std::string& M, bool UnpackGz, bool UnpackZip);

// One directory of the tree.
struct TDirectoryLevel {
  bool Skipped = false;  // a symbolic link: neither entered nor restored
  int Unreadable = 0;    // the directory could not be listed: its Windows error code
  TDirCopyList Files;    // taken files in restore order (the same name may come twice)
  int Found = 0;         // files that passed the filter, taken or not
  // Subdirectories in name order, symbolic links left out; only with
  // "Include subdirectories".
  std::vector<TFindData> SubDirs;
};

class TDirectoryScanner {
public:
  // Filter and options must outlive the scanner.
  TDirectoryScanner(const TRestoreOptions& Options, const TTextFilter& Filter);

  // Scans Root/Rel (Rel "" for the root; "/"-joined below). False when the
  // callbacks stopped it (Level holds what was found up to then).
  bool ScanLevel(const std::string& Root, const std::string& Rel, const TScanCallbacks& Callbacks,
                 TDirectoryLevel& Level) const;

private:
  const TRestoreOptions& FOptions;
  const TTextFilter& FFilter;
  TSecurityCopies FCopies;
};

// A directory of the whole-tree scan.
struct TScannedDirectory {
  std::string RelPath;  // "" for the root
  TDirCopyList Files;
  int Found = 0;
};

// The whole tree below Options.Source in restore order (a directory's files
// before its subdirectories, which follow in name order); symbolic-link
// directories are left out with everything below them. False when stopped.
bool ScanDirectory(const TRestoreOptions& Options, const TTextFilter& Filter, const TScanCallbacks& Callbacks,
                   std::vector<TScannedDirectory>& Out);
