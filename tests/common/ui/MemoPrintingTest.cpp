/*
 * Tests line printing of memo text into PDF files. Each print goes through PrintLines into a
 * numbered PDF in a temporary directory. The PDF is then read back with the poppler tools
 * pdftotext, pdffonts and pdfinfo to check the page headers, fonts, line breaking, margins and
 * page size. PdfPages splits pdftotext output into pages of trimmed, non-empty lines, and
 * BodyLines drops each page's two header lines so the rest can be compared with the printed input.
 * The fixture requires the three tools in SetUp and deletes any leftover text viewer in TearDown.
 * The last test drives the viewer's print button through a dialog hook that sends the output to a
 * PDF.
 */
#include "common/ui/MemoPrinting.h"
#include "common/ui/ShowMemo.h"
#include "common/ui/ShowTextDialog.h"
#include "support/TestEnv.h"
#include "support/ui/ModalAnswers.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBlock>

namespace {
// Output of a poppler tool, empty when it could not run.
QString RunTool(const QString& tool, const QStringList& args) {
  QProcess p;
  p.start(tool, args);
  // A process that fails to start, runs past 30 seconds or exits non-zero gives an empty string.
  // Callers then see no pages or fonts, so their expectations fail instead of the test waiting
  // forever.
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Directs the printer to an A4 PDF at file with zero printer page margins. It is used both for
// direct prints and inside the viewer's print dialog hook.
void MakePdfPrinter(QPrinter& printer, const std::string& file) {
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(file));
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageMargins(QMarginsF(0, 0, 0, 0));
}

// The text lines of each page (layout kept, empty lines dropped).
std::vector<QStringList> PdfPages(const std::string& file) {
  // -layout keeps each line's horizontal placement, and "-" sends the text to standard output.
  // pdftotext ends each page with a form feed, which the split below relies on.
  const QString text = RunTool("pdftotext", {"-layout", QString::fromStdString(file), "-"});
  std::vector<QStringList> pages;
  // The chunk after the last form feed is empty; it is skipped because its lines list stays empty.
  for (const QString& page : text.split('\f')) {
    QStringList lines;
    for (const QString& l : page.split('\n'))
      if (!l.trimmed().isEmpty()) lines << l.trimmed();
    if (!lines.isEmpty()) pages.push_back(lines);
  }
  return pages;
}

QStringList BodyLines(const std::vector<QStringList>& pages) {
  QStringList body;
  // A page with fewer than three lines adds nothing, since mid(2) then gives an empty list.
  for (const QStringList& p : pages) body << p.mid(2);  // below the two header lines
  return body;
}

// n items of 9 characters and a separator: 10 characters each.
QString Items(int n, const QString& pattern, const QString& separator) {
  QStringList items;
  // The number is zero-padded to four digits. With "w%1abcd" and " ", i = 7 gives "w0007abcd ": 1
  // + 4 + 4 + 1 = 10 characters, so n items span exactly 10 * n characters.
  for (int i = 1; i <= n; ++i) items << pattern.arg(i, 4, 10, QChar('0')) + separator;
  return items.join("");
}

// A family with bold and oblique faces that scripts/setup.sh installs
// (fonts-dejavu-core): what a fallback for another name offers varies.
TPrinterSettings DejaVuSettings(int32_t Style = 0) {
  TPrinterSettings s;
  s.FontName = "DejaVu Sans Mono";
  s.FontStyle = Style;
  return s;
}

class MemoPrintingTest : public ::testing::Test {
protected:
  // ASSERT_FALSE in SetUp stops the test when a tool is not on PATH, so the failure names the tool
  // instead of showing up later as empty tool output.
  void SetUp() override {
    for (const char* tool : {"pdftotext", "pdffonts", "pdfinfo"})
      ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty()) << tool << " missing: scripts/setup.sh installs it";
  }
  // TextViewer() is the viewer left by ShowTextFile, possibly null. Deleting it keeps one test's
  // viewer out of the next.
  void TearDown() override { delete TextViewer(); }
  std::string Print(const QStringList& lines, const TPrinterSettings& s, const QString& fileName = "/var/log/av.log") {
    // ++FCount gives each print its own file (print1.pdf, print2.pdf, ...) in Dir, so several
    // prints in one test never overwrite each other.
    const std::string pdf = Dir / ("print" + std::to_string(++FCount) + ".pdf");
    QPrinter printer(QPrinter::HighResolution);
    MakePdfPrinter(printer, pdf);
    // An expectation rather than an assertion, so the path is still returned and the checks on the
    // PDF still run.
    EXPECT_TRUE(PrintLines(printer, lines, s, "Restore log", fileName, "job"));
    return pdf;
  }
  ScopedTempDir Dir;
  int FCount = 0;
};
}  // namespace

