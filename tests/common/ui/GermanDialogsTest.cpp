// The shared windows under a chosen language: the shipped "dialogs"
// catalogue, compiled next to a stand-in program, selected by /lang: the way
// every tool starts, and English where no catalogue for the language exists.
#include "common/CommandLine.h"
#include "common/Language.h"
#include "common/ProcessValues.h"
#include "common/base/Translate.h"
#include "common/ui/ProgramStart.h"
#include "common/ui/ShowMessageDlg.h"
#include "support/Catalogue.h"
#include "support/ScopedGettext.h"
#include "support/ScopedValue.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLocale>
#include <QPushButton>
#include <QTranslator>

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

struct DialogTexts {
  std::string Caption, Left, Center, Close;
};

// The caption and button texts of a prepared (not shown) message window.
DialogTexts TextsOf(TMsgDialogType Type) {
  TShowMsgDialog d;
  d.Prepare(DefaultMsgPos, "Something happened.", 0, Type, mbYes, dmActiveForm);
  auto text = [&d](const char* name) {
    const QPushButton* b = d.findChild<QPushButton*>(name);
    return b && !b->isHidden() ? b->text().toStdString() : std::string();
  };
  return {d.windowTitle().toStdString(), text("btLeft"), text("btCenter"), text("btClose")};
}

void ExpectTexts(TMsgDialogType Type, const DialogTexts& Expected) {
  SCOPED_TRACE("type " + std::to_string(Type));
  const DialogTexts got = TextsOf(Type);
  EXPECT_EQ(got.Caption, Expected.Caption);
  EXPECT_EQ(got.Left, Expected.Left);
  EXPECT_EQ(got.Center, Expected.Center);
  EXPECT_EQ(got.Close, Expected.Close);
}

// Keeps gettext's process-wide state (locale, LANGUAGE, bindings, default
// domain) and the start-up values from leaking into later tests.
class DialogLanguage : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(CompileGermanCatalogue(Tmp.Path(), "dialogs"), "");
    ProgramDir = Tmp.Path() + "/";
    ProgramName = "AvTest";
  }

  void StartWith(const std::string& Language) {
    SetProgramArguments({"/lang:" + Language});
    InitTranslation(Tmp.Path(), "Arcavo.cfg", {});
    ASSERT_EQ(LanguageCode, Language);
  }

  ScopedGettext KeepGettext{{"AvTest", UnitsDomain, DialogsDomain}};
  ScopedTempDir Tmp;
  ScopedValue<std::string> KeepDir{ProgramDir}, KeepName{ProgramName}, KeepConfig{SharedConfigFile},
      KeepCode{LanguageCode}, KeepApp{AppPath};
};

}  // namespace

TEST_F(DialogLanguage, GermanMessageWindowsThenEnglishWithoutCatalogue) {
  StartWith("de");
  ExpectTexts(mdtConfirmYesNo, {"Bestätigen", "&Ja", "&Nein", "Abbrechen"});
  ExpectTexts(mdtConfirm, {"Bestätigen", "", "&Ja", "&Nein"});
  ExpectTexts(mdtConfirmRetry, {"Fehler", "", "&Wiederholen", "Abbrechen"});
  ExpectTexts(mdtWarning, {"Warnung", "", "", "&Schließen"});
  EXPECT_EQ(TrDialogs("Value out of range"), "Wert außerhalb des gültigen Bereichs");

  // No French catalogue anywhere: the same windows stay English.
  StartWith("fr");
  ExpectTexts(mdtConfirmYesNo, {"Confirm", "&Yes", "&No", "Cancel"});
  ExpectTexts(mdtConfirmRetry, {"Error", "", "&Retry", "Cancel"});
  ExpectTexts(mdtWarning, {"Warning", "", "", "&Close"});

  // Back to German in the same process: nothing English stays cached.
  StartWith("de");
  ExpectTexts(mdtConfirmYesNo, {"Bestätigen", "&Ja", "&Nein", "Abbrechen"});
}

// Qt's own dialogs speak the chosen language too: a file dialog of a
// program started with /lang:de has German buttons.
TEST_F(DialogLanguage, QtDialogsFollowTheLanguageSwitch) {
  auto buttons = [] {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList texts;
    for (const QPushButton* b : dialog.findChildren<QPushButton*>()) texts << b->text();
    return texts;
  };
  ASSERT_TRUE(buttons().contains("Cancel"));
  const QLocale keepLocale;
  std::string program = Tmp.Path() + "/AvTest", lang = "/lang:de";
  char* argv[] = {program.data(), lang.data(), nullptr};
  StartQtProgram(*qApp, 2, argv, {});
  ASSERT_EQ(LanguageCode, "de");
  const QStringList german = buttons();
  // Only what this case installed goes again.
  for (QTranslator* t : qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly)) delete t;
  QLocale::setDefault(keepLocale);
  EXPECT_TRUE(german.contains("Abbrechen")) << german.join("|").toStdString();
  EXPECT_FALSE(german.contains("Cancel")) << german.join("|").toStdString();
  EXPECT_TRUE(buttons().contains("Cancel"));
}
