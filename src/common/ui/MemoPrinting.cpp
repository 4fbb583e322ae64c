/*
 * Prints text lines on a QPrinter through a QPainter, laying out pages in 0.1 mm units. PrintLines
 * sets the orientation and job name, opens the painter and hands each line to a TPageWriter. The
 * writer wraps a line to the usable width, starts a new page when the cursor reaches the bottom
 * margin, and draws the header whenever the cursor stands at the top margin.
 */
#include "common/ui/MemoPrinting.h"

#include "common/fs/PathUtils.h"
#include "common/PrintWrap.h"
#include "common/base/SafeFormat.h"
#include "common/base/Translate.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

#include <cmath>

namespace {
QString TrD(const char* Text) { return QString::fromStdString(TrDialogs(Text)); }

// Style bits: 1 bold, 2 italic, 4 underline, 8 strike-out. The TypeWriter hint asks for a
// monospaced fallback when FontName is not found.
QFont PrintFont(const TPrinterSettings& s, int style, int pixelHeight) {
  QFont f(QString::fromStdString(s.FontName));
  f.setStyleHint(QFont::TypeWriter);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setPixelSize(std::max(1, pixelHeight));
  f.setBold(style & 1);
  f.setItalic(style & 2);
  f.setUnderline(style & 4);
  f.setStrikeOut(style & 8);
  return f;
}

// One print job. Positions are in 0.1 mm from the top left of the
// printable area; Scale turns them into device pixels.
class TPageWriter {
public:
  TPageWriter(QPrinter& printer, QPainter& painter, const TPrinterSettings& s, const QString& title,
              const QString& fileName)
      : FPrinter(printer), FPainter(painter), FTitle(title), FFileName(fileName) {
    // Dots per inch divided by 254 tenths of a millimetre per inch. For example, 600 dpi gives
    // about 2.362 device pixels per unit.
    FScale = printer.resolution() / 254.0;
    const QRectF area = printer.pageLayout().paintRect(QPageLayout::Millimeter);
    // The printable area in mm times 10. A zero or negative size falls back to 2900 by 2000.
    const int p = static_cast<int>(std::lround(area.height() * 10));
    const int q = static_cast<int>(std::lround(area.width() * 10));
    FPageHeight = p > 0 ? p : 2900;
    FPageWidth = q > 0 ? q : 2000;
    // About 3.53 tenths of a millimetre per point. For example, 10 pt gives 35 units, which at 600
    // dpi is 83 device pixels.
    FLineHeight = static_cast<int>(std::lround(s.FontSize * 3.53));
    const int devicePixels = static_cast<int>(std::lround(FLineHeight * FScale));
    FBodyFont = PrintFont(s, s.FontStyle, devicePixels);
    FHeaderFont = PrintFont(s, 1, devicePixels);
    FPainter.setFont(FBodyFont);
    FPainter.setBackground(Qt::white);
    FMargins = s.Margins;
    // MarginsFit measures with the painter's font, so the body font must be set first.
    if (!MarginsFit(FMargins)) FMargins = TPrinterMargins();
    FBottom = FPageHeight - FMargins.Bottom;
    FRight = FPageWidth - FMargins.Right;
    FUsable = FRight - FMargins.Left;
    FY = FMargins.Top;
  }

  // Every piece of a wrapped line passes the page check, and each one moves the cursor down by the
  // line height plus 3.
  void PrintLine(const QString& line) {
    PageCheck();
    // Widths are measured in 0.1 mm with the current body font.
    const std::vector<std::string> pieces = WrapPrintLine(
        line.toStdString(), FUsable, [this](const std::string& s) { return Width(QString::fromStdString(s)); });
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (i > 0) PageCheck();
      Text(FMargins.Left, QString::fromStdString(pieces[i]));
      FY += FLineHeight + 3;
    }
  }

private:
  // Room for the header and one line, and for "* " and a wide character.
  bool MarginsFit(const TPrinterMargins& m) const {
    if (m.Left < 0 || m.Top < 0 || m.Right < 0 || m.Bottom < 0) return false;
    const double usable = FPageWidth - m.Right - m.Left;
    const int height = FPageHeight - m.Bottom - m.Top;
    // Height for two header lines, the 20-unit gap below the rule, and one body line. With a line
    // height of 35 that is more than 134 units.
    return usable > Width(QString(PrintContinuation) + "WW") && height > 3 * (FLineHeight + 3) + 20;
  }

  double Width(const QString& s) const {
    return QFontMetricsF(FPainter.font(), FPainter.device()).horizontalAdvance(s) / FScale;
  }

  void Text(int x, const QString& s) {
    const QFontMetricsF fm(FPainter.font(), FPainter.device());
    // drawText places the baseline, so adding the ascent puts the top of the glyphs at FY.
    FPainter.drawText(QPointF(x * FScale, FY * FScale + fm.ascent()), s);
  }

  void PageCheck() {
    if (FY >= FBottom) {
      FY = FMargins.Top;
      FPrinter.newPage();
    }
    // The constructor leaves FY at the top margin, so the first page also gets its header without
    // a newPage call.
    if (FY != FMargins.Top) return;
    ++FPage;
    FPainter.setFont(FHeaderFont);
    Text(FMargins.Left, FTitle);
    const QString page = QString::fromStdString(SafeFormat(TrDialogs("Page: %u"), {FPage}));
    // Right-aligned: the page text ends at FRight.
    Text(FRight - static_cast<int>(std::lround(Width(page))), page);
    FY += FLineHeight + 3;
    // The path is shortened so that label and path together stay within about 80 characters.
    const std::string file = ShortenPath(FFileName.toStdString(), 80 - static_cast<int>(TrD(N_("File: ")).size()));
    Text(FMargins.Left, TrD(N_("File: ")) + QString::fromStdString(file));
    FY += FLineHeight + 3;
    FPainter.drawLine(QPointF(FMargins.Left * FScale, FY * FScale), QPointF(FRight * FScale, FY * FScale));
    FPainter.setFont(FBodyFont);
    // Leaves 2 mm between the rule and the first body line.
    FY += 20;
  }

  QPrinter& FPrinter;
  QPainter& FPainter;
  QString FTitle, FFileName;
  double FScale = 1;
  int FPageHeight = 0, FPageWidth = 0, FLineHeight = 0;
  TPrinterMargins FMargins;
  int FBottom = 0, FRight = 0, FUsable = 0, FY = 0;
  unsigned FPage = 0;
  QFont FBodyFont, FHeaderFont;
};
}  // namespace

bool PrintLines(QPrinter& Printer, const QStringList& Lines, const TPrinterSettings& Settings,
                const QString& Title, const QString& FileName, const QString& JobName) {
  Printer.setPageOrientation(Settings.Orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
  Printer.setDocName(JobName);
  QPainter painter;
  // When the printer cannot be opened, nothing is printed and the caller is told so.
  if (!painter.begin(&Printer)) return false;
  TPageWriter writer(Printer, painter, Settings, Title, FileName);
  for (const QString& line : Lines) writer.PrintLine(line);
  painter.end();
  return true;
}
