#pragma once
// What the log buttons of the window show: the main program's log of a
// task, the starter's own log.
#include "starter/TaskProperties.h"

#include <string>

enum TLogLookup {
  llNotAvailable,  // no log name: "Log not available"
  llFound,         // Name exists
  llMissing,       // Name does not exist: the window offers a file dialog in StartFolder
};

struct TLogLocation {
  TLogLookup Lookup = llNotAvailable;
  std::string Name;
  std::string StartFolder;  // the name's folder when it exists, else AppPath
};

// The log of entry Entry (the first when outside the list) of Group, with
// the log folder LogDirField as shown in the window.
TLogLocation BackupLogOf(const TTaskProperties& Group, int Entry, const std::string& LogDirField);

// "Log file not found: " + Name, translated.
std::string LogNotFoundText(const std::string& Name);
