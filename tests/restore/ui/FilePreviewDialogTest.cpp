/*
 * Tests the file preview dialog by opening it on a fixed preview and reading its tree model from
 * inside the modal loop. PreviewFixture::Open queues a script with TModalAnswers, then calls
 * Execute, which shows the dialog modally. Every check on the dialog therefore runs inside the
 * script, and each script ends by clicking OKBtn so that Execute returns. SamplePreview supplies
 * header, file, empty-directory and excluded lines. The tests cover column texts and colours, the
 * three show filters, searching, the dark style and a schedule preview whose directories
 * alternate.
 */
#include "support/ui/WidgetDriving.h"
#include "common/fs/PathUtils.h"
#include "common/Size.h"
#include "common/ui/FormHelpers.h"
#include "restore/scan/PreviewList.h"
#include "restore/RestoreTexts.h"
#include "restore/ui/FilePreviewDialog.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeView>

namespace {
// One modification time is shared by every file line, so the date column can be compared with
// LocalDateTimeText of the same value.
constexpr TDateTime Modified = 45352.5;  // 2024-03-01 12:00

// A whole-directory preview: root with two files, "reports" with one,
// "empty" without files, and one excluded line.
TRestorePreview SamplePreview(TPreviewShow Show) {
  TRestorePreview p;
  p.Title = "Files selected for restore";
  // The path is long on purpose, so that laBaseDir has to shorten it to at most 45 characters
  // while keeping the tail "levels".
  p.BaseDir = "/srv/backups/monday/a-rather-long-folder-name/with/many/levels";
  // The last entry is built by hand: a leading "#" marks it as excluded, and the dialog shows it
  // without the marker, in red, with "excluded".
  p.Lines = {PreviewHeaderLine("", 2),
             PreviewFileLine("report.txt", Modified, 1536),
             PreviewFileLine("data.bin", Modified, 10),
             PreviewHeaderLine("reports", 1),
             PreviewFileLine("Report-2024.doc", Modified, 2048),
             PreviewHeaderLine("empty", 0),
             {"#old-report.txt", 0}};
  // The total is 1536 + 10 + 2048 = 3594, which is the number the summary check uses.
  p.Summary = PreviewSummary(3, 1536 + 10 + 2048);
  p.Show = Show;
  return p;
}

struct PreviewFixture : ::testing::Test {
  TModalAnswers Modal;
  TShowFilePreview Dialog;

  // Expect has to be queued before Execute, because Execute does not return until the dialog is
  // closed. The script also checks that the modal window it answers is this fixture's dialog and
  // not some other box.
  void Open(const TRestorePreview& Preview, std::function<void(QWidget*)> Script) {
    Modal.Expect([this, Script](QWidget* w) {
      EXPECT_EQ(w, &Dialog);
      Script(w);
    });
    Dialog.Execute(Preview);
  }
  static QAbstractItemModel* Model(QWidget* w) { return Child<QTreeView>(w, "lvFiles")->model(); }
  static QString Cell(QWidget* w, int Row, int Column, int Role = Qt::DisplayRole) {
    return Model(w)->index(Row, Column).data(Role).toString();
  }
  // Lists column 0 of each model row in order. The filter tests compare these lists, so a show
  // mode has to remove rows from the model, not merely hide them in the view.
  static QStringList Names(QWidget* w) {
    QStringList names;
    for (int r = 0; r < Model(w)->rowCount(); ++r) names << Cell(w, r, 0);
    return names;
  }
  // Returns -1 unless exactly one row is selected, so a search that selects nothing, or several
  // rows, fails the comparisons that follow.
  static int SelectedRow(QWidget* w) {
    const QModelIndexList rows = Child<QTreeView>(w, "lvFiles")->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows[0].row() : -1;
  }
};
}  // namespace

