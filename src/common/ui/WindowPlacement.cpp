/*
 * Computes window positions in screen coordinates from pixels designed at 96 dpi. PlaceWindow and
 * KeepOnScreen both end in FitIntoWorkArea, which takes the screen nearest the top-left point and
 * pulls the window back inside its available geometry with a margin. If either coordinate given to
 * PlaceWindow is negative, the window is centred on the main window instead.
 */
#include "common/ui/WindowPlacement.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <limits>

namespace {

// The outer size of a window; before it is first shown the frame is unknown
// and the client size stands in for it.
QSize OuterSize(const QWidget* Form) {
  return Form->isVisible() ? Form->frameGeometry().size() : Form->size();
}

int DistanceSquared(const QRect& r, QPoint p) {
  // Along an axis where the point lies within the rectangle's span, the distance is zero. For
  // example, the point (-50, 100) and a 1920x1080 rectangle at 0,0 give dx 50 and dy 0, so the
  // result is 2500.
  const int dx = p.x() < r.left() ? r.left() - p.x() : (p.x() > r.right() ? p.x() - r.right() : 0);
  const int dy = p.y() < r.top() ? r.top() - p.y() : (p.y() > r.bottom() ? p.y() - r.bottom() : 0);
  return dx * dx + dy * dy;
}

QPoint FitIntoWorkArea(QPoint pos, QSize size) {
  QScreen* screen = NearestScreen(pos);
  if (!screen) return pos;
  const QRect area = screen->availableGeometry();
  // Right and bottom are the first pixel outside the area.
  const int right = area.x() + area.width(), bottom = area.y() + area.height();
  int x = pos.x(), y = pos.y();
  // Example at 96 dpi, with a work area at x 0 that is 1920 wide and a window 400 wide at x 1700:
  // since 2100 > 1920, x becomes 1920 - 400 - 20 = 1500. The left check runs afterwards, so a
  // window wider than the area ends up at the left edge plus the margin.
  if (x + size.width() > right) x = right - size.width() - ScaledPixels(20, screen);
  if (x < area.left()) x = area.left() + ScaledPixels(20, screen);
  if (y + size.height() > bottom) y = bottom - size.height() - ScaledPixels(30, screen);
  if (y < area.top()) y = area.top() + ScaledPixels(20, screen);
  return {x, y};
}

}  // namespace

int ScaledPixels(int Pixels96, const QScreen* Screen) {
  if (!Screen) Screen = QGuiApplication::primaryScreen();
  if (!Screen) return Pixels96;
  // At 144 dpi, 20 design pixels give lround(30.0) = 30.
  return static_cast<int>(std::lround(Pixels96 * Screen->logicalDotsPerInch() / 96.0));
}

QWidget* MainFormWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(w) && w->isVisible()) return w;
  return QApplication::activeWindow();
}

QScreen* NearestScreen(QPoint Point) {
  if (QScreen* s = QGuiApplication::screenAt(Point)) return s;
  QScreen* best = QGuiApplication::primaryScreen();
  int bestDistance = std::numeric_limits<int>::max();
  for (QScreen* s : QGuiApplication::screens()) {
    const int d = DistanceSquared(s->geometry(), Point);
    if (d < bestDistance) {
      bestDistance = d;
      best = s;
    }
  }
  return best;
}

void CenterOnScreen(QWidget* Form, QScreen* Screen) {
  if (!Form) return;
  if (!Screen) Screen = QGuiApplication::primaryScreen();
  if (!Screen) return;
  const QSize size = OuterSize(Form);
  const QRect area = Screen->availableGeometry();
  Form->move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}

void PlaceWindow(QWidget* Form, QPoint Pos, bool Above) {
  if (!Form) return;
  const QSize size = OuterSize(Form);
  if (Pos.x() < 0 || Pos.y() < 0) {
    QWidget* main = MainFormWindow();
    // A Form that is itself the main window is centred on the primary screen rather than on
    // itself.
    if (!main || main == Form) {
      CenterOnScreen(Form, QGuiApplication::primaryScreen());
      return;
    }
    const QPoint centre = main->frameGeometry().center();
    Form->move(centre.x() - size.width() / 2, centre.y() - size.height() / 2);
    return;
  }
  QPoint pos = Pos;
  // With Above set, Pos becomes the bottom-left corner: a window 200 high asked for at y 700
  // starts at y 500 before it is fitted.
  if (Above) pos.ry() -= size.height();
  Form->move(FitIntoWorkArea(pos, size));
}

void KeepOnScreen(QWidget* Form) {
  if (!Form) return;
  Form->move(FitIntoWorkArea(Form->pos(), OuterSize(Form)));
}
