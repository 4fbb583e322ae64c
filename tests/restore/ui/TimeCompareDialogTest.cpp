/*
 * Drives the time comparison dialog through its controls while it runs modally. Open queues a
 * script with TModalAnswers, then calls Execute, which blocks until the script closes the dialog.
 * The tests show that Execute writes the tolerance and daylight-saving flag back only on OK, keeps
 * the tolerance between 1 and 7200 seconds, and centres itself on the screen when the x coordinate
 * is -1. F11 on the field opens a message with its hint.
 */
#include "support/ui/WidgetDriving.h"
#include "common/ui/RangeEdit.h"
#include "restore/ui/TimeCompareDialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>

namespace {
// Opens the dialog with Diff and Dst; Script runs while it is shown.
bool Open(TModalAnswers& Modal, TTimeCompareDialog& Dialog, QPoint Pos, int& Diff, bool& Dst,
          std::function<void(QWidget*)> Script) {
  // Queued before Execute, because Execute does not return until the dialog is closed; the script
  // runs once the dialog is shown.
  Modal.Expect([&Dialog, Script](QWidget* w) {
    EXPECT_EQ(w, &Dialog);
    Script(w);
  });
  return Dialog.Execute(Pos, Diff, Dst);
}
}  // namespace

TEST(TimeCompareDialog, OkReturnsTheEditedValues) {
  TModalAnswers Modal;
  TTimeCompareDialog dialog;
  int diff = 5;
  bool dst = true;
  const bool ok = Open(Modal, dialog, QPoint(-1, -1), diff, dst, [](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), "Settings for file comparison");
    auto* edit = Child<TRangeEdit>(w, "reTimeDiff");
    EXPECT_EQ(edit->Value(), 5);
    EXPECT_EQ(edit->toolTip(), "Number of seconds");
    EXPECT_TRUE(Child<QCheckBox>(w, "cbDstIgnore")->isChecked());
    edit->SetValue(120);
    // Toggles the box from checked to unchecked, so dst comes back false.
    Click(w, "cbDstIgnore");
    Click(w, "OKBtn");
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(diff, 120);
  EXPECT_FALSE(dst);
}

TEST(TimeCompareDialog, CancelKeepsBothValues) {
  TModalAnswers Modal;
  TTimeCompareDialog dialog;
  int diff = 2;
  bool dst = false;
  const bool ok = Open(Modal, dialog, QPoint(-1, -1), diff, dst, [](QWidget* w) {
    Child<TRangeEdit>(w, "reTimeDiff")->SetValue(60);
    Click(w, "cbDstIgnore");
    Click(w, "CancelBtn");
  });
  EXPECT_FALSE(ok);
  // Cancel leaves diff at 2 and dst at false, although both controls were changed.
  EXPECT_EQ(diff, 2);
  EXPECT_FALSE(dst);
}

TEST(TimeCompareDialog, ToleranceStaysInOneToTwoHours) {
  // Values read from the settings file as they are; the field holds them in range.
  const struct {
    int In, Out;
  } cases[] = {{0, 1}, {-30, 1}, {1, 1}, {3600, 3600}, {7200, 7200}, {10000, 7200}};
  TModalAnswers Modal;
  // One dialog serves every case; each Open queues a new script.
  TTimeCompareDialog dialog;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.In);
    int diff = c.In;
    bool dst = false;
    int shown = -1;
    EXPECT_TRUE(Open(Modal, dialog, QPoint(-1, -1), diff, dst, [&shown](QWidget* w) {
      auto* edit = Child<TRangeEdit>(w, "reTimeDiff");
      EXPECT_EQ(edit->MinValue(), 1);
      EXPECT_EQ(edit->MaxValue(), 7200);
      shown = edit->Value();
      Click(w, "OKBtn");
    }));
    EXPECT_EQ(shown, c.Out);
    // OK without an edit writes the clamped value back, so a stored 10000 returns as 7200.
    EXPECT_EQ(diff, c.Out);
  }
}

TEST(TimeCompareDialog, PlacedAtThePointOrCentredOnTheScreen) {
  TModalAnswers Modal;
  // A small main window in the corner: the dialog is centred on the screen, not on it.
  QWidget mainWindow;
  mainWindow.setGeometry(0, 0, 200, 150);
  mainWindow.show();
  TTimeCompareDialog dialog(&mainWindow);
  int diff = 2;
  bool dst = false;
  QPoint centre, screenCentre, topLeft;
  // x is -1 while y is 50, and the dialog is still centred; the 200 by 150 parent at the corner
  // shows that it is centred on the screen, not on the parent.
  Open(Modal, dialog, QPoint(-1, 50), diff, dst, [&](QWidget* w) {
    centre = w->frameGeometry().center();
    screenCentre = w->screen()->availableGeometry().center();
    Click(w, "CancelBtn");
  });
  // The window frame, known only once shown, may shift it by a few pixels.
  EXPECT_LE((centre - screenCentre).manhattanLength(), 8);

  // With both coordinates given, the frame's top-left lands on the point.
  Open(Modal, dialog, QPoint(30, 40), diff, dst, [&](QWidget* w) {
    topLeft = w->frameGeometry().topLeft();
    Click(w, "CancelBtn");
  });
  EXPECT_LE((topLeft - QPoint(30, 40)).manhattanLength(), 8);
}

TEST(TimeCompareDialog, F11ShowsTheFieldHint) {
  TModalAnswers Modal;
  TTimeCompareDialog dialog;
  int diff = 2;
  bool dst = false;
  QString help;
  Open(Modal, dialog, QPoint(-1, -1), diff, dst, [&](QWidget* w) {
    auto* edit = Child<TRangeEdit>(w, "reTimeDiff");
    edit->setFocus();
    // Queued before the key press, since the message window opens modally inside the dialog and
    // the key press returns only after it is closed.
    Modal.Expect([&](QWidget* msg) {
      help = DialogText(msg);
      CloseWindow(msg);
    });
    QTest::keyClick(edit, Qt::Key_F11);
    Click(w, "CancelBtn");
  });
  EXPECT_TRUE(help.contains("Number of seconds")) << help.toStdString();
}
