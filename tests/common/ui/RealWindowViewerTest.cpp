// The log viewer on a real display (run under Xvfb by common_ui_tests_xvfb):
// it appears with a log, is drawn, leaves a screenshot and closes.
#include "common/ui/ShowMemo.h"
#include "common/ui/ShowTextDialog.h"
#include "support/TestEnv.h"
#include "support/ui/Screenshot.h"
#include "support/ui/ModalAnswers.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

namespace {
// Eight CRLF lines; block 5 is the only one starting with the error marker "  *** " passed to
// Show.
const char* const SampleLog =
    "AvRestore 6.0 - restore started 12.12.2024 16:30\r\n"
    "  ==> Source: /media/backup/2024-12-12\r\n"
    "  ==> Destination: /home/user/Documents\r\n"
    "copied: Reports/january.ods\r\n"
    "copied: Reports/february.ods\r\n"
    "  *** Error reading Reports/march.ods: Input/output error\r\n"
    "copied: Photos/summer.jpg\r\n"
    "AvRestore 6.0 - 4 files restored, 1 error\r\n";

void Show(const std::string& log, TShowDlgType type) {
  // The section marker and the error marker "  *** " are what the navigation buttons look for. The
  // erase and font buttons are added to LogViewerButtons.
  ShowTextFile("Restore log", QString::fromStdString(log), "Previous section", "Next section", "AvRestore",
               "Previous error", "Next error", "  *** ", "Log files|*.log|all|*.*", QPoint(-1, -1), 0, type,
               LogViewerButtons | ShowDlgButton(sbErase) | ShowDlgButton(sbFont), TPrinterSettings());
}

void ExpectShot(QWidget* w, const QString& name) {
  EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
  // Waits for the window to be exposed, then a short pause so the latest change is painted before
  // the capture.
  QTest::qWait(100);  // the last change painted and on the display
  SaveScreenshot(w, name);
  const QFileInfo file(ScreenshotPath(name));
  EXPECT_TRUE(file.exists()) << file.filePath().toStdString();
  EXPECT_GT(file.size(), 0);
}
}  // namespace

TEST(RealWindowViewer, ShowsALogAndCloses) {
  TModalAnswers Modal;
  // The offscreen platform shows nothing on a display, so this runs only under a real or virtual X
  // server.
  if (QGuiApplication::platformName() == "offscreen") GTEST_SKIP() << "needs a display; run by the _xvfb test";
  ScopedTempDir dir;
  const std::string log = dir / "AvRestore.log";
  WriteFileBytes(log, SampleLog);

  Show(log, stShow);
  TShowTextDialog* viewer = TextViewer();
  ASSERT_NE(viewer, nullptr);
  ExpectShot(viewer, "viewer-log");
  QTest::mouseClick(viewer->findChild<QToolButton*>("PrevErrBtn"), Qt::LeftButton);
  // The previous-error search lands on block 5, the error line.
  EXPECT_EQ(viewer->findChild<QPlainTextEdit*>("Memo")->textCursor().blockNumber(), 5);
  ExpectShot(viewer, "viewer-error-found");
  QTest::mouseClick(viewer->findChild<QToolButton*>("EndeBtn"), Qt::LeftButton);
  // The button only hides the non-modal viewer; it is deleted here.
  EXPECT_FALSE(viewer->isVisible());
  delete viewer;

  // Modal: Esc ends it, and the viewer is freed.
  Modal.Expect([](QWidget* w) {
    ASSERT_EQ(w->objectName(), "ShowTextDialog");
    ExpectShot(w, "viewer-modal");
    QTest::keyClick(w->findChild<QPlainTextEdit*>("Memo"), Qt::Key_Escape);
  });
  Show(log, stModal);
  // After a modal run the viewer is freed and TextViewer() is null.
  EXPECT_EQ(TextViewer(), nullptr);
}