TEST_F(PreviewFixture, HeaderAndFileLinesInTheirColumns) {
  // The row indices used below follow SamplePreview's line order, from 0 to 6.
  const TRestorePreview preview = SamplePreview(psAll);
  Open(preview, [&](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), "Files selected for restore");
    const QString base = Child<QLabel>(w, "laBaseDir")->text();
    EXPECT_LE(base.size(), 45);
    EXPECT_TRUE(base.endsWith("levels")) << base.toStdString();
    EXPECT_EQ(Child<QLabel>(w, "laSummary")->text().toStdString(), PreviewSummary(3, 3594));
    EXPECT_NE(Child<QLabel>(w, "laSummary")->frameShape(), QFrame::NoFrame);

    QAbstractItemModel* m = Model(w);
    // psAll shows all seven lines, the excluded one included.
    ASSERT_EQ(m->rowCount(), 7);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "Modified");
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), "Size");

    // Header: "./" and the directory, its count, blue.
    const std::string dot = std::string(".") + PathDelimiter();
    // The root header has an empty name, so it shows only "." and the platform delimiter; other
    // headers append their directory to that.
    EXPECT_EQ(Cell(w, 0, 0).toStdString(), dot);
    EXPECT_EQ(Cell(w, 0, 1), "2 files");
    EXPECT_EQ(Cell(w, 3, 0).toStdString(), dot + "reports");
    EXPECT_EQ(Cell(w, 3, 1), "1 file");
    EXPECT_EQ(Cell(w, 5, 1), "No files");
    const QColor blue(0x00, 0x70, 0xA0);
    // Rows 0, 3 and 5 are the three header lines, and all of them use the fixed blue of the light
    // style.
    for (int row : {0, 3, 5}) EXPECT_EQ(m->index(row, 0).data(Qt::ForegroundRole).value<QBrush>().color(), blue);

    // File: name without the marker, date, size right-aligned, default colour.
    EXPECT_EQ(Cell(w, 1, 0), "report.txt");
    EXPECT_EQ(Cell(w, 1, 1).toStdString(), LocalDateTimeText(Modified));
    // The expected size comes from PreviewColumns for the same line, so the test does not fix the
    // size format. The KiB check only confirms that 1536 bytes is not shown in plain bytes.
    EXPECT_EQ(Cell(w, 1, 2).toStdString(), PreviewColumns(preview.Lines[1]).Size);
    EXPECT_TRUE(Cell(w, 1, 2).contains("KiB"));
    // An invalid foreground means the view's default colour.
    EXPECT_FALSE(m->index(1, 0).data(Qt::ForegroundRole).isValid());
    const auto align = m->index(1, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
    EXPECT_TRUE(align & Qt::AlignRight);

    // An excluded line: red, marked as such.
    EXPECT_EQ(Cell(w, 6, 0), "old-report.txt");
    EXPECT_EQ(Cell(w, 6, 1), "excluded");
    EXPECT_EQ(m->index(6, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    Click(w, "OKBtn");
  });
}

TEST_F(PreviewFixture, DarkStyleDrawsHeadersInItsAccent) {
  // The dark style is switched on before the dialog is built. The accent is then read from the
  // Link role of the palette that results.
  ApplyStyle(true);
  QColor header;
  const QColor accent = QApplication::palette().color(QPalette::Link);
  Open(SamplePreview(psAll), [&](QWidget* w) {
    // The header colour is copied out of the script, because the model can be reached only while
    // the dialog is shown.
    header = Model(w)->index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color();
    Click(w, "OKBtn");
  });
  // The light style is restored before the comparisons, so the tests that follow do not inherit
  // the dark palette.
  ApplyStyle(false);
  EXPECT_EQ(header, accent);
  // The accent has to differ from the light blue; otherwise this test could not tell the two
  // styles apart.
  EXPECT_NE(header, QColor(0x00, 0x70, 0xA0));
}

TEST_F(PreviewFixture, ShowDirectoriesFiltersTheRows) {
  const QString root = QString(".") + QChar(PathDelimiter());
  const QStringList all = {root, "report.txt", "data.bin", root + "reports", "Report-2024.doc", root + "empty",
                           "old-report.txt"};
  const QStringList selected = {root, "report.txt", "data.bin", root + "reports", "Report-2024.doc", root + "empty"};
  // psOnlySelected drops the excluded line. psOnlyNotEmpty also drops the "empty" header, because
  // it has no files.
  const QStringList notEmpty = {root, "report.txt", "data.bin", root + "reports", "Report-2024.doc"};
  const struct {
    TPreviewShow Show;
    const char* Button;
    QStringList Rows;
  } cases[] = {{psAll, "rbShowAll", all}, {psOnlySelected, "rbShowSelected", selected},
               {psOnlyNotEmpty, "rbShowNotEmpty", notEmpty}};
  // Each case opens the dialog in its own state and then clicks all three buttons in turn, its own
  // included, so every switch between states is checked. Clicking a button that is already checked
  // must leave the rows as they were.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Button);
    // Opened in that state ...
    const TRestorePreview preview = SamplePreview(c.Show);
    Open(preview, [&](QWidget* w) {
      EXPECT_TRUE(Child<QRadioButton>(w, c.Button)->isChecked());
      EXPECT_EQ(Names(w), c.Rows);
      // ... and switched to each of the others.
      for (const auto& other : cases) {
        Click(w, other.Button);
        EXPECT_EQ(Names(w), other.Rows) << other.Button;
      }
      Click(w, "OKBtn");
    });
  }
}

