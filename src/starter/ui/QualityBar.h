#pragma once
// The quality bar of the new-password dialog: a gradient from red over
// yellow to green up to the percentage, the dialog's background beyond it,
// a black frame and the percentage written in the middle.
#include <QWidget>

class TQualityBar : public QWidget {
  Q_OBJECT
public:
  explicit TQualityBar(QWidget* Parent = nullptr);
  int Percent() const { return FPercent; }
  // Clamped to 0..100; redraws.
  void SetPercent(int Percent);
  // The colour of column X of a bar Width pixels wide: red to yellow up to
  // the middle, yellow to green beyond it.
  static QColor GradientColor(int X, int Width);

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  int FPercent = 0;
};
