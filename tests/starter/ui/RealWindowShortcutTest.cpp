// The starter's shortcut dialog on a real (virtual) X display, photographed
// for review.
#include "support/ui/WidgetDriving.h"
#include "starter/ui/ShortcutDialog.h"
#include "support/ui/Screenshot.h"

#include <QTest>

// Opens the desktop-shortcut variant with three groups, waits until the window is exposed plus 100
// ms so it is drawn, saves the picture and cancels.
TEST(RealWindowStarterShortcut, ShortcutDialog) {
  TModalAnswers Modal;
  TShortcutDialog d;
  QString line = "Daily /force /logmode:1 /end:shutdown /term", name = "Nightly backup";
  Modal.Expect([](QWidget* w) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QTest::qWait(100);
    SaveScreenshot(w, "avstarter-desktop-shortcut");
    Click(w, "btCancel");
  });
  // Cancel makes Execute return false.
  EXPECT_FALSE(d.Execute("Create Desktop shortcut", "Name of shortcut:", "OK", line, name,
                         {"Daily", "Weekly tasks", "Monthly"}, true, "/home/user/.config/Arcavo6"));
}
