/*
 * Tests how the start-up language is chosen. SelectLanguage reads /lang and /ini switches from the
 * program arguments and moves SharedConfigFile. It then falls back to the configuration file's
 * [Language] LangID, and after that to the locale variables. Further tests cover LangID mapping,
 * where InitTranslation puts the config file, the registry IniPath override and the format locale.
 * The StartupValues fixture clears the language variables and restores process-wide values, so one
 * case cannot leak into the next.
 */
#include "common/CommandLine.h"
#include "common/Language.h"
#include "common/ProcessValues.h"
#include "common/base/StrUtils.h"
#include "platform/Registry.h"
#include "support/ScopedEnv.h"
#include "support/ScopedValue.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <clocale>

#include <cstdlib>
#include <filesystem>

namespace {
// Keeps the process-wide start-up values and the language variables of one
// test from leaking into the next.
class StartupValues : public ::testing::Test {
protected:
  // The arguments are process-wide, so they are emptied after each test; the other values come
  // back through the destructors of the members below.
  void TearDown() override { SetProgramArguments({}); }
  static void Args(const std::vector<std::string>& args) { SetProgramArguments(args); }

  // The order matches the column order in SystemLanguageCodeFromTheEnvironment's cases, which
  // index this array in parallel.
  static constexpr const char* LocaleVars[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  // Each test starts without the language variables.
  ScopedEnv KeepLanguage{"LANGUAGE", nullptr}, KeepAll{"LC_ALL", nullptr}, KeepMessages{"LC_MESSAGES", nullptr},
      KeepLang{"LANG", nullptr};
  ScopedValue<std::string> KeepDir{ProgramDir}, KeepName{ProgramName}, KeepConfig{SharedConfigFile},
      KeepApp{AppPath};
};

// Replaces every occurrence, resuming the search after the inserted text so a replacement
// containing what cannot loop; Replace("/ini:{T}/", "{T}", "/tmp/x") gives "/ini:/tmp/x/".
std::string Replace(std::string s, const std::string& what, const std::string& with) {
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + with.size())) s.replace(p, what.size(), with);
  return s;
}
}  // namespace

TEST_F(StartupValues, SelectLanguageMovesTheSharedConfigFile) {
  ScopedTempDir tmp;
  // These variables make %AV_T_CFG% in an /ini: value expand to /srv/cfg and %AV_T_UNKNOWN% expand
  // to nothing.
  setenv("AV_T_CFG", "/srv/cfg", 1);
  unsetenv("AV_T_UNKNOWN");
  const std::string cwd = std::filesystem::current_path().string();
  // A value ending in '/' names a folder that keeps the default file name. With /portable or -p,
  // the file moves to ProgramDir and takes the /ini: name with a .cfg extension, in either order.
  // Without it, only the folder of an absolute path counts, a bare name changes nothing, and a
  // relative folder is resolved against the current directory.
  const struct {
    std::vector<std::string> Args;
    std::string Config;
  } cases[] = {
      {{}, "/home/u/.config/Arcavo6/Arcavo.cfg"},
      {{"file.gz", "/home/u/x.buj"}, "/home/u/.config/Arcavo6/Arcavo.cfg"},  // positional
      {{"/ini:/cfg/"}, "/cfg/Arcavo.cfg"},
      {{"/portable"}, "/opt/av/Arcavo.cfg"},
      {{"/portable", "/ini:my.ini"}, "/opt/av/my.cfg"},
      {{"/ini:my.ini", "/portable"}, "/opt/av/my.cfg"},
      {{"/portable", "/ini:sub/my.ini"}, "/opt/av/sub/my.cfg"},
      {{"-p", "-i:sub/my.ini"}, "/opt/av/sub/my.cfg"},
      {{"/portable", "/ini:/etc/x/my.ini"}, "/etc/x/my.cfg"},
      {{"/ini:/etc/x/my.ini"}, "/etc/x/Arcavo.cfg"},
      {{"/ini:other.ini"}, "/home/u/.config/Arcavo6/Arcavo.cfg"},
      {{"/ini:rel/other.ini"}, cwd + "/rel/Arcavo.cfg"},
      {{"/ini:%AV_T_CFG%/"}, "/srv/cfg/Arcavo.cfg"},
      {{"/ini:%AV_T_UNKNOWN%/cfg/"}, "/cfg/Arcavo.cfg"},
      {{"/ini:/a/", "/ini:/b/"}, "/b/Arcavo.cfg"},  // the last one wins
  };
  for (const auto& c : cases) {
    // Both are reset each round because SelectLanguage overwrites SharedConfigFile.
    ProgramDir = "/opt/av/";
    SharedConfigFile = "/home/u/.config/Arcavo6/Arcavo.cfg";
    Args(c.Args);
    SelectLanguage();
    EXPECT_EQ(SharedConfigFile, c.Config) << (c.Args.empty() ? "(none)" : c.Args[0]);
  }
}