TEST_F(MemoPrintingTest, EveryPageStartsWithTheBoldHeader) {
  QStringList lines;
  // 150 lines need more than one A4 page, so every later page must repeat the header.
  for (int i = 1; i <= 150; ++i) lines << QString("body line %1").arg(i);
  const QString longName = "/home/user/Documents/Arcavo/Logs/restore/2024/December/very/deep/folder/av.log";
  const std::string pdf = Print(lines, DejaVuSettings(), longName);

  const std::vector<QStringList> pages = PdfPages(pdf);
  ASSERT_GE(pages.size(), 3u);
  for (size_t i = 0; i < pages.size(); ++i) {
    ASSERT_GE(pages[i].size(), 3);
    EXPECT_TRUE(pages[i][0].startsWith("Restore log")) << pages[i][0].toStdString();
    // i + 1 turns the vector index into the 1-based page number printed at the end of the first
    // header line.
    EXPECT_TRUE(pages[i][0].endsWith(QString("Page: %1").arg(i + 1))) << pages[i][0].toStdString();
    // The name is shortened to fit 80 characters with "File: ".
    EXPECT_TRUE(pages[i][1].startsWith("File: /home/user/")) << pages[i][1].toStdString();
    EXPECT_TRUE(pages[i][1].contains("...")) << pages[i][1].toStdString();
    EXPECT_TRUE(pages[i][1].endsWith("/.../av.log")) << pages[i][1].toStdString();
    EXPECT_LE(pages[i][1].size(), 80);
  }
  // The body lines of all pages, headers removed, must equal the input in order: nothing is lost
  // or duplicated at a page break.
  EXPECT_EQ(BodyLines(pages), lines);

  // Header in bold, body in the configured (regular) style.
  const QString fonts = RunTool("pdffonts", {QString::fromStdString(pdf)});
  // pdffonts prints a column header and a dashed rule before one line per font; mid(2) leaves only
  // the font lines.
  const QStringList names = fonts.split('\n').mid(2);
  EXPECT_EQ(names.filter("Bold").size(), 1) << fonts.toStdString();
  // A line starting with non-space characters followed by whitespace is a font entry; the empty
  // line after the final newline does not match. Exactly two fonts means the bold header face plus
  // one regular body face.
  EXPECT_EQ(names.filter(QRegularExpression("^\\S+\\s")).size(), 2) << fonts.toStdString();

  // A second, three-line print with style 2 shows that the configured body style reaches the PDF
  // as an oblique or italic face.
  const QString italicFonts = RunTool("pdffonts", {QString::fromStdString(Print(lines.mid(0, 3), DejaVuSettings(2)))});
  EXPECT_TRUE(italicFonts.contains("Oblique") || italicFonts.contains("Italic")) << italicFonts.toStdString();
}

TEST_F(MemoPrintingTest, LongLinesBreakAfterTheLastFittingBreakCharacter) {
  // A4 portrait with the default margins: 180 mm of usable width, about 85
  // characters of a 10 pt fixed-pitch font; items are 10 characters wide.
  const QString words = Items(20, "w%1abcd", " ");
  // Backslashes end each item, and the trailing "file.txt" makes the path 200 + 8 = 208
  // characters.
  const QString path = Items(20, "f%1abcd", "\\") + "file.txt";
  const QString braces = Items(20, "{%1abcd", "}");
  QString digits;
  // 200 digits with no break character, to check splitting inside a word.
  for (int i = 0; i < 20; ++i) digits += "0123456789";
  const std::string pdf = Print({words, path, braces, digits}, TPrinterSettings());
  const QStringList body = BodyLines(PdfPages(pdf));

  // Each 200-character input becomes lines of 80, 80 and the rest, and each continuation line
  // starts with "* ". A space break is dropped by trimming, while a backslash or brace stays at
  // the end of its line. mid(80) of 16 items yields items 9 to 16.
  const QStringList expected = {
      Items(8, "w%1abcd", " ").trimmed(),
      "* " + Items(16, "w%1abcd", " ").mid(80).trimmed(),
      "* " + words.mid(160).trimmed(),
      Items(8, "f%1abcd", "\\"),
      "* " + Items(16, "f%1abcd", "\\").mid(80),
      "* " + path.mid(160),
      Items(8, "{%1abcd", "}"),
      "* " + Items(16, "{%1abcd", "}").mid(80),
      "* " + braces.mid(160),
  };
  // The + 1 requires at least one line of the split digit run after the nine expected lines.
  ASSERT_GE(body.size(), expected.size() + 1);
  for (qsizetype i = 0; i < expected.size(); ++i) EXPECT_EQ(body[i], expected[i]) << i;

  // A word wider than the line is split between characters.
  const QStringList split = body.mid(expected.size());
  ASSERT_GE(split.size(), 3);
  // The first piece of the digit run fills the line, about the 85 characters that fit.
  EXPECT_GE(split[0].size(), 80);
  EXPECT_LE(split[0].size(), 90);
  QString joined = split[0];
  for (qsizetype i = 1; i < split.size(); ++i) {
    EXPECT_TRUE(split[i].startsWith("* ")) << split[i].toStdString();
    // Dropping each continuation's "* " and joining must rebuild all 200 digits, so nothing is
    // lost or added at a split.
    joined += split[i].mid(2);
  }
  EXPECT_EQ(joined, digits);

  // Landscape: the line holds 12 items instead of 8.
  TPrinterSettings landscape;
  landscape.Orientation = 1;
  const std::string wide = Print({words}, landscape);
  const QString info = RunTool("pdfinfo", {QString::fromStdString(wide)});
  // A4 landscape is about 842 by 595 points; the pattern accepts a width of 841 or 842 with any
  // fraction.
  EXPECT_TRUE(info.contains(QRegularExpression("Page size: +84[12][.0-9]* x 595[.0-9]* pts"))) << info.toStdString();
  // The wider line holds 12 items (120 characters) before the first break.
  EXPECT_EQ(BodyLines(PdfPages(wide)).value(0), Items(12, "w%1abcd", " ").trimmed());
}

