#pragma once
// The planner's start-up values: where its settings are, what the command
// line asks for, and the options handed on to the main program.
#include <string>
#include <vector>

struct TPlanerStartup {
  std::string IniName;       // full path of the settings file
  bool UseAltIni = false;    // /ini given
  bool UseDarkMode = false;  // /dark given
  bool IntAct = false;       // /interactive given
  int Wait = 5;              // seconds until information messages close
  std::string SchedName;     // last argument that is no switch
  std::string OtherOptions;  // switches not consumed here, each " " + as typed
};

// SettingsDir + ProgramName + ".ini" (the folder created when missing,
// AppPath when that fails), an older copy carried over when the file does
// not exist yet.
std::string DefaultPlanerIniName();
// Reads Args (without the program name); IniName starts as DefaultIni, an
// /ini name is completed against AppPath with the extension "ini".
TPlanerStartup ParsePlanerArguments(const std::vector<std::string>& Args, const std::string& DefaultIni);
// " /hide /logmode:1", then " /ini:<IniName>" (quoted when it holds a
// blank) when an alternative settings file was given.
std::string DefaultOptions(const TPlanerStartup& Startup);
