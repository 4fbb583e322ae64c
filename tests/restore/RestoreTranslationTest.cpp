// The shipped German catalogue of the restore program, compiled with msgfmt:
// the engine's texts must be looked up in the domain they are extracted to.
#include "common/Language.h"
#include "common/ProcessValues.h"
#include "common/base/Translate.h"
#include "restore/copy/CopyErrors.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

TEST(RestoreTranslation, GermanCatalogueReachesTheEngineTexts) {
  ScopedTempDir tmp;
  const std::string dir = tmp / "locale/de/LC_MESSAGES";
  std::filesystem::create_directories(dir);
  const std::string cmd = "msgfmt --check-format -o '" + dir + "/AvRestore.mo' '" AV_SOURCE_DIR
                          "/locale/de/LC_MESSAGES/AvRestore.po'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  const std::string savedDir = ProgramDir;
  ProgramDir = tmp.Path() + "/";
  BindCatalogues("de", {"AvRestore", UnitsDomain});

  EXPECT_EQ(CopyErrorMessage(0x3109), "Fehler - Beschädigte Datei (-> gunzip)");
  EXPECT_EQ(CopyErrorMessage(0x7121), "Fehler - Datei konnte nicht entpackt werden (-> Entpacken)");
  EXPECT_EQ(CopyErrorMessage(0x1127), "Fehler - Das Ziel ist die gerade gelesene Datei (-> Kopieren)");
  EXPECT_EQ(CopyErrorMessage(0x1128), "Fehler - Unbekannter Fehlercode ($00001128) (-> Kopieren)");

  BindCatalogues("en", {"AvRestore", UnitsDomain});
  ProgramDir = savedDir;
  EXPECT_EQ(CopyErrorMessage(0x3109), "Error - Corrupt file (-> gunzip)");
}
