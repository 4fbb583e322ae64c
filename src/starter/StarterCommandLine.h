#pragma once
// AvStarter's command line: switches (abbreviations allowed, the first
// keyword that matches wins, unknown ones ignored) and group names.
#include "common/ProductEnums.h"

#include <string>
#include <vector>

struct TStarterCommandLine {
  bool Force = false;        // run the named groups unattended and end
  bool TermProgs = false;    // end all other programs before the backups
  bool WriteLog = false;     // logmode:n with n != 0 (empty or invalid n: 1)
  bool ActPrompt = false;    // ask for the end action first
  bool FLockScreen = false;  // lock the screen before the backups
  bool UseDarkMode = false;
  TDownMode LogOffMode = dmNone;
  TSuspendMode SuspendMode = smNone;
  bool IniGiven = false;     // an ini switch was given
  std::string IniSwitch;     // its value
  std::string LastTask;      // the first group name
  std::string ConfigList;    // all group names, joined by ","
};

// Params without the program name.
TStarterCommandLine ParseStarterCommandLine(const std::vector<std::string>& Params);

// The group names of ConfigList, split at every ','; empty names dropped.
std::vector<std::string> ConfigGroupNames(const std::string& ConfigList);