TEST_F(StartupValues, SelectLanguageFromSwitchConfigOrSystem) {
  ScopedTempDir tmp;
  // CRLF line ends and a section before [Language] make the lookup find the right section rather
  // than read the first lines.
  WriteFileBytes(tmp / "Arcavo.cfg", "[Config]\r\nDarkMode=1\r\n[Language]\r\nLangID=itIT\r\n");
  std::filesystem::create_directory(tmp / "empty");
  // LANG supplies the system answer "nl", which is used only when neither a switch nor a reachable
  // LangID decides.
  setenv("LANG", "nl_NL.UTF-8", 1);
  // /lang and /l take a code or a language name, in any letter case, and the result is always the
  // lower-case code.
  const struct {
    std::vector<std::string> Args;
    std::string Code;
  } cases[] = {
      {{"/lang:de"}, "de"},           // beats the configuration file
      {{"/lang:deutsch"}, "de"},
      {{"/l:fr"}, "fr"},
      {{"-LANG:PL"}, "pl"},
      {{}, "it"},                     // [Language] LangID
      {{"/ini:{T}/empty/"}, "nl"},    // moved to a folder without one: system
      {{"/ini:{T}/"}, "it"},
      {{"/lang:es", "/ini:{T}/empty/"}, "es"},
  };
  for (const auto& c : cases) {
    ProgramDir = tmp.Path() + "/";
    SharedConfigFile = tmp / "Arcavo.cfg";
    std::vector<std::string> args;
    // {T} in the table expands to the temp folder, whose path is known only at run time.
    for (const auto& a : c.Args) args.push_back(Replace(a, "{T}", tmp.Path()));
    Args(args);
    EXPECT_EQ(SelectLanguage(), c.Code) << (c.Args.empty() ? "(none)" : c.Args[0]);
  }
}

TEST_F(StartupValues, SystemLanguageCodeFromTheEnvironment) {
  // LANGUAGE is read first, then LC_ALL, LC_MESSAGES and LANG. Empty values, C, POSIX and C.UTF-8
  // are skipped. A two-letter code is taken before any '_', '.', '@' or ':'. Names that are not
  // two-letter codes, such as "german" or "ast", give en.
  const struct {
    const char *Language, *LcAll, *LcMessages, *Lang;
    std::string Code;
  } cases[] = {
      {nullptr, nullptr, nullptr, nullptr, "en"},
      {nullptr, nullptr, nullptr, "de_DE.UTF-8", "de"},
      {nullptr, nullptr, "fr_FR", "C", "fr"},
      {"pt_BR:de", nullptr, nullptr, "en_US.UTF-8", "pt"},
      {"", "POSIX", nullptr, "it_IT", "it"},
      {nullptr, "C.UTF-8", nullptr, "sv_SE@euro", "sv"},
      {nullptr, "ru", nullptr, "de_DE", "ru"},
      {nullptr, nullptr, nullptr, "german", "en"},
      {nullptr, nullptr, nullptr, "ast_ES.UTF-8", "en"},
      {nullptr, nullptr, nullptr, "C", "en"},
  };
  for (const auto& c : cases) {
    const char* values[] = {c.Language, c.LcAll, c.LcMessages, c.Lang};
    for (size_t i = 0; i < std::size(LocaleVars); ++i) {
      // A null column unsets the variable rather than setting it empty, because an empty LANGUAGE
      // is a case of its own.
      if (values[i]) setenv(LocaleVars[i], values[i], 1);
      else unsetenv(LocaleVars[i]);
    }
    EXPECT_EQ(SystemLanguageCode(), c.Code) << (c.Lang ? c.Lang : "-") << " / " << (c.Language ? c.Language : "-");
  }
}

