/*
 * Settles the interface language and the place of the shared configuration file, then points
 * gettext at the catalogues for that language. InitTranslation runs the steps in a fixed order. It
 * sets AppPath and a default SharedConfigFile and collects the text domains without duplicates.
 * SelectLanguage then applies /lang, /ini and /portable from the program arguments and may move
 * SharedConfigFile. Last come the catalogue bindings and the time and number locale.
 * ProgramArguments, ProgramDir and ProgramName must be set before InitTranslation runs.
 */
#include "common/Language.h"

#include "common/CommandLine.h"
#include "common/base/IniFileUtils.h"
#include "common/InstallFolders.h"
#include "common/ProcessValues.h"
#include "common/base/StrUtils.h"
#include "common/base/Translate.h"
#include "platform/Registry.h"
#include "platform/SpecialFolders.h"
#include "platform/SystemInfo.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <libintl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
constexpr char ProductFolder[] = "Arcavo6/";

std::string WithDelimiter(const std::string& dir) {
  if (dir.empty() || dir.back() == '/') return dir;
  return dir + '/';
}

std::string FileNamePart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Folder part including the trailing '/', empty when there is none.
std::string DirectoryPart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ChangeExtension(const std::string& name, const std::string& ext) {
  const size_t dot = name.rfind('.');
  // A leading dot belongs to the name, so ".cfg" with ".ini" becomes ".cfg.ini", while "a.b.ini"
  // becomes "a.b" plus ext.
  return (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)) + ext;
}

bool IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string AppDataFolder() { return WithDelimiter(SpecialFolder(TSpecialFolder::AppData)); }

// Two lower-case letters at the start of a locale name ("de_DE.UTF-8").
std::string CodeFromLocaleName(const std::string& name) {
  size_t n = 0;
  while (n < name.size() && std::isalpha(static_cast<unsigned char>(name[n]))) ++n;
  // The name needs exactly two letters, followed by '_', '.', '@' or nothing: "de_DE.UTF-8" gives
  // "de", while "deu_DE" and "d" give an empty code.
  if (n != 2 || (n < name.size() && name[n] != '_' && name[n] != '.' && name[n] != '@')) return {};
  return {char(std::tolower(static_cast<unsigned char>(name[0]))),
          char(std::tolower(static_cast<unsigned char>(name[1])))};
}

bool IsPlainLocale(const std::string& name) {
  return name == "C" || name == "POSIX" || StartsText("C.", name) || StartsText("POSIX.", name);
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A missing or unreadable file reads as empty.
std::string ReadLangId(const std::string& configFile) {
  return TUnicodeIniFile::CreateForRead(configFile)->ReadString("Language", "LangID", "");
}

// Picks the language for gettext even where no matching locale has been
// generated: LANGUAGE decides as long as LC_MESSAGES is not the plain C
// locale, so that one falls back to C.UTF-8.
void SelectMessageLocale(const std::string& code) {
  std::setlocale(LC_ALL, "");
  const char* messages = std::setlocale(LC_MESSAGES, nullptr);
  if (!messages || std::strcmp(messages, "C") == 0 || std::strcmp(messages, "POSIX") == 0)
    std::setlocale(LC_MESSAGES, "C.UTF-8");
  setenv("LANGUAGE", code.c_str(), 1);
}
}  // namespace

