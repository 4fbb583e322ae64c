#pragma once
// The AvRestore command line: switches "dir", "sched", "zip", "path:value"
// and "dark" (abbreviations allowed, tested in that order) and file names.
// A switch starts with "-", or with "/" when no further "/" comes before its
// value: "/home/u/a.gz" is an absolute file name, "/p:/home/u" a switch.
#include "restore/RestoreOptions.h"

#include <string>
#include <vector>

struct TRestoreStartState {
  // Any argument at all starts in "selected files"; otherwise the stored mode.
  bool HasArguments = false;
  int Mode = rmWholeDirectory;      // 0 selected files, 1 whole directory, 2 schedule
  bool ZipPage = false;             // start on the zip page
  bool ZipSingle = false;           // select "Single zip archive" there
  bool Dark = false;                // "dark" switch
  std::string PathValue;            // "path:value", as given
  std::string Source;               // new source folder; empty keeps the stored one
  std::string ZipArchive;           // new archive combo text; empty keeps the stored one
  std::vector<std::string> Preselect;  // file names to select in the file list
};

// Evaluates args (without the program name). storedMode is the mode read
// from the settings; it stays when there are no arguments. A first file
// name ending in ".zip" opens the zip page with it; another file name makes
// its folder the source (relative names are taken against the path value)
// and, in "selected files", all file names are preselected; without file
// names a path value naming a folder becomes the source, or with "zip" the
// archive pattern folder + "*.zip".
TRestoreStartState EvaluateRestoreCommandLine(const std::vector<std::string>& args, int storedMode);

// The mode the window shows: "files from schedule" is not offered for a zip
// source and falls back to "whole directory"; values other than 1 and 2
// mean "selected files".
int ShownRestoreMode(int mode, const std::string& source);
