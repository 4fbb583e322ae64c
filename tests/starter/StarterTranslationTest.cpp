// The shipped German catalogue of AvStarter reaches the engine's texts.
#include "common/Language.h"
#include "common/ProcessValues.h"
#include "common/base/Translate.h"
#include "starter/StarterPasswords.h"
#include "support/Catalogue.h"
#include "support/ScopedValue.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

TEST(StarterTranslation, GermanCatalogueReachesTheEngineTexts) {
  ScopedTempDir tmp;
  // Compiles the German catalogue into the temporary folder, which becomes ProgramDir so that
  // BindCatalogues finds it there; an empty return means success.
  ASSERT_EQ(CompileGermanCatalogue(tmp.Path(), "AvStarter"), "");
  ScopedValue<std::string> keepDir(ProgramDir, tmp.Path() + "/");
  BindCatalogues("de", {"AvStarter", UnitsDomain});
  // The number is inserted as the minimum length.
  EXPECT_EQ(NewPasswordMessage(npTooShort, 2), "Die Mindestlänge des Passworts beträgt 2 Zeichen");
  EXPECT_EQ(GroupPasswordPrompt("bob", "Daily"),
            "Geben Sie das Passwort für Benutzer \"bob\" ein,\r\num die Sicherungen der Gruppe \"Daily\" zu starten");
  // Binding English again switches the same texts back within the running process.
  BindCatalogues("en", {"AvStarter", UnitsDomain});
  EXPECT_EQ(NewPasswordMessage(npMismatch, 2), "Passwords do not match!");
}