// With "report" in psOnlySelected, the matches are report.txt, the "reports" header and
// Report-2024.doc, so matching ignores case. The excluded line matches too, but it is not shown.
// Find starts from the top; Find Next goes on after the selected row.
TEST_F(PreviewFixture, FindVisitsEveryShownMatchThenSaysNoMore) {
  const TRestorePreview preview = SamplePreview(psOnlySelected);
  QStringList found;
  QString message;
  Open(preview, [&](QWidget* w) {
    Child<QLineEdit>(w, "edSearch")->setText("report");
    Click(w, "btnFind");
    found << Cell(w, SelectedRow(w), 0);
    Click(w, "btnFindNext");
    found << Cell(w, SelectedRow(w), 0);
    Click(w, "btnFindNext");
    found << Cell(w, SelectedRow(w), 0);
    // The answer for the message box is queued before the click that brings it up, because the box
    // is modal.
    Modal.Expect([&](QWidget* msg) {
      message = DialogText(msg);
      CloseWindow(msg);
    });
    Click(w, "btnFindNext");  // the excluded line is hidden, so nothing more
    EXPECT_TRUE(message.contains("No more matches found!")) << message.toStdString();

    // "Find" starts at the top again; a mask is matched against the whole line.
    Click(w, "btnFind");
    // Find goes back to the first match in row 1, and Enter then moves on to the next match in row
    // 3, just as Find Next does.
    EXPECT_EQ(SelectedRow(w), 1);
    // Enter in the field searches on and leaves the dialog open.
    QTest::keyClick(Child<QLineEdit>(w, "edSearch"), Qt::Key_Return);
    EXPECT_EQ(SelectedRow(w), 3);
    EXPECT_TRUE(w->isVisible());
    Child<QLineEdit>(w, "edSearch")->setText("*.DOC|*");
    Click(w, "btnFind");
    EXPECT_EQ(Cell(w, SelectedRow(w), 0), "Report-2024.doc");
    Click(w, "OKBtn");
  });
  const QString root = QString(".") + QChar(PathDelimiter());
  EXPECT_EQ(found, QStringList({"report.txt", root + "reports", "Report-2024.doc"}));
}

// Three files are offered as a, then b, then a again. The preview keeps that order, so a second
// "./a" header appears rather than merging with the first, and each header counts only its own run
// of one file. The summary is 100 + 200 + 300 = 600.
TEST_F(PreviewFixture, ScheduleWithAlternatingDirectoriesRepeatsTheHeader) {
  TScheduleList list;
  const std::string d = std::string(1, PathDelimiter());
  list.Offer("a" + d + "one.txt", TFileCopyInfo("/runs/BD1/a/one.txt", Modified, 100));
  list.Offer("b" + d + "two.txt", TFileCopyInfo("/runs/BD1/b/two.txt", Modified, 200));
  list.Offer("a" + d + "three.txt", TFileCopyInfo("/runs/BD2/a/three.txt", Modified, 300));
  TRestoreOptions options;
  options.Mode = rmSchedule;
  options.Source = "/runs";
  const TRestorePreview preview = SchedulePreview(options, list);
  Open(preview, [&](QWidget* w) {
    EXPECT_TRUE(Child<QRadioButton>(w, "rbShowSelected")->isChecked());
    const QString dot = QString(".") + QChar(PathDelimiter());
    EXPECT_EQ(Names(w), QStringList({dot + "a", "one.txt", dot + "b", "two.txt", dot + "a", "three.txt"}));
    for (int row : {0, 2, 4}) EXPECT_EQ(Cell(w, row, 1), "1 file");
    EXPECT_EQ(Child<QLabel>(w, "laSummary")->text().toStdString(), PreviewSummary(3, 600));
    Click(w, "OKBtn");
  });
}
