#pragma once
// What a restore would take, listed without restoring anything (like
// "unzip -l"), and every version of one file across the dated runs of a
// schedule and its security copies. Both read with the restore's own
// scanners and the zip reader, so they list what a restore takes.
#include "common/fs/FileTimes.h"
#include "restore/RestoreOptions.h"
#include "restore/RestoreQuery.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum TBackupKind { bkPlain, bkGz, bkGze, bkEnc, bkZip, bkZipEntry, bkAesEntry, bkLink };
// "plain", "gz", "gze", "enc", "zip", "zip entry", "AES entry", "link".
const char* BackupKindName(TBackupKind kind);

struct TListedFile {
  TBackupKind Kind = bkPlain;
  int64_t Size = 0;     // bytes in the backup; a zip entry: its uncompressed size
  TDateTime Time = 0;   // last write, local
  std::string Path;     // as the restore sees it below SOURCE (schedule: within the run)
  std::string Source;   // the backed-up file, or "archive:entry"
};

// Each file of a restore of options (whole directory, zip archive or a
// folder in one, schedule up to options.RestoreDate) that passes the
// filters, in restore order. False when the source cannot be read (told to
// query) or stopped returned true.
bool ListBackup(const TRestoreOptions& options, TRestoreQuery& query, const std::function<bool()>& stopped,
                const std::function<void(const TListedFile&)>& each);

struct TFileVersion {
  TListedFile File;
  std::string Run;            // the run folder (with its drive folder), relative to SOURCE
  bool SecurityCopy = false;  // a copy the backup program kept beside a replaced file
  // The avrestore-cli arguments before TARGET that restore exactly this
  // version into TARGET under the file's name (without its folders).
  std::vector<std::string> Arguments;
};

// Every version of name (a path as a schedule restore of options.Source
// restores it, "sub/report.txt") in the runs matching options.SubDirMask
// and options.DriveID: the backed-up file in any form (.gz, .gze, .enc,
// one-file .zip) and its security copies (options.BakSuffix), newest
// first. False when SOURCE cannot be read (told to query).
bool FileVersions(const TRestoreOptions& options, const std::string& name, TRestoreQuery& query,
                  std::vector<TFileVersion>& versions);
