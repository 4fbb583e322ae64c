/*
 * Drives a real TStatusWindow through showing, cancelling, showing again, closing and hiding, then
 * checks that long lines are shortened and that progress is clamped. Find looks the children up by
 * object name, so renaming a widget in the window's form fails the tests before any behaviour is
 * checked. As these tests use ShowStatus, a positive interval gives a moving bar that steps at
 * that rate, -1 gives a normal bar at 0, and 0 gives no bar.
 */
#include "common/ui/MovingBar.h"
#include "common/ui/StatusWindow.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {
const QPoint Pos(30, 30);

struct Parts {
  QLabel* Status;
  QLabel* Info;
  TMovingBar* Bar;
  QPushButton* Cancel;
};

// Looks up all four children by object name and fails the test if any is missing; callers only
// test Bar and return early when it is null.
Parts Find(TStatusWindow& W) {
  Parts p{W.findChild<QLabel*>("lbStatus"), W.findChild<QLabel*>("lbInfo"), W.findChild<TMovingBar*>("pbStatus"),
          W.findChild<QPushButton*>("btCancel")};
  EXPECT_TRUE(p.Status && p.Info && p.Bar && p.Cancel);
  return p;
}
}  // namespace

TEST(StatusWindow, CancelStopsAndTheBarFollowsTheInterval) {
  TStatusWindow w;
  const Parts p = Find(w);
  if (!p.Bar) return;

  // An empty title leaves the default title "Status", as the checks below show.
  w.ShowStatus(Pos, "", 10, true, "Reading archive");
  ASSERT_TRUE(w.isVisible());
  EXPECT_EQ(w.windowTitle(), "Status");
  EXPECT_FALSE(w.isModal());
  EXPECT_EQ(p.Status->text(), "Reading archive");
  EXPECT_TRUE(p.Bar->isVisible());
  EXPECT_TRUE(p.Bar->Moving());
  EXPECT_EQ(p.Bar->Interval(), 10);
  // The bar keeps stepping while the caller only processes events.
  EXPECT_TRUE(QTest::qWaitFor([&] { return p.Bar->Steps() >= 3; }, 15000));
  // ... and its block moves.
  const QImage before = p.Bar->grab().toImage();
  // The test waits for ten more steps from this count instead of a fixed time, so the image
  // comparison does not depend on how fast the machine is.
  const int steps = p.Bar->Steps();
  EXPECT_TRUE(QTest::qWaitFor([&] { return p.Bar->Steps() >= steps + 10; }, 15000));
  EXPECT_NE(p.Bar->grab().toImage(), before);
  // This is the height with the cancel button shown; it is compared later with the layout that has
  // no button.
  const int withButton = w.height();

  EXPECT_FALSE(w.Stopped());
  QTest::mouseClick(p.Cancel, Qt::LeftButton);
  EXPECT_TRUE(w.Stopped());

  // Shown again while visible: title kept, Stopped cleared, only the texts change.
  w.SetInfo("entry 1");
  // Interval 0 on a window that is still visible keeps the running bar moving, unlike the same
  // call on a hidden window further down.
  w.ShowStatus(Pos, "", 0, true, "Next");
  EXPECT_EQ(w.windowTitle(), "Status");
  EXPECT_FALSE(w.Stopped());
  EXPECT_TRUE(p.Bar->Moving());
  EXPECT_EQ(p.Info->text(), "");

  // Closing hides the window and stops the bar; the object stays.
  w.close();
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(p.Bar->Moving());

  // A normal bar at 0, without the button: the window ends above it.
  w.ShowStatus(Pos, "Schedule", -1, false, "Scanning");
  EXPECT_EQ(w.windowTitle(), "Schedule");
  EXPECT_TRUE(p.Bar->isVisible());
  EXPECT_FALSE(p.Bar->Moving());
  EXPECT_EQ(p.Bar->value(), 0);
  EXPECT_FALSE(p.Cancel->isVisible());
  EXPECT_LT(w.height(), withButton);
  w.HideStatus();

  // No bar at all.
  w.ShowStatus(Pos, "", 0, true, "Preview");
  EXPECT_FALSE(p.Bar->isVisible());
  EXPECT_TRUE(p.Cancel->isVisible());
  w.HideStatus();
  EXPECT_FALSE(w.isVisible());
}

TEST(StatusWindow, LinesAreShortenedAndProgressIsClamped) {
  TStatusWindow w;
  const Parts p = Find(w);
  if (!p.Bar) return;
  w.ShowStatus(Pos, "", -1, false, "");

  // Forty /folderN parts make the path much wider than the bar, so both labels must shorten it in
  // the middle and keep the start and the file name.
  QString path = "/home/user";
  for (int i = 0; i < 40; ++i) path += QString("/folder%1").arg(i);
  path += "/report.txt";
  w.SetStatus(path);
  w.SetInfo(path);
  for (QLabel* line : {p.Status, p.Info}) {
    EXPECT_NE(line->text(), path);
    EXPECT_TRUE(line->text().contains(QChar(0x2026))) << line->text().toStdString();
    EXPECT_TRUE(line->text().startsWith("/home/"));
    EXPECT_TRUE(line->text().endsWith("report.txt"));
    // The bar's width is the limit the shortened text must fit within.
    EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), p.Bar->width());
  }
  w.SetStatus("short");
  EXPECT_EQ(p.Status->text(), "short");

  // With the range 0..10, 50 is clamped to 10 and -3 to 0, while 4 is inside the range and kept.
  w.SetRange(0, 10);
  w.SetProgress(50);
  EXPECT_EQ(p.Bar->value(), 10);
  w.SetProgress(-3);
  EXPECT_EQ(p.Bar->value(), 0);
  w.SetProgress(4);
  EXPECT_EQ(p.Bar->value(), 4);
  w.HideStatus();
}
