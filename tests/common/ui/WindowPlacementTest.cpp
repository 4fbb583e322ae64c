/*
 * Checks PlaceWindow and KeepOnScreen against the primary screen's available geometry, so every
 * expected position is computed from that work area rather than fixed. Margins are given in 96-dpi
 * pixels and scaled with Px: 20 from the left and right edges and 30 from the bottom.
 */
#include "common/ui/WindowPlacement.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QScreen>

#include <cmath>

namespace {
QRect WorkArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }
// Converts a length at 96 dpi to the screen's logical density; at 144 logical dpi, 20 becomes 30.
int Px(int pixels96) { return ScaledPixels(pixels96, QGuiApplication::primaryScreen()); }
}  // namespace

TEST(WindowPlacement, ScaledPixelsFollowLogicalDensity) {
  const QScreen* s = QGuiApplication::primaryScreen();
  // The result is lround(10 * dpi / 96); at 120 dpi that is 12.5, which rounds to 13.
  EXPECT_EQ(ScaledPixels(10, s), std::lround(10 * s->logicalDotsPerInch() / 96.0));
  // A null screen gives the same result as the primary screen.
  EXPECT_EQ(ScaledPixels(112, nullptr), ScaledPixels(112, s));
}

TEST(WindowPlacement, NegativePositionCentresOnTheMainWindow) {
  QDialog form;
  form.resize(200, 100);
  // Without a main window the work area's centre stands in.
  PlaceWindow(&form, QPoint(-1, -1));
  // The 200x100 form is centred in the work area with integer division of the leftover space.
  EXPECT_EQ(form.pos(), WorkArea().topLeft() + QPoint((WorkArea().width() - 200) / 2, (WorkArea().height() - 100) / 2));

  QMainWindow main;
  main.setGeometry(150, 120, 420, 300);
  main.show();
  // A negative value in either coordinate is enough to centre the form, so all three positions
  // land on the main window.
  for (QPoint pos : {QPoint(-1, -1), QPoint(-1, 400), QPoint(300, -5)}) {
    SCOPED_TRACE(pos.x() * 1000 + pos.y());
    form.move(0, 0);
    PlaceWindow(&form, pos);
    const QPoint centre = QRect(form.pos(), form.size()).center();
    const QPoint mainCentre = main.frameGeometry().center();
    // The centres may differ by one pixel because odd sizes round.
    EXPECT_LE(std::abs(centre.x() - mainCentre.x()), 1);
    EXPECT_LE(std::abs(centre.y() - mainCentre.y()), 1);
  }
}

TEST(WindowPlacement, KeepsFormsInsideTheWorkArea) {
  const QRect a = WorkArea();
  const int right = a.x() + a.width(), bottom = a.y() + a.height();
  struct Case {
    const char* Name;
    QPoint Pos;
    bool Above;
    QPoint Expected;
  };
  // Each case uses a 200x100 form. At right-10 the form would overhang by 190, so x becomes
  // right-200-Px(20). With Above set, the point becomes the bottom edge, so y+300 gives y+200.
  // Near the top, y is clamped to Px(20).
  const Case cases[] = {
      {"inside", {a.x() + 30, a.y() + 40}, false, {a.x() + 30, a.y() + 40}},
      {"10 px from the right edge", {right - 10, a.y() + 50}, false, {right - 200 - Px(20), a.y() + 50}},
      {"past the bottom", {a.x() + 10, bottom - 10}, false, {a.x() + 10, bottom - 100 - Px(30)}},
      {"above a point", {a.x() + 10, a.y() + 300}, true, {a.x() + 10, a.y() + 200}},
      {"above a point near the top", {a.x() + 10, a.y() + 50}, true, {a.x() + 10, a.y() + Px(20)}},
      {"bottom-right corner", {right - 1, bottom - 1}, false, {right - 200 - Px(20), bottom - 100 - Px(30)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    QDialog form;
    form.resize(200, 100);
    PlaceWindow(&form, c.Pos, c.Above);
    EXPECT_EQ(form.pos(), c.Expected);
  }

  // A form wider than the work area starts 20 px inside its left edge.
  QDialog wide;
  // This form is 50 wider than the work area, so no x keeps both edges inside, and the left margin
  // wins.
  wide.resize(a.width() + 50, 100);
  PlaceWindow(&wide, QPoint(a.x() + 5, a.y() + 5));
  EXPECT_EQ(wide.pos().x(), a.x() + Px(20));
}

TEST(WindowPlacement, KeepOnScreenMovesOnlyWhatSticksOut) {
  const QRect a = WorkArea();
  QDialog form;
  form.resize(200, 100);
  form.move(a.x() + a.width() - 5, a.y() + a.height() - 5);
  // The form starts 5 pixels from the bottom-right corner and is pulled back inside the same
  // margins that PlaceWindow uses, without being resized.
  KeepOnScreen(&form);
  EXPECT_EQ(form.pos(), QPoint(a.x() + a.width() - 200 - Px(20), a.y() + a.height() - 100 - Px(30)));
  EXPECT_EQ(form.size(), QSize(200, 100));
  // A form that is already inside stays where it is.
  form.move(a.x() + 7, a.y() + 9);
  KeepOnScreen(&form);
  EXPECT_EQ(form.pos(), QPoint(a.x() + 7, a.y() + 9));
}
