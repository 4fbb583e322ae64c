#pragma once
// Process-wide values, set once during start-up and read everywhere after.
// Folders end with the native path delimiter.
#include <string>

struct TFileVersionInfo {
  std::string Company, Description, Version, InternalName, Copyright, Comments;
};

extern std::string ProgramDir;        // folder of the running executable
extern std::string ProgramName;       // executable name without folder and extension
extern std::string SharedConfigFile;  // the main program's shared configuration file
extern std::string LanguageCode;      // two-letter code, e.g. "de"
extern std::string AppPath;           // user's application-data folder + "Arcavo6/"
extern std::string SettingsDir;       // folder of the tool's own INI file and log
extern std::string CopyrightYears;    // "2006-<current year> "
extern TFileVersionInfo ProgramVersionInfo;
// IsWin64() and Is64BitProcess() are asked from platform/SpecialFolders.h.
extern bool ScreenReaderActive;

// Product folders (set by GetProductFolders / FindMainProgram).
extern std::string UserPath;          // documents folder
extern std::string ProgPath;          // programs folder
extern std::string JobDir;            // default folder of task files: UserPath + "Arcavo/"
extern std::string MainProgramPath;   // full path of the main program, empty when not found