TEST_F(MemoPrintingTest, MarginsWithoutRoomFallBackToTheDefaults) {
  TPrinterSettings s;
  // The first and third values are the horizontal pair; together they leave no width for text.
  s.Margins = {1500, 150, 1000, 150};  // wider than the page
  const std::string pdf = Print({Items(20, "w%1abcd", " ")}, s);
  const QStringList body = BodyLines(PdfPages(pdf));
  // Three body lines, with 8 items on the first, match what the default margins give.
  ASSERT_EQ(body.size(), 3);  // as with the default margins
  EXPECT_EQ(body[0], Items(8, "w%1abcd", " ").trimmed());

  s.Margins = {200, 2000, 100, 1000};  // no room between top and bottom
  // Both lines still print, so vertical margins that leave no room are replaced as well.
  EXPECT_EQ(BodyLines(PdfPages(Print({"one", "two"}, s))), (QStringList{"one", "two"}));
}

TEST_F(MemoPrintingTest, PrintButtonPrintsTheSelectedLinesOrAll) {
  const std::string log = Dir / "print.log";
  // CRLF line endings; the viewer holds the four lines as blocks 0 to 3.
  WriteFileBytes(log, "first\r\nsecond\r\nthird\r\nfourth\r\n");
  // stShow returns with the viewer still open, so TextViewer() can reach it.
  ShowTextFile("Restore log", QString::fromStdString(log), "", "", "", "", "", "", "", QPoint(-1, -1), 1, stShow,
               255, TPrinterSettings());
  TShowTextDialog* viewer = TextViewer();
  ASSERT_NE(viewer, nullptr);
  std::string pdf;
  // The hook replaces the print dialog. It points the printer at a new PDF and returns true as if
  // the user accepted. pdf is captured by reference so the checks below read the file just
  // written.
  viewer->SetPrintDialogHook([&](QPrinter& printer) {
    pdf = Dir / ("button" + std::to_string(++FCount) + ".pdf");
    MakePdfPrinter(printer, pdf);
    return true;
  });
  auto* memo = viewer->findChild<QPlainTextEdit*>("Memo");
  // The selection runs from the start of block 1 to two characters into block 2. The expected
  // {"second", "third"} shows that a partly selected line prints whole.
  QTextCursor c(memo->document()->findBlockByNumber(1));
  c.setPosition(memo->document()->findBlockByNumber(2).position() + 2, QTextCursor::KeepAnchor);
  memo->setTextCursor(c);  // from "second" into "third"

  struct Case {
    bool Yes;
    QStringList Lines;
  } cases[] = {{true, {"second", "third"}}, {false, {"first", "second", "third", "fourth"}}};
  // Answering Yes prints only the selected lines; answering No prints all four.
  for (const Case& k : cases) {
    QStringList messages;
    TModalAnswers modal;
    if (k.Yes) modal.Yes(&messages);
    else modal.No(&messages);
    viewer->PrintText();
    // Exactly one message window per print.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("Print selected lines?"));
    const std::vector<QStringList> pages = PdfPages(pdf);
    EXPECT_EQ(BodyLines(pages), k.Lines);
    EXPECT_TRUE(pages.at(0).at(1).endsWith("print.log"));
    // The job is named after the window caption.
    EXPECT_TRUE(RunTool("pdfinfo", {QString::fromStdString(pdf)}).contains("Restore log ["));
  }
}
