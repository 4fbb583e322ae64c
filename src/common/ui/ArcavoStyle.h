#pragma once
// The tools' style over the platform's (light) or Fusion (dark): glyphs of
// the run buttons and the help button drawn in the button text colour, so
// they show on either background, and check box and radio marks with an
// outline and a clear dot where the dark palette would hide them.
#include <QProxyStyle>

class TArcavoStyle : public QProxyStyle {
  Q_OBJECT
public:
  // Takes ownership of Base.
  explicit TArcavoStyle(QStyle* Base);

  QIcon standardIcon(StandardPixmap Icon, const QStyleOption* Option = nullptr,
                     const QWidget* Widget = nullptr) const override;
  void drawPrimitive(PrimitiveElement Element, const QStyleOption* Option, QPainter* Painter,
                     const QWidget* Widget = nullptr) const override;
};
