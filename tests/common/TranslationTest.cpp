// End to end: the shipped German catalogue compiled with msgfmt, found next
// to the program and selected by the start-up code.
#include "common/CommandLine.h"
#include "common/Language.h"
#include "common/ProcessValues.h"
#include "common/base/Translate.h"
#include "support/Catalogue.h"
#include "support/ScopedTranslation.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <libintl.h>
#include <filesystem>

namespace {
// Each test gets a temporary directory that holds the compiled German "Units" catalogue and serves
// as the program's directory. Keep is declared first, so it is built before Tmp and destroyed
// after it.
class Translation : public ::testing::Test {
protected:
  void SetUp() override {
    // An empty result means the catalogue compiled; any other text shows up in the failure
    // message.
    ASSERT_EQ(CompileGermanCatalogue(Tmp.Path(), "Units"), "");
    ProgramDir = Tmp.Path() + "/";
    ProgramName = "AvTest";
  }
  ScopedTranslation Keep;
  ScopedTempDir Tmp;
};
}  // namespace

TEST_F(Translation, GermanCatalogueTranslatesUnitsTexts) {
  SetProgramArguments({"/lang:de"});
  InitTranslation(Tmp.Path(), "Arcavo.cfg", {});
  EXPECT_EQ(LanguageCode, "de");
  EXPECT_EQ(TrUnits("Error writing to \"%s\""), "Fehler beim Schreiben in „%s“");
}

TEST_F(Translation, LanguageFromTheSharedConfigFile) {
  // With no /lang argument, the LangID entry of the config file in the given directory picks the
  // language.
  WriteFileBytes(Tmp / "Arcavo.cfg", "[Language]\nLangID=de\n");
  SetProgramArguments({});
  InitTranslation(Tmp.Path(), "Arcavo.cfg", {});
  EXPECT_EQ(TrUnits("Error writing to \"%s\""), "Fehler beim Schreiben in „%s“");
}

TEST_F(Translation, MissingCatalogueLeavesEnglish) {
  SetProgramArguments({"/lang:de"});
  InitTranslation(Tmp.Path(), "Arcavo.cfg", {});
  ASSERT_EQ(TrUnits("Error writing to \"%s\""), "Fehler beim Schreiben in „%s“");
  // Switching to a language that has no catalogue must drop the German binding made just before.
  SetProgramArguments({"/lang:fr"});
  InitTranslation(Tmp.Path(), "Arcavo.cfg", {});
  EXPECT_EQ(TrUnits("Error writing to \"%s\""), "Error writing to \"%s\"");
  EXPECT_EQ(TrUnits("A text without translation"), "A text without translation");
}

// An installed program (<prefix>/bin) takes its catalogues from
// <prefix>/share/locale, before any beside it; without either, the
// configured prefix is asked.
TEST_F(Translation, CataloguesOfAnInstalledTreeComeFirst) {
  const std::string catalogue = Tmp / "locale/de/LC_MESSAGES/Units.mo";
  const std::string bin = Tmp / "usr/bin/", share = Tmp / "usr/share/locale";
  const struct {
    bool Installed, Beside;
    std::string Folder;
  } cases[] = {
      {true, true, share},
      {true, false, share},
      {false, true, bin + "locale"},
      {false, false, AV_INSTALL_PREFIX "/share/locale"},
  };
  // The program sits in usr/bin/, so usr/share/locale is the folder of its installed tree.
  ProgramDir = bin;
  SetProgramArguments({"/lang:de"});
  for (const auto& c : cases) {
    // Removing usr on each round keeps one case's catalogues from serving the next case.
    std::filesystem::remove_all(Tmp / "usr");
    for (const auto& [wanted, dir] : {std::pair{c.Installed, share}, std::pair{c.Beside, bin + "locale"}}) {
      if (!wanted) continue;
      std::filesystem::create_directories(dir + "/de/LC_MESSAGES");
      std::filesystem::copy_file(catalogue, dir + "/de/LC_MESSAGES/Units.mo");
    }
    InitTranslation(Tmp.Path(), "Arcavo.cfg", {});
    // With a null directory, bindtextdomain only reports the folder bound to the domain and does
    // not change it.
    EXPECT_EQ(std::string(bindtextdomain(UnitsDomain, nullptr)), c.Folder) << c.Installed << c.Beside;
    // The test does not prepare the configured prefix, so translation is checked only where a
    // catalogue was copied.
    if (c.Installed || c.Beside)
      EXPECT_EQ(TrUnits("Error writing to \"%s\""), "Fehler beim Schreiben in „%s“") << c.Folder;
  }
}
