#pragma once
// AvStarter's settings file: where it is, and its [Config] and [TaskNN]
// sections. Other sections ([Mail], [Applications]) belong to their own
// units and are written through the hook of SaveStarterSettings.
#include "common/base/IniFileUtils.h"
#include "starter/TaskProperties.h"

#include <functional>
#include <string>

inline constexpr const char* StarterIniFileName = "AvStarter.ini";
inline constexpr const char* StarterLogFileName = "AvStarter.log";

struct TStarterIniLocation {
  std::string IniName;   // the settings file
  std::string AIniPath;  // folder of a file named by the ini switch ('/'-terminated), else empty
  std::string LogName;   // folder of IniName + "AvStarter.log"
};

// The settings file. IniSwitch empty: SettingsDir (created when missing,
// falling back to AppPath) + "AvStarter.ini", after MigrateSettingsFile.
// Otherwise the value of the ini switch: placeholders expanded; an absolute
// value is normalised, taken as a folder when it ends with '/' or has no
// extension, and sets AIniPath (which also replaces SettingsDir); a relative
// value is completed against AppPath with "ini" and leaves AIniPath empty.
TStarterIniLocation LocateStarterIni(const std::string& IniSwitch);

struct TStarterSettings {
  int Top = -1, Left = -1;       // window position; -1: the design position
  int Height = 0, Width = 0;     // client size; written, not read
  std::string LastTask;          // name of the current group
  std::string LastDir;           // folder of the last added task file
  TGroupList Groups;
  int TaskIndex = -1;            // current group, -1 when none
};

// Reads [Config] and the groups [Task00] .. [Task<TaskCount-1>]. Entries
// whose task file does not exist are dropped; a '#' in front marks a
// disabled entry. LastTaskGiven: a group named on the command line, which
// wins over [Config] "LastTask" (empty: none). TaskIndex is the group named
// LastTask (exact name), else the first, else -1.
TStarterSettings LoadStarterSettings(const TMemIniFile& Ini, const std::string& LastTaskGiven = {});
TStarterSettings LoadStarterSettings(const std::string& IniName, const std::string& LastTaskGiven = {});

// Writes the settings into IniName atomically, keeping what else it holds:
// [Global] erased, program and version written, [Config], then every group
// as [TaskNN] (erased first; a group without name gets its section name).
// Sections of groups beyond the count stay. WriteMore writes further
// sections before the file is saved. Throws EIniWriteError.
void SaveStarterSettings(const std::string& IniName, TStarterSettings& Settings,
                         const std::function<void(TMemIniFile&)>& WriteMore = {});

// The section name of group I: "Task" + two digits.
std::string GroupSection(int I);