std::string LanguageCodeFromLangId(int LangId) {
  static const struct {
    int Id;
    const char* Code;
  } table[] = {
      {1, "ar"},   {2, "bg"},   {3, "ca"},   {4, "zh"},   {5, "cs"},   {6, "da"},   {7, "de"},   {8, "el"},
      {9, "en"},   {10, "es"},  {11, "fi"},  {12, "fr"},  {14, "hu"},  {15, "is"},  {16, "it"},  {17, "ja"},
      {18, "ko"},  {19, "nl"},  {20, "no"},  {21, "pl"},  {22, "pt"},  {23, "rm"},  {24, "ro"},  {25, "ru"},
      {26, "hr"},  {27, "sk"},  {28, "sq"},  {29, "sv"},  {30, "th"},  {31, "tr"},  {32, "ur"},  {33, "id"},
      {34, "uk"},  {35, "be"},  {36, "sl"},  {37, "et"},  {38, "lv"},  {39, "lt"},  {41, "fa"},  {42, "vi"},
      {43, "hy"},  {47, "mk"},  {48, "st"},  {51, "ve"},  {52, "xh"},  {53, "zu"},  {54, "af"},  {55, "ka"},
      {56, "fo"},  {57, "hi"},  {58, "mt"},  {59, "se"},  {60, "ga"},  {63, "kk"},  {64, "ky"},  {65, "sw"},
      {66, "tk"},  {67, "uz"},  {68, "tt"},  {70, "pa"},  {72, "or"},  {73, "ta"},  {79, "sa"},  {80, "mn"},
      {81, "bo"},  {82, "cy"},  {84, "lo"},  {86, "gl"},  {97, "ne"},  {98, "fy"},  {99, "ps"},  {106, "yo"},
      {110, "lb"}, {114, "om"}, {119, "so"}, {120, "ii"}, {128, "ug"}, {129, "mi"}, {131, "co"}, {136, "wo"},
      {145, "gd"}, {146, "ku"},
  };
  // Only the low ten bits are looked up: 0x407 gives 7 and so "de". An id missing from the table
  // gives "en".
  const int primary = LangId & 0x3FF;
  for (const auto& e : table)
    if (e.Id == primary) return e.Code;
  return "en";
}

std::string SystemLanguageCode() {
  for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::string value = GetEnv(var);
    // LANGUAGE may list several languages separated by ':'; only the first one counts.
    if (std::strcmp(var, "LANGUAGE") == 0) value = value.substr(0, value.find(':'));
    // Empty values and plain C or POSIX values pass on to the next variable. The first other value
    // decides, and when it yields no two-letter code the result is "en" rather than a later
    // variable.
    if (value.empty() || IsPlainLocale(value)) continue;
    const std::string code = CodeFromLocaleName(value);
    return code.empty() ? "en" : code;
  }
  return "en";
}

std::string GetSettingsFolder(const std::string& Default) {
  const std::string path = RegistryReadString(TRegRoot::CurrentUser, "Software\\Arcavo6", "IniPath");
  return path.empty() ? Default : path;
}

std::string SelectLanguage() {
  std::string code, override;
  bool portable = false;
  // Later switches overwrite earlier ones. /ini after /portable replaces the ProgramDir that
  // /portable set, while /portable after /ini keeps the /ini path.
  for (const std::string& arg : ProgramArguments()) {
    if (!IsSwitch(arg)) continue;
    const std::string option = arg.substr(1);
    std::string value = option;
    if (ReadOptionValue(value, "lang")) {
      // Only the first two characters are kept, lowered: "/lang:DE-at" gives "de".
      code = LowerCase(value.substr(0, 2));
      continue;
    }
    value = option;
    if (ReadOptionValue(value, "ini")) {
      override = ExpandEnvironmentVariables(value);
      continue;
    }
    if (OptionMatches(option, "portable")) {
      portable = true;
      if (override.empty()) override = ProgramDir;
    }
  }

  if (!override.empty()) {
    // A trailing '/' names only a folder, and the current file name moves there: /ini:/data/ with
    // app.cfg gives /data/app.cfg.
    if (override.back() == '/') {
      SharedConfigFile = override + FileNamePart(SharedConfigFile);
    } else {
      // In portable mode the name comes from the path with the extension changed to .cfg, so
      // "/ini:x.ini /portable" gives x.cfg. Otherwise the current configuration file name is kept
      // and the path supplies only a folder.
      const std::string name = portable ? ChangeExtension(FileNamePart(override), ".cfg") : FileNamePart(SharedConfigFile);
      std::string folder;
      const bool hasDir = override.find('/') != std::string::npos;
      // An absolute path gives its own folder, and a portable relative path is taken from
      // ProgramDir. A bare name without '/' keeps the current folder, and other relative paths
      // resolve against the working directory.
      if (IsAbsolute(override))
        folder = DirectoryPart(override);
      else if (portable)
        folder = hasDir ? DirectoryPart(WithDelimiter(ProgramDir) + override) : ProgramDir;
      else if (!hasDir)
        folder = DirectoryPart(SharedConfigFile);
      else {
        std::error_code ec;
        folder = DirectoryPart(fs::absolute(override, ec).lexically_normal().string());
      }
      SharedConfigFile = WithDelimiter(folder) + name;
    }
  }

  // The order is the /lang switch, then LangID in [Language] of the possibly moved configuration
  // file, then the environment.
  if (code.empty()) code = LowerCase(ReadLangId(SharedConfigFile).substr(0, 2));
  if (code.empty()) code = SystemLanguageCode();
  return code;
}

