// The shipped German catalogue of the restore program, compiled with msgfmt:
// the engine's texts must be looked up in the domain they are extracted to.
#include "common/Language.h"
#include "common/ProcessValues.h"
#include "common/base/Translate.h"
#include "restore/copy/CopyErrors.h"
#include "support/Catalogue.h"
#include "support/ScopedValue.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>


TEST(RestoreTranslation, GermanCatalogueReachesTheEngineTexts) {
  ScopedTempDir tmp;
  ASSERT_EQ(CompileGermanCatalogue(tmp.Path(), "AvRestore"), "");
  ScopedValue<std::string> keepDir(ProgramDir, tmp.Path() + "/");
  BindCatalogues("de", {"AvRestore", UnitsDomain});

  EXPECT_EQ(CopyErrorMessage(0x3109), "Fehler - Beschädigte Datei (-> gunzip)");
  EXPECT_EQ(CopyErrorMessage(0x7121), "Fehler - Datei konnte nicht entpackt werden (-> Entpacken)");
  EXPECT_EQ(CopyErrorMessage(0x1127), "Fehler - Das Ziel ist die gerade gelesene Datei (-> Kopieren)");
  EXPECT_EQ(CopyErrorMessage(0x1128), "Fehler - Unbekannter Fehlercode ($00001128) (-> Kopieren)");

  BindCatalogues("en", {"AvRestore", UnitsDomain});
  EXPECT_EQ(CopyErrorMessage(0x3109), "Error - Corrupt file (-> gunzip)");
}
