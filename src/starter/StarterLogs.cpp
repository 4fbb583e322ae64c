/*
 * Finds a task's main-program log: no name means not available, an existing file is found,
 * otherwise the window gets a folder to browse from.
 */
#include "starter/StarterLogs.h"

#include "common/ProcessValues.h"
#include "common/ProductHelpers.h"
#include "common/base/Translate.h"
#include "common/fs/FileUtils.h"
#include "common/fs/PathUtils.h"

TLogLocation BackupLogOf(const TTaskProperties& Group, int Entry, const std::string& LogDirField) {
  TLogLocation loc;
  if (Group.Count() == 0) return loc;
  if (Entry < 0 || Entry >= Group.Count()) Entry = 0;
  loc.Name = TaskLogFileName(Group.TaskFile(Entry), LogDirField);
  if (loc.Name.empty()) return loc;
  if (FileExists(loc.Name)) {
    loc.Lookup = llFound;
    return loc;
  }
  loc.Lookup = llMissing;
  const std::string folder = ExtractFilePath(loc.Name);
  // A missing log folder falls back to AppPath so the file dialog opens in a folder that exists.
  loc.StartFolder = DirectoryExists(folder) ? folder : AppPath;
  return loc;
}

std::string LogNotFoundText(const std::string& Name) { return Tr("Log file not found: ") + Name; }
