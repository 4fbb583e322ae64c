/*
 * Paints the quality bar one pixel column at a time in a computed gradient colour, then covers the
 * part beyond the percentage with the window colour and adds a frame and the percentage text.
 */
#include "starter/ui/QualityBar.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
int Mix(int From, int To, double Part) { return int(std::lround(From + (To - From) * Part)); }
}  // namespace

TQualityBar::TQualityBar(QWidget* Parent) : QWidget(Parent) {
  setObjectName("pbQuality");
  setMinimumHeight(18);
}

void TQualityBar::SetPercent(int Percent) {
  FPercent = std::clamp(Percent, 0, 100);
  setAccessibleDescription(QString::number(FPercent) + "%");
  update();
}

QColor TQualityBar::GradientColor(int X, int Width) {
  // With Width 200, half is 100: X 50 gives a part of 0.5, so (255,128,0); X 199 gives a part of
  // 1, so (0,128,0). Widths below 2 still use a half of 1.
  const int half = std::max(1, Width / 2);
  if (X < half) {
    const double part = double(X) / half;
    return QColor(255, Mix(0, 255, part), 0);
  }
  const double part = std::min(1.0, double(X - half) / std::max(1, Width - 1 - half));
  return QColor(Mix(255, 0, part), Mix(255, 128, part), 0);
}

QSize TQualityBar::sizeHint() const { return QSize(200, std::max(18, fontMetrics().height() + 4)); }

void TQualityBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int w = width(), h = height();
  for (int x = 0; x < w; ++x) {
    p.setPen(GradientColor(x, w));
    p.drawLine(x, 0, x, h - 1);
  }
  // Integer division rounds down: width 200 at 37% keeps 74 gradient columns.
  const int filled = w * FPercent / 100;
  p.fillRect(QRect(filled, 0, w - filled, h), palette().color(QPalette::Window));
  p.setPen(Qt::black);
  p.drawRect(0, 0, w - 1, h - 1);
  p.drawText(rect(), Qt::AlignCenter, QString::number(FPercent) + "%");
}
