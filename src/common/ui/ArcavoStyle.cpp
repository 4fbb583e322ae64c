/*
 * A proxy style that draws its own play, stop, pause and help glyphs and adds outlines to check
 * box and radio marks under a dark palette. standardIcon paints the glyphs into pixmaps of four
 * sizes, taking the palette from the option, else the widget, else the application. drawPrimitive
 * lets the base style draw first. When the window colour is dark, it then paints an outline on
 * top, and for a checked radio button a dot.
 */
#include "common/ui/ArcavoStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyleOption>
#include <QWidget>

namespace {

QPalette PaletteOf(const QStyleOption* Option, const QWidget* Widget) {
  if (Option) return Option->palette;
  if (Widget) return Widget->palette();
  return QApplication::palette();
}

// A lightness below 128 of 255 counts as dark; the dark palette's window colour (45, 45, 48) falls
// well below it.
bool IsDark(const QPalette& Palette) { return Palette.color(QPalette::Window).lightness() < 128; }

// Draws one glyph into a Size x Size square.
void DrawGlyph(QPainter& P, QStyle::StandardPixmap Icon, int Size, const QPalette& Palette) {
  // Coordinates are fractions of Size, so one drawing serves every pixmap size. At 16 pixels the
  // play triangle runs from (4.48, 2.88) to (13.12, 8).
  const QColor ink = Palette.color(QPalette::ButtonText);
  const qreal s = Size;
  P.setRenderHint(QPainter::Antialiasing);
  P.setPen(Qt::NoPen);
  P.setBrush(ink);
  switch (Icon) {
    case QStyle::SP_MediaPlay: {
      QPainterPath path;
      path.moveTo(s * 0.28, s * 0.18);
      path.lineTo(s * 0.82, s * 0.5);
      path.lineTo(s * 0.28, s * 0.82);
      path.closeSubpath();
      P.drawPath(path);
      break;
    }
    case QStyle::SP_MediaStop:
      P.drawRect(QRectF(s * 0.22, s * 0.22, s * 0.56, s * 0.56));
      break;
    case QStyle::SP_MediaPause:
      P.drawRect(QRectF(s * 0.22, s * 0.18, s * 0.2, s * 0.64));
      P.drawRect(QRectF(s * 0.58, s * 0.18, s * 0.2, s * 0.64));
      break;
    // Only SP_DialogHelpButton reaches here, since standardIcon calls DrawGlyph just for the icons
    // OwnGlyph accepts.
    default: {  // help: a question mark in a ring of the highlight colour
      P.setBrush(Palette.color(QPalette::Highlight));
      P.drawEllipse(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88));
      QFont f = P.font();
      f.setBold(true);
      // At 16 pixels the font is 11 pixels tall; the floor of 8 only takes effect for squares
      // under 12 pixels.
      f.setPixelSize(qMax(8, int(s * 0.7)));
      P.setFont(f);
      // A black HighlightedText, as the dark palette sets it, would vanish on the ring, so white
      // is used in that case.
      P.setPen(Palette.color(QPalette::HighlightedText) == Qt::black ? QColor(Qt::white)
                                                                     : Palette.color(QPalette::HighlightedText));
      P.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, QStringLiteral("?"));
      break;
    }
  }
}

bool OwnGlyph(QStyle::StandardPixmap Icon) {
  return Icon == QStyle::SP_MediaPlay || Icon == QStyle::SP_MediaStop || Icon == QStyle::SP_MediaPause ||
         Icon == QStyle::SP_DialogHelpButton;
}

}  // namespace

TArcavoStyle::TArcavoStyle(QStyle* Base) : QProxyStyle(Base) {}

QIcon TArcavoStyle::standardIcon(StandardPixmap Icon, const QStyleOption* Option, const QWidget* Widget) const {
  if (!OwnGlyph(Icon)) return QProxyStyle::standardIcon(Icon, Option, Widget);
  const QPalette palette = PaletteOf(Option, Widget);
  QIcon icon;
  // Four sizes let QIcon pick the closest pixmap for each use. The colours are fixed when the icon
  // is made, so an icon fetched before a palette change keeps the old ink.
  for (const int size : {16, 24, 32, 48}) {
    QPixmap pm(size, size);
    // Filled transparent first, because a new QPixmap holds undefined pixels.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    DrawGlyph(p, Icon, size, palette);
    p.end();
    icon.addPixmap(pm);
  }
  return icon;
}

void TArcavoStyle::drawPrimitive(PrimitiveElement Element, const QStyleOption* Option, QPainter* Painter,
                                 const QWidget* Widget) const {
  // The base style draws the whole element first; everything below only adds to it.
  QProxyStyle::drawPrimitive(Element, Option, Painter, Widget);
  const bool check = Element == PE_IndicatorCheckBox, radio = Element == PE_IndicatorRadioButton;
  if (!Option || (!check && !radio) || !IsDark(Option->palette)) return;
  // The dark palette leaves the mark's frame almost black on black.
  const bool enabled = Option->state & State_Enabled;
  QColor outline = Option->palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
  outline.setAlpha(enabled ? 200 : 120);
  // save and restore keep the pen, brush and render hints from leaking into the caller's painter.
  Painter->save();
  Painter->setRenderHint(QPainter::Antialiasing);
  Painter->setPen(QPen(outline, 1));
  Painter->setBrush(Qt::NoBrush);
  // Inset by half a pixel, so the 1-pixel pen falls on pixel centres and stays inside the option
  // rect.
  const QRectF r = QRectF(Option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
  if (check) {
    Painter->drawRoundedRect(r, 2, 2);
  } else {
    Painter->drawEllipse(r);
    if (Option->state & State_On) {
      // A plain dot of the highlight colour instead of a small grey one.
      const qreal inset = r.width() * 0.27;
      Painter->setPen(Qt::NoPen);
      Painter->setBrush(Option->palette.color(enabled ? QPalette::Active : QPalette::Disabled,
                                              enabled ? QPalette::Highlight : QPalette::WindowText));
      Painter->drawEllipse(r.adjusted(inset, inset, -inset, -inset));
    }
  }
  Painter->restore();
}