void BindCatalogues(const std::string& Code, const std::vector<std::string>& Domains) {
  // Without domains nothing changes, not even the locale.
  if (Domains.empty()) return;
  SelectMessageLocale(Code);
  const std::vector<std::string> folders = DataFolders("");
  for (const std::string& domain : Domains) {
    // When no data folder holds this language's catalogue for the domain, the share/locale folder
    // under AV_INSTALL_PREFIX is bound instead.
    std::string found = AV_INSTALL_PREFIX "/share/locale";
    for (const std::string& folder : folders)
      if (FileExists(folder + "locale/" + Code + "/LC_MESSAGES/" + domain + ".mo")) {
        found = folder + "locale";
        break;
      }
    bindtextdomain(domain.c_str(), found.c_str());
    bind_textdomain_codeset(domain.c_str(), "UTF-8");
  }
  // Also drops translations cached for the previous language.
  textdomain(Domains.front().c_str());
}

void InitTranslation(const std::string& SettingsSubDir, const std::string& ConfigName,
                     const std::vector<std::string>& Domains) {
  const std::string appData = SpecialFolder(TSpecialFolder::AppData);
  AppPath = appData.empty() ? ProgramDir : AppDataFolder() + ProductFolder;

  SharedConfigFile = ConfigName.empty() ? ProgramName + ".cfg" : ConfigName;
  // A relative SettingsSubDir is placed under the AppData folder; when that folder is unknown,
  // AppDataFolder() is empty and the path stays relative.
  const std::string base = IsAbsolute(SettingsSubDir) ? SettingsSubDir : AppDataFolder() + SettingsSubDir;
  SharedConfigFile = WithDelimiter(base) + SharedConfigFile;

  std::vector<std::string> domains;
  // The program's own domain comes first, so textdomain() in BindCatalogues makes it the default.
  // Empty names and duplicates are dropped, and first-seen order is kept.
  for (const std::string& d : {ProgramName, std::string(UnitsDomain), std::string(DialogsDomain)})
    if (!d.empty() && std::find(domains.begin(), domains.end(), d) == domains.end()) domains.push_back(d);
  for (const std::string& d : Domains)
    if (!d.empty() && std::find(domains.begin(), domains.end(), d) == domains.end()) domains.push_back(d);

  // SelectLanguage must follow the SharedConfigFile assignments above, since it reads that file
  // and may move it.
  LanguageCode = SelectLanguage();
  BindCatalogues(LanguageCode, domains);
  SelectFormatLocale(LanguageCode);
}

std::string SelectFormatLocale(const std::string& Code) {
  const char* current = std::setlocale(LC_TIME, nullptr);
  const std::string name = current ? current : "C";
  const std::string system = IsPlainLocale(name) ? "en" : CodeFromLocaleName(name);
  // The current locale is kept when the code is not two letters or already matches it: LC_TIME
  // "de_DE.UTF-8" with code "de" returns that name unchanged.
  if (Code.size() != 2 || Code == system) return name;
  // Languages whose main country code is not their own letters.
  static const struct {
    const char* Code;
    const char* Locale;
  } table[] = {{"en", "en_US"}, {"cs", "cs_CZ"}, {"da", "da_DK"}, {"el", "el_GR"}, {"uk", "uk_UA"},
               {"ko", "ko_KR"}, {"zh", "zh_CN"}, {"ja", "ja_JP"}, {"sv", "sv_SE"}, {"no", "nb_NO"},
               {"ca", "ca_ES"}, {"sl", "sl_SI"}, {"et", "et_EE"}, {"vi", "vi_VN"}, {"sq", "sq_AL"}};
  // The default guess doubles the code, so "fr" gives fr_FR. The table overrides codes where that
  // guess does not hold, such as "sv" to sv_SE.
  std::string base = Code + "_" + UpperCase(Code);
  for (const auto& e : table)
    if (Code == e.Code) base = e.Locale;
  // Both common spellings of the UTF-8 suffix are tried. LC_NUMERIC follows only when LC_TIME
  // accepted a name, and when neither spelling exists both categories stay as they were.
  for (const std::string& candidate : {base + ".UTF-8", base + ".utf8"})
    if (std::setlocale(LC_TIME, candidate.c_str())) {
      std::setlocale(LC_NUMERIC, candidate.c_str());
      return candidate;
    }
  return name;
}
