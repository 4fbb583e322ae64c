#pragma once
// Settings location, language choice and message catalogues at start-up.
#include <string>
#include <vector>

// Start-up initialiser, called first by every tool. SettingsSubDir is the
// settings folder, relative to the application-data folder or absolute;
// ConfigName the shared configuration file's name (ProgramName + ".cfg"
// when empty); Domains the text domains to bind besides the program's own,
// "Units" and "dialogs". Sets AppPath, SharedConfigFile and LanguageCode and
// binds the catalogues of that language. ProgramDir and ProgramName must be
// set before.
void InitTranslation(const std::string& SettingsSubDir, const std::string& ConfigName,
                     const std::vector<std::string>& Domains);

// Language from the command line ("lang"), else from [Language] "LangID"
// of the shared configuration file, else the desktop's. Moves
// SharedConfigFile when the command line gives "ini" or "portable".
std::string SelectLanguage();

// Two-letter code of the user's language from the environment (LANGUAGE,
// LC_ALL, LC_MESSAGES, LANG); "en" when none is usable.
std::string SystemLanguageCode();

// Code of a Windows language identifier's primary language; "en" for
// unknown ones.
std::string LanguageCodeFromLangId(int LangId);

// The settings folder: the "IniPath" value of the current user's key
// "Software\Arcavo6", or Default when that is missing or empty.
std::string GetSettingsFolder(const std::string& Default);

// Makes the catalogues of Code active for the given domains: the first
// domain becomes the default one. A catalogue is taken from the first
// "locale" folder of DataFolders("") that has it, else from the install
// prefix.
void BindCatalogues(const std::string& Code, const std::vector<std::string>& Domains);

// Dates, times and numbers follow the language Code when the LC_TIME
// locale speaks another one (the plain C locale counts as English) and a
// locale of Code is installed: LC_TIME and LC_NUMERIC switch to it.
// Otherwise they stay the system's. The name of the LC_TIME locale in
// effect afterwards.
std::string SelectFormatLocale(const std::string& Code);
