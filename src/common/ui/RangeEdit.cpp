#include "common/ui/RangeEdit.h"

#include "common/base/Translate.h"
#include "common/ui/ShowMessageDlg.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <climits>

// The spin box itself accepts every int, so that a typed value outside
// MinValue..MaxValue stays visible to the range check instead of being
// clamped or refused while typing; the buttons and keys step inside it.
TRangeEdit::TRangeEdit(QWidget* parent) : QSpinBox(parent) {
  setRange(INT_MIN, INT_MAX);
  setValue(0);
}

void TRangeEdit::SetMinValue(int v) {
  FMin = v;
  updateGeometry();
  update();
}

void TRangeEdit::SetMaxValue(int v) {
  FMax = v;
  updateGeometry();
  update();
}

int TRangeEdit::Value() const { return value(); }

void TRangeEdit::SetValue(int v) { setValue(HasRange() ? std::clamp(v, FMin, FMax) : v); }

void TRangeEdit::stepBy(int steps) {
  if (!HasRange()) {
    QSpinBox::stepBy(steps);
    return;
  }
  const long long next = static_cast<long long>(value()) + static_cast<long long>(steps) * singleStep();
  setValue(static_cast<int>(std::clamp<long long>(next, FMin, FMax)));
  selectAll();
}

QAbstractSpinBox::StepEnabled TRangeEdit::stepEnabled() const {
  if (!HasRange()) return QSpinBox::stepEnabled();
  if (isReadOnly()) return StepNone;
  StepEnabled result = StepNone;
  if (value() < FMax) result |= StepUpEnabled;
  if (value() > FMin) result |= StepDownEnabled;
  return result;
}

// The base size hint measures the texts of the internal int range; a field
// with a range is measured by its own bounds instead.
int TRangeEdit::NarrowTextWidthDelta() const {
  if (!HasRange()) return 0;
  const QFontMetrics fm(fontMetrics());
  const QString fixed = prefix() + suffix() + u' ';
  auto widest = [&](int a, int b) {
    return std::max(fm.horizontalAdvance(textFromValue(a) + fixed), fm.horizontalAdvance(textFromValue(b) + fixed));
  };
  return std::max(0, widest(minimum(), maximum()) - widest(FMin, FMax));
}

QSize TRangeEdit::sizeHint() const {
  QSize s = QSpinBox::sizeHint();
  s.setWidth(s.width() - NarrowTextWidthDelta());
  return s;
}

QSize TRangeEdit::minimumSizeHint() const {
  QSize s = QSpinBox::minimumSizeHint();
  s.setWidth(std::max(0, s.width() - NarrowTextWidthDelta()));
  return s;
}

void TRangeEdit::focusOutEvent(QFocusEvent* e) {
  QSpinBox::focusOutEvent(e);  // takes over the typed text
  // Switching to another window or opening a menu does not leave the field.
  if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) return;
  if (!HasRange() || FChecking || (value() >= FMin && value() <= FMax)) return;
  if (!FRangeCheck) {
    SetValue(value());
    return;
  }
  // The message runs its own event loop: not from inside the focus change.
  QTimer::singleShot(0, this, &TRangeEdit::CheckRange);
}

void TRangeEdit::CheckRange() {
  if (!isVisible() || !HasRange() || (value() >= FMin && value() <= FMax)) return;
  QPointer<TRangeEdit> self(this);
  FChecking = true;
  QApplication::beep();
  ShowErrorText(QString::fromStdString(TrDialogs("Value out of range")) +
                QStringLiteral(" (%1 .. %2)").arg(FMin).arg(FMax));
  if (!self) return;
  FChecking = false;
  activateWindow();
  setFocus(Qt::OtherFocusReason);
  selectAll();
}
