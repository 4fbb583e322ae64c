/*
 * Shows the progress of a long operation in a small non-modal window, where both labels and the
 * bar share one scaled width. ShowStatus clears Stopped and then either refreshes a window already
 * on screen or sets up the bar, places the window and shows it. While the caller works, it updates
 * the window through SetStatus, SetInfo, SetProgress and SetRange, and it polls Stopped.
 */
#include "common/ui/StatusWindow.h"

#include "common/base/Translate.h"
#include "common/ui/FormHelpers.h"
#include "common/ui/MovingBar.h"
#include "common/ui/WindowPlacement.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QString TrD(const std::string& s) { return QString::fromStdString(s); }
constexpr int BarWidth = 360;  // at 96 dpi
}  // namespace

TStatusWindow::TStatusWindow(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(TrD(TrDialogs("Status")));
  // At 144 dpi the 360 design pixels become 540, and every line uses this width, so SetLine can
  // elide text to the bar's minimum width.
  const int width = ScaledPixels(BarWidth, screen());
  auto line = [this, width](const char* name) {
    auto* label = new QLabel(this);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFixedWidth(width);
    return label;
  };
  FStatus = line("lbStatus");
  FInfo = line("lbInfo");
  FBar = new TMovingBar(this);
  FBar->setObjectName("pbStatus");
  FBar->setFixedWidth(width);
  FBar->setTextVisible(false);
  FBar->setRange(0, 100);
  FCancel = new QPushButton(TrD(TrDialogs("Cancel")), this);
  FCancel->setObjectName("btCancel");
  // Cancel only sets the flag, and the working code has to poll Stopped(). Closing the window
  // through its frame does not set it.
  connect(FCancel, &QPushButton::clicked, this, [this] { FStopped = true; });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FStatus);
  layout->addWidget(FInfo);
  layout->addWidget(FBar);
  layout->addWidget(FCancel, 0, Qt::AlignHCenter);
  // The window follows its contents: hiding the bar or the button shortens it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  PrepareForm(this);
}

void TStatusWindow::ShowStatus(QPoint Pos, const QString& Title, int Interval, bool WithStop,
                               const QString& Status) {
  FStopped = false;
  FCancel->setVisible(WithStop);
  const bool wasHidden = !isVisible();
  if (wasHidden || !Title.isEmpty()) setWindowTitle(Title.isEmpty() ? TrD(TrDialogs("Status")) : Title);
  SetInfo(QString());
  SetStatus(Status);
  // A window that is already visible keeps its bar as it is: Interval is ignored here, so a moving
  // bar goes on moving and a value bar keeps its value.
  if (!wasHidden) {
    layout()->activate();
    update();
    return;
  }
  FBar->StopMoving();
  FBar->setVisible(Interval != 0);
  if (Interval > 0) {
    FBar->StartMoving(Interval);
  } else {
    FBar->setRange(0, 100);
    FBar->setValue(0);
  }
  layout()->activate();
  PlaceWindow(this, Pos);
  show();
  KeepOnScreen(this);
}

void TStatusWindow::SetLine(QLabel* Label, const QString& Text) {
  Label->setToolTip(Text);
  // A fixed width also sets the minimum width, so text is shortened in the middle to the common
  // width, and the tooltip still holds the full text.
  Label->setText(Label->fontMetrics().elidedText(Text, Qt::ElideMiddle, FBar->minimumWidth()));
}

void TStatusWindow::SetStatus(const QString& Text) { SetLine(FStatus, Text); }

void TStatusWindow::SetInfo(const QString& Text) { SetLine(FInfo, Text); }

void TStatusWindow::SetProgress(int Value) {
  // std::clamp needs its low bound not above its high bound, so the upper bound is raised to the
  // minimum if needed.
  FBar->setValue(std::clamp(Value, FBar->minimum(), std::max(FBar->minimum(), FBar->maximum())));
}

// A Max below Min collapses the range, so SetRange(10, 3) gives 10..10.
void TStatusWindow::SetRange(int Min, int Max) { FBar->setRange(Min, std::max(Min, Max)); }

void TStatusWindow::HideStatus() {
  FBar->StopMoving();
  hide();
}

void TStatusWindow::closeEvent(QCloseEvent* e) {
  FBar->StopMoving();
  e->accept();  // hides; the window stays for the next scan
}
