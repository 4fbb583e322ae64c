#pragma once
// Where the product lives: the main program, the product's folders, the
// tools' settings carried over from older versions, and the log files the
// main program writes for its tasks.
#include "common/MainProgram.h"
#include "common/Placeholders.h"
#include "common/fs/VolumePaths.h"

#include <string>

// The main program's log folder when it is known (from the main program's
// settings); empty otherwise, and then the log folder falls back.
extern std::string MainProgramLogDir;

// The user's application-data folder with a trailing '/' + Sub; the program
// folder when it is unknown. With Create the folder is created, and the
// program folder is returned when that fails.
std::string AppDataFolder(const std::string& Sub, bool Create);

// Sets AppPath (application-data folder + "Arcavo6/", not created),
// UserPath (documents), ProgPath (programs) and JobDir (UserPath + "Arcavo/").
void GetProductFolders();

// Sets and returns MainProgramPath: "./Arcavo" when an executable file of
// that name is in the current directory, else ProgramDir + "Arcavo", else
// the value "Program" of the machine's key "Software\Arcavo6"; empty when no
// executable file is found there.
std::string FindMainProgram();

// Carries a tool's settings file over from the product's folder
// (application data + "Arcavo6/") when IniName names another place and does
// not exist yet. True when IniName is that same file or the file was taken
// from there. Otherwise a copy from the older product folder "Arcavo5/" is
// tried. A failed copy is ignored: the tool starts with default settings.
bool MigrateSettingsFile(const std::string& IniName);

// MainProgramLogDir, else SettingsDir, else the application-data folder;
// with a trailing '/'.
std::string GetLogFolder();

// Extension of the main program's task files.
inline constexpr const char* TaskFileExtension = "buj";

// The log file the main program writes for a task file, empty when the task
// file does not exist. A name that starts with "%dest%" and whose
// destination is an unmounted volume keeps its "%dest%" prefix, since its
// folder cannot be known.
std::string TaskLogFileName(const std::string& TaskFile, const std::string& GroupLogDir);

// 0 -> "no ", 1 -> "1st ", 2 -> "2nd ", 3 -> "3rd ", other N -> N + "th ".
std::string OrdinalText(int N);

// Text of the tools' information box: the program's name, bitness, version
// and date, the maker's lines, and, when MainExe carries version
// information, the program package it belongs to (its version limited to
// Parts components; none when Parts is 0).
std::string ProgramInfoText(const std::string& MainExe, const std::string& ProgramDate, int Parts);
