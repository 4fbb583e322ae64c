// The windows' look for review (restore_ui_tests_xvfb runs these under
// Xvfb): the main window's two pages, the preview, the filter dialog, the
// log viewer and a message window, in the light and the dark style, in
// English and German. The pictures are looked at, never compared.
#include "restore/ui/MainWindowFixture.h"
#include "common/Language.h"
#include "common/ProcessValues.h"
#include "common/base/Translate.h"
#include "common/CommandLine.h"
#include "common/ui/FormHelpers.h"
#include "common/ui/ShowMemo.h"
#include "common/ui/ShowTextDialog.h"
#include "restore/RestoreTranslate.h"
#include "support/Catalogue.h"
#include "support/ScopedGettext.h"
#include "support/ScopedValue.h"
#include "support/ZipFixture.h"
#include "support/ui/ModalAnswers.h"
#include "support/ui/Screenshot.h"

#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>


namespace {

void Shot(QWidget* W, const QString& Name) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(W));
  QTest::qWait(100);  // the last change painted and on the display
  SaveScreenshot(W, Name);
  EXPECT_GT(QFileInfo(ScreenshotPath(Name)).size(), 0) << Name.toStdString();
}

// German catalogues of the window and its shared parts, and Qt's own, for
// one case; everything gettext and the start-up values held comes back.
class GermanTexts {
public:
  explicit GermanTexts(const std::string& Root) {
    for (const char* d : {RestoreDomain, UnitsDomain, DialogsDomain}) EXPECT_EQ(CompileGermanCatalogue(Root, d), "");
    ProgramDir = Root + "/";
    ProgramName = RestoreDomain;
    SetProgramArguments({"/lang:de"});
    InitTranslation(Root, "Arcavo.cfg", {});
    if (Qt.load("qtbase_de", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) qApp->installTranslator(&Qt);
  }
  ~GermanTexts() { qApp->removeTranslator(&Qt); }

private:
  ScopedGettext KeepGettext{{RestoreDomain, UnitsDomain, DialogsDomain}};
  ScopedValue<std::string> KeepDir{ProgramDir}, KeepName{ProgramName}, KeepConfig{SharedConfigFile},
      KeepCode{LanguageCode}, KeepApp{AppPath};
  QTranslator Qt;
};

}  // namespace

struct RealWindowLook : MainWindowFixture {
  // Every window once in the active style and language; Tag names the set.
  void PhotographAll(const QString& Tag) {
    Open();
    w->resize(1100, 720);
    ChooseSource(src);
    ChooseTarget(dst);
    Click("rbWholeDir");
    Shot(w.get(), "look-directory-page-" + Tag);

    TModalAnswers answers;
    answers.Expect([&](QWidget* d) {
      Shot(d, "look-preview-" + Tag);
      qobject_cast<QDialog*>(d)->accept();
    });
    Click("btPreview");
    ASSERT_TRUE(WaitFor([&] { return answers.Pending() == 0; }));
    ASSERT_TRUE(WaitIdle());

    answers.Expect([&](QWidget* d) {
      Shot(d, "look-filter-" + Tag);
      qobject_cast<QDialog*>(d)->reject();
    });
    Click("btFilter");
    answers.Expect([&](QWidget* d) {
      Shot(d, "look-message-" + Tag);
      ClickOrDone(d, {}, 2);
    });
    Click("btInfo");
    EXPECT_EQ(answers.Pending(), 0u);

    WriteFileBytes(w->LogName(),
                   "AvRestore - Start: 05.05.2024 09:30:00\r\n  ==> Source: " + src +
                       "\r\n  *** Error restoring file: report.txt\r\nrestored: notes.txt\r\n");
    Click("btViewLog");
    TShowTextDialog* viewer = TextViewer();
    ASSERT_NE(viewer, nullptr);
    Shot(viewer, "look-viewer-" + Tag);
    viewer->close();
    delete viewer;

    w->ZipPage().ArchiveCombo()->setEditText(QString::fromStdString(src + "/archive.zip"));
    Click("btZipMode");
    ASSERT_TRUE(WaitLoaded());
    Shot(w.get(), "look-zip-page-" + Tag);
    w.reset();
  }
};

TEST_F(RealWindowLook, EveryWindowLightDarkAndGerman) {
  if (QGuiApplication::platformName() == "offscreen") GTEST_SKIP() << "needs a display; run by the _xvfb test";
  WriteFileBytes(src + "/report.txt", std::string(1536, 'r'));
  ::mkdir((src + "/letters").c_str(), 0755);
  WriteFileBytes(src + "/letters/dear.txt", "dear friend");
  TZipFixtureEntry e;
  e.Name = "docs/plan.txt";
  e.Data = "plan";
  WriteZipFixture(src + "/archive.zip", {e});
  for (const bool dark : {false, true}) {
    ApplyStyle(dark);
    const QString style = dark ? "dark" : "light";
    PhotographAll(style);
    GermanTexts german(root / "german");
    PhotographAll(style + "-de");
  }
  ApplyStyle(false);
}