TEST(Language, LanguageCodeFromLangIdUsesThePrimaryLanguage) {
  const struct {
    int Id;
    std::string Code;
  } cases[] = {{7, "de"},    {0x0407, "de"}, {0x0C07, "de"}, {13, "en"}, {0x040D, "en"}, {9, "en"},
               {146, "ku"},  {0x0416, "pt"}, {0, "en"},      {40, "en"}, {0x3FF, "en"},  {-1, "en"}};
  // Only the low 10 bits count: 0x0C07 & 0x3FF = 7 gives de just as 7 does. Ids with no mapping,
  // such as 13, 40, 0, 0x3FF and -1, give en.
  for (const auto& c : cases) EXPECT_EQ(LanguageCodeFromLangId(c.Id), c.Code) << c.Id;
}

TEST_F(StartupValues, InitTranslationPlacesTheSharedConfigFile) {
  ScopedTempDir tmp;
  // The test environment is expected to set XDG_CONFIG_HOME.
  const std::string appData = std::getenv("XDG_CONFIG_HOME");
  ProgramDir = tmp.Path() + "/";
  ProgramName = "AvTest";
  // With LANG=C and no config file to read, the language is en.
  setenv("LANG", "C", 1);
  const struct {
    std::string SubDir, ConfigName, Config;
  } cases[] = {
      {"Arcavo6/", "Arcavo.cfg", appData + "/Arcavo6/Arcavo.cfg"},
      {"Arcavo6", "", appData + "/Arcavo6/AvTest.cfg"},
      {tmp.Path(), "Arcavo.cfg", tmp / "Arcavo.cfg"},
  };
  // A trailing slash on SubDir is optional, an empty ConfigName takes ProgramName plus ".cfg", and
  // an absolute SubDir is used as it is. AppPath stays in the config home folder in every case.
  for (const auto& c : cases) {
    InitTranslation(c.SubDir, c.ConfigName, {});
    EXPECT_EQ(SharedConfigFile, c.Config) << c.SubDir;
    EXPECT_EQ(LanguageCode, "en");
    EXPECT_EQ(AppPath, appData + "/Arcavo6/");
  }
}

TEST(Language, SettingsFolderFromTheRegistry) {
  // Without an IniPath value the given default comes back; a non-empty value replaces it, and
  // writing an empty string restores the default.
  EXPECT_EQ(GetSettingsFolder("Arcavo6/"), "Arcavo6/");
  ASSERT_TRUE(RegistryWriteString(TRegRoot::CurrentUser, "Software\\Arcavo6", "IniPath", "/srv/settings/"));
  EXPECT_EQ(GetSettingsFolder("Arcavo6/"), "/srv/settings/");
  ASSERT_TRUE(RegistryWriteString(TRegRoot::CurrentUser, "Software\\Arcavo6", "IniPath", ""));
  EXPECT_EQ(GetSettingsFolder("Arcavo6/"), "Arcavo6/");
}

// Dates and numbers follow a chosen language the system's locale does not
// speak; the system's own language keeps the system's locale.
TEST(Language, FormatLocaleFollowsTheChosenLanguage) {
  // Copied into a string because the pointer setlocale returns may be overwritten by later calls.
  const std::string old = std::setlocale(LC_ALL, nullptr);
  struct Case {
    const char* System;
    const char* Code;
    const char* Expected;
  };
  const Case cases[] = {
      {"C.UTF-8", "de", "de_DE.UTF-8"},   // the plain locale speaks English
      {"C.UTF-8", "en", "C.UTF-8"},
      {"de_DE.UTF-8", "de", "de_DE.UTF-8"},
      {"de_DE.UTF-8", "xx", "de_DE.UTF-8"},  // none installed: the system's
      {"C.UTF-8", "", "C.UTF-8"},
  };
  for (const Case& c : cases) {
    // The system locales named here must exist on the machine.
    ASSERT_TRUE(std::setlocale(LC_ALL, c.System)) << c.System << " is generated by scripts/setup.sh";
    EXPECT_EQ(SelectFormatLocale(c.Code), c.Expected) << c.System << " " << c.Code;
    // The chosen locale is also applied to LC_TIME and LC_NUMERIC, not just returned.
    EXPECT_STREQ(std::setlocale(LC_TIME, nullptr), c.Expected);
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), c.Expected);
  }
  std::setlocale(LC_ALL, old.c_str());
}
