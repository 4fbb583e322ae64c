/*
 * A progress bar that paints normally while idle. While its timer runs, each tick increases the
 * step count and repaints. paintEvent then draws the groove and a full chunk, clipped to a block
 * whose position follows the step count, and StartMoving restarts the count at zero.
 */
#include "common/ui/MovingBar.h"

#include <QStyleOptionProgressBar>
#include <QStylePainter>
#include <QTimer>

#include <algorithm>

TMovingBar::TMovingBar(QWidget* parent) : QProgressBar(parent), FTimer(new QTimer(this)) {
  connect(FTimer, &QTimer::timeout, this, [this] {
    ++FSteps;
    update();
  });
}

void TMovingBar::StartMoving(int IntervalMs) {
  FSteps = 0;
  // Intervals below 1 ms become 1.
  FTimer->start(std::max(1, IntervalMs));
  update();
}

void TMovingBar::StopMoving() {
  FTimer->stop();
  update();
}

bool TMovingBar::Moving() const { return FTimer->isActive(); }

int TMovingBar::Interval() const { return FTimer->interval(); }

void TMovingBar::paintEvent(QPaintEvent* e) {
  if (!Moving()) {
    QProgressBar::paintEvent(e);
    return;
  }
  QStylePainter painter(this);
  QStyleOptionProgressBar opt;
  initStyleOption(&opt);
  opt.textVisible = false;
  painter.drawControl(QStyle::CE_ProgressBarGroove, opt);

  // A block a quarter of the bar wide enters at the left, crosses in about
  // a hundred steps and leaves at the right.
  const QRect area = style()->subElementRect(QStyle::SE_ProgressBarContents, &opt, this);
  const int block = std::max(1, area.width() / 4);
  const int step = std::max(1, area.width() / 100);
  const int travel = area.width() + block;
  // The 64-bit product avoids overflow after many ticks. With a width of 200: block 50, step 2,
  // travel 250. At step 30, 60 mod 250 minus 50 puts the block at the left edge plus 10. At step 0
  // the block lies wholly left of the area.
  const int x = area.left() + static_cast<int>((static_cast<long long>(FSteps) * step) % travel) - block;
  QStyleOptionProgressBar chunk = opt;
  chunk.rect = QRect(x, area.top(), block, area.height()).intersected(area);
  // A range of 0 to 1 with progress 1 makes the style fill the whole chunk rectangle.
  chunk.minimum = 0;
  chunk.maximum = 1;
  chunk.progress = 1;
  // A block wholly outside the area draws only the groove.
  if (chunk.rect.isEmpty()) return;
  painter.setClipRect(area);
  painter.drawControl(QStyle::CE_ProgressBarContents, chunk);
}
