// The planner window and its shortcut dialog on a real (virtual) X display,
// photographed for review.
#include "PlanerWindowFixture.h"
#include "planer/ui/DesktopIconDialog.h"
#include "support/ui/Screenshot.h"
#include <QFileInfo>
#include <QGuiApplication>

using RealWindowAvPlaner = PlanerWindowFixture;

namespace {
void Shot(QWidget* Window, const QString& Name) {
  // Waits until the window is shown on the display, then saves it and checks that a non-empty
  // image was written.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Window));
  QTest::qWait(100);  // the last change painted
  SaveScreenshot(Window, Name);
  EXPECT_GT(QFileInfo(ScreenshotPath(Name)).size(), 0);
}
}  // namespace

TEST_F(RealWindowAvPlaner, MainWindowAndShortcutDialog) {
  // The offscreen platform has no display to photograph.
  if (QGuiApplication::platformName() == "offscreen") GTEST_SKIP() << "needs a display; run by the _xvfb test";
  TSchedTask weekly = Schedule("Weekly");
  weekly.Steps = 7;
  weekly.FirstDay = 1;
  Open({Schedule("Daily", 4), weekly});
  // Marks Daily active, so the picture shows an active row.
  W->SetActiveTasks({"Daily"});
  W->show();
  Shot(W.get(), "avplaner-main");

  W->edName->setText("Weekly");
  TModalAnswers answers;
  answers.ExpectOf<TDesktopIconDialog>([](TDesktopIconDialog* d) {
    // Taken inside the callback while the modal dialog is open, before reject closes it.
    Shot(d, "avplaner-shortcut-dialog");
    d->reject();
  });
  QTest::mouseClick(W->btShortcut, Qt::LeftButton);
  EXPECT_EQ(answers.Answered(), 1);
}
