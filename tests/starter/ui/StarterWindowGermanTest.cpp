// The AvStarter window in German: the shipped catalogue is complete and its
// texts reach the window and the dialogs.
#include "common/Language.h"
#include "common/ProcessValues.h"
#include "common/base/Translate.h"
#include "support/Catalogue.h"
#include "support/ScopedValue.h"
#include "starter/ui/StarterWindowFixture.h"

#include <QPushButton>
#include <QRadioButton>

#include <cstdio>

struct StarterWindowGerman : StarterWindowFixture {
  // English again for the cases that follow, however this one ends.
  ~StarterWindowGerman() override {
    w.reset();
    BindCatalogues("en", {"AvStarter"});
  }
};

TEST_F(StarterWindowGerman, CatalogueIsCompleteAndReachesTheWindow) {
  // msgfmt counts untranslated and fuzzy entries in its statistics.
  const std::string cmd = "msgfmt --statistics -o /dev/null '" AV_SOURCE_DIR "/locale/de/LC_MESSAGES/AvStarter.po' 2>&1";
  std::string stats;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) stats += buf;
    ::pclose(p);
  }
  EXPECT_NE(stats.find("translated messages"), std::string::npos) << stats;
  EXPECT_EQ(stats.find("untranslated"), std::string::npos) << stats;
  EXPECT_EQ(stats.find("fuzzy"), std::string::npos) << stats;

  ScopedTempDir catalogues;
  ASSERT_EQ(CompileGermanCatalogue(catalogues.Path(), "AvStarter"), "");
  ScopedValue<std::string> keepDir(ProgramDir, catalogues.Path() + "/");
  BindCatalogues("de", {"AvStarter"});
  Open();
  EXPECT_EQ(Find<QPushButton>("btStart")->text(), "Sicherung starten");
  EXPECT_EQ(Find<QRadioButton>("rbFixed")->text(), "Festes Passwort verwenden");
  EXPECT_EQ(Groups()->currentText(), "Neue Gruppe");
  TModalAnswers Modal;
  Modal.Expect([](QWidget* dlg) {
    EXPECT_EQ(dlg->windowTitle(), "Gruppenliste bearbeiten");
    Click(dlg, "btCancel");
  });
  Press("btEditGroups");
}
