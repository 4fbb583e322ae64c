#pragma once
// An integer field with up/down buttons and a range. Setting a value clamps
// it unless MinValue equals MaxValue; with RangeCheck on, leaving the field
// with a value outside the range beeps, keeps the focus and reports the
// range error followed by " (min .. max)"; with RangeCheck off such a
// value is clamped silently.
#include <QSpinBox>

class TRangeEdit : public QSpinBox {
  Q_OBJECT
public:
  explicit TRangeEdit(QWidget* parent = nullptr);
  int MinValue() const { return FMin; }
  int MaxValue() const { return FMax; }
  void SetMinValue(int v);
  void SetMaxValue(int v);
  bool RangeCheck() const { return FRangeCheck; }
  void SetRangeCheck(bool on) { FRangeCheck = on; }
  int Value() const;
  void SetValue(int v);
  // A range applies only while MinValue < MaxValue.
  bool HasRange() const { return FMin < FMax; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  void stepBy(int steps) override;

protected:
  void focusOutEvent(QFocusEvent* e) override;
  StepEnabled stepEnabled() const override;

private:
  int NarrowTextWidthDelta() const;
  void CheckRange();

  int FMin = 0, FMax = 0;
  bool FRangeCheck = false;
  bool FChecking = false;
};
