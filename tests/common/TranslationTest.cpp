// End to end: the shipped German catalogue compiled with msgfmt, found next
// to the program and selected by the start-up code.
#include "common/CommandLine.h"
#include "common/Language.h"
#include "common/ProcessValues.h"
#include "common/Translate.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {
class Translation : public ::testing::Test {
protected:
  void SetUp() override {
    SavedDir = ProgramDir;
    SavedName = ProgramName;
    SavedConfig = SharedConfigFile;
    SavedCode = LanguageCode;
    const std::string dir = Tmp / "locale/de/LC_MESSAGES";
    std::filesystem::create_directories(dir);
    const std::string cmd = "msgfmt --check-format -o '" + dir + "/Units.mo' '" AV_SOURCE_DIR
                            "/locale/de/LC_MESSAGES/Units.po'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    ProgramDir = Tmp.Path() + "/";
    ProgramName = "AvTest";
  }
  void TearDown() override {
    SetProgramArguments({});
    BindCatalogues("en", {"AvTest", UnitsDomain});
    ProgramDir = SavedDir;
    ProgramName = SavedName;
    SharedConfigFile = SavedConfig;
    LanguageCode = SavedCode;
  }
  ScopedTempDir Tmp;
  std::string SavedDir, SavedName, SavedConfig, SavedCode;
};
}  // namespace

TEST_F(Translation, GermanCatalogueTranslatesUnitsTexts) {
  SetProgramArguments({"/lang:de"});
  InitTranslation(Tmp.Path(), "Arcavo.cfg", {});
  EXPECT_EQ(LanguageCode, "de");
  EXPECT_EQ(TrUnits("Error writing to \"%s\""), "Fehler beim Schreiben in „%s“");
}

TEST_F(Translation, LanguageFromTheSharedConfigFile) {
  WriteFileBytes(Tmp / "Arcavo.cfg", "[Language]\nLangID=de\n");
  SetProgramArguments({});
  InitTranslation(Tmp.Path(), "Arcavo.cfg", {});
  EXPECT_EQ(TrUnits("Error writing to \"%s\""), "Fehler beim Schreiben in „%s“");
}

TEST_F(Translation, MissingCatalogueLeavesEnglish) {
  SetProgramArguments({"/lang:de"});
  InitTranslation(Tmp.Path(), "Arcavo.cfg", {});
  ASSERT_EQ(TrUnits("Error writing to \"%s\""), "Fehler beim Schreiben in „%s“");
  SetProgramArguments({"/lang:fr"});
  InitTranslation(Tmp.Path(), "Arcavo.cfg", {});
  EXPECT_EQ(TrUnits("Error writing to \"%s\""), "Error writing to \"%s\"");
  EXPECT_EQ(TrUnits("A text without translation"), "A text without translation");
}
