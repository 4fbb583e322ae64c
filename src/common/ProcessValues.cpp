/*
 * Storage for the process-wide values declared in the header. All strings start empty and
 * ScreenReaderActive false until start-up code sets them.
 */
#include "common/ProcessValues.h"

std::string ProgramDir;
std::string ProgramName;
std::string SharedConfigFile;
std::string LanguageCode;
std::string AppPath;
std::string SettingsDir;
std::string CopyrightYears;
TFileVersionInfo ProgramVersionInfo;
bool ScreenReaderActive = false;

std::string UserPath;
std::string ProgPath;
std::string JobDir;
std::string MainProgramPath;
