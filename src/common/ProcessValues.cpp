#include "ProcessValues.h"

std::string ProgramDir;
std::string ProgramName;
std::string SharedConfigFile;
std::string LanguageCode;
std::string AppPath;
std::string SettingsDir;
std::string CopyrightYears;
TFileVersionInfo ProgramVersionInfo;
bool IsWin64 = sizeof(void*) == 8;
bool Is64BitProcess = sizeof(void*) == 8;
bool ScreenReaderActive = false;

std::string UserPath;
std::string ProgPath;
std::string JobDir;
std::string MainProgramPath;
