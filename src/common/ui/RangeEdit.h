#pragma once
// An integer field with up/down buttons and a range. Setting a value clamps
// it unless MinValue equals MaxValue; with RangeCheck on, leaving the field
// with a value outside the range beeps, keeps the focus and reports the
// range error followed by " (min .. max)".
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

protected:
  void focusOutEvent(QFocusEvent* e) override;

private:
  int FMin = 0, FMax = 0;
  bool FRangeCheck = false;
};
