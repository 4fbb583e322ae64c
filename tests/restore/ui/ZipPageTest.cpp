// The zip page driven through its controls: loading single and
// per-directory backups, the tree with counts and tri-state marks, the file
// list with sorting, the count line, and restoring the checked entries.
#include "common/fs/FileTimes.h"
#include "common/fs/FileUtils.h"
#include "common/fs/PathUtils.h"
#include "restore/DayNumbers.h"
#include "restore/engine/RestoreEngine.h"
#include "restore/RestoreTexts.h"
#include "restore/zip/ZipLoad.h"
#include "restore/ui/ZipListModel.h"
#include "restore/ui/ZipPage.h"
#include "support/ScriptedQuery.h"
#include "support/TestEnv.h"
#include "support/ZipFixture.h"
#include "support/ui/ModalAnswers.h"
#include "support/ui/ScriptedFileChooser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <filesystem>
#include <functional>

// Readable failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join("|").toStdString() << ']'; }
QT_END_NAMESPACE

namespace {

TZipFixtureEntry ZEntry(const std::string& name, const std::string& data, int dayOfMay = 1) {
  TZipFixtureEntry e;
  e.Name = name;
  e.Data = data;
  e.DosTime = DateTimeToDosTime(DayNumberFromDate(2024, 5, dayOfMay) + 0.5);
  return e;
}

class ZipPageTest : public ::testing::Test {
protected:
  ZipPageTest() : engine(q), page(engine) {
    // Messages are noted and closed.
    modal.Otherwise = CloseWindow;
    page.resize(900, 500);
    page.show();
    engine.SetAvTempDir(tmp / "AvRest");
    dst = tmp / "dst";
    ForceDirectories(dst);
    tree = page.findChild<QTreeView*>("tvZipDirs");
    files = page.findChild<QTreeView*>("lvZipFiles");
    count = page.findChild<QLabel*>("laZipCount");
  }
  ~ZipPageTest() override { engine.Wait(); }

  // The texts of the messages shown, line breaks as the window shows them.
  QStringList Texts() const {
    QStringList texts = modal.Seen;
    for (QString& t : texts) t.replace("\r\n", "\n");
    return texts;
  }

  // The load job ends and its result reaches the page, as the window's
  // event loop would deliver it.
  void Settle() {
    engine.Wait();
    QCoreApplication::sendPostedEvents();
  }
  bool LoadNow() {
    QSignalSpy done(&page, &TZipPage::ArchivesLoaded);
    if (page.LoadArchives()) Settle();
    return done.count() == 1 && done.at(0).at(0).toBool();
  }
  bool Load(const std::string& archive) {
    page.ArchiveCombo()->setEditText(QString::fromStdString(archive));
    return LoadNow();
  }
  // The status window of the scan was shown and closed again.
  void ExpectStatusClosed() const {
    EXPECT_EQ(q.Calls("StatusShow").size(), q.Calls("StatusClose").size());
  }
  QAbstractItemModel* Tree() const { return tree->model(); }
  // The node with this text (counts included), searched depth first.
  QModelIndex Node(const QString& text, const QModelIndex& parent = QModelIndex()) const {
    for (int r = 0; r < Tree()->rowCount(parent); ++r) {
      const QModelIndex i = Tree()->index(r, 0, parent);
      if (i.data().toString() == text) return i;
      const QModelIndex sub = Node(text, i);
      if (sub.isValid()) return sub;
    }
    return QModelIndex();
  }
  Qt::CheckState Mark(const QString& text) const {
    const QModelIndex i = Node(text);
    EXPECT_TRUE(i.isValid()) << text.toStdString();
    return static_cast<Qt::CheckState>(i.data(Qt::CheckStateRole).toInt());
  }
  void Focus(const QString& text) {
    const QModelIndex i = Node(text);
    ASSERT_TRUE(i.isValid()) << text.toStdString();
    tree->setCurrentIndex(i);
  }
  // Column col of every row; checked names get a "*".
  QStringList Rows(int col = zcName) const {
    QStringList out;
    QAbstractItemModel* m = files->model();
    for (int r = 0; r < m->rowCount(); ++r) {
      QString t = m->index(r, col).data().toString();
      if (col == zcName && m->index(r, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked) t += "*";
      out << t;
    }
    return out;
  }
  void ClickHeader(int col) {
    QHeaderView* h = files->header();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2));
  }
  TRestoreResult Restore() {
    TRestoreOptions o;
    o.Mode = page.Mode();
    o.Target = dst;
    o.Overwrite = omAlways;
    o.LogName = tmp / "restore.log";
    engine.SetZipFileList(&page.FileList());
    EXPECT_TRUE(engine.Start(o));
    return engine.Wait();
  }
  // Every file below dst, relative.
  std::vector<std::string> Restored() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dst))
      if (e.is_regular_file()) out.push_back(std::filesystem::relative(e.path(), dst).string());
    std::sort(out.begin(), out.end());
    return out;
  }

  ScopedTempDir tmp;
  std::string dst;
  TScriptedQuery q;
  TRestoreEngine engine;
  TZipPage page;
  TModalAnswers modal;
  TScriptedFileChooser chooser;
  QTreeView* tree = nullptr;
  QTreeView* files = nullptr;
  QLabel* count = nullptr;
};

// One archive: a node per directory with "(own+below)" counts, the rows of
// the chosen node, the count line; toggling nodes and files keeps the
// parents' marks and the count line in step, and the restore takes exactly
// the checked files.
TEST_F(ZipPageTest, SingleArchiveTreeListToggleAndRestore) {
  WriteZipFixture(tmp / "b.zip", {ZEntry("a.txt", "aaaaa"), ZEntry("d/b.txt", "bb"), ZEntry("d/c.txt", "ccc"),
                                  ZEntry("d/e/f.txt", "f"), ZEntry("a2.txt", "22")});
  QSignalSpy loaded(&page, &TZipPage::ArchivesLoaded);
  ASSERT_TRUE(Load(tmp / "b.zip"));
  EXPECT_TRUE(page.Loaded());
  EXPECT_EQ(loaded.count(), 1);
  EXPECT_TRUE(loaded.at(0).at(0).toBool());
  ASSERT_EQ(q.Texts("StatusShow"), std::vector<std::string>{"Scanning zip archive"});
  ExpectStatusClosed();
  EXPECT_TRUE(Texts().isEmpty()) << Texts().join("|").toStdString();

  // "a.txt" and "a2.txt" are both in the root, though not next to each other.
  ASSERT_EQ(Tree()->rowCount(), 1);
  EXPECT_EQ(Tree()->index(0, 0).data().toString(), "b.zip (2+3)");
  EXPECT_TRUE(Node("d (2+1)").isValid());
  EXPECT_TRUE(Node("e (1+0)").isValid());
  EXPECT_TRUE(tree->isExpanded(Tree()->index(0, 0)));
  EXPECT_EQ(tree->currentIndex(), Tree()->index(0, 0));
  EXPECT_EQ(Rows(), (QStringList{"a.txt*", "a2.txt*"}));
  EXPECT_EQ(Rows(zcSize), (QStringList{"5 B", "2 B"}));
  EXPECT_FALSE(Rows(zcDate).contains("???"));
  EXPECT_EQ(count->text(), "5 files selected (13 B)");

  Focus("d (2+1)");
  EXPECT_EQ(Rows(), (QStringList{"b.txt*", "c.txt*"}));
  page.SetTargetProvider([this] { return QString::fromStdString(dst); });
  EXPECT_EQ(files->model()->index(1, zcSize).data(Qt::ToolTipRole).toString().toStdString(),
            "Restore to: " + dst + "/d/c.txt");

  // Space on "d": d and e off, the root partly checked.
  QSignalSpy counted(&page, &TZipPage::SelectionChanged);
  QTest::keyClick(tree, Qt::Key_Space);
  EXPECT_EQ(Mark("d (2+1)"), Qt::Unchecked);
  EXPECT_EQ(Mark("e (1+0)"), Qt::Unchecked);
  EXPECT_EQ(Mark("b.zip (2+3)"), Qt::PartiallyChecked);
  EXPECT_EQ(Rows(), (QStringList{"b.txt", "c.txt"}));
  EXPECT_EQ(count->text(), "2 files selected (7 B)");
  ASSERT_FALSE(counted.isEmpty());
  EXPECT_EQ(counted.last().at(0).toString(), count->text());
  // And on again: everything checked.
  QTest::keyClick(tree, Qt::Key_Space);
  EXPECT_EQ(Mark("b.zip (2+3)"), Qt::Checked);
  EXPECT_EQ(Mark("e (1+0)"), Qt::Checked);
  EXPECT_EQ(count->text(), "5 files selected (13 B)");

  // One file off through the list: its node and the root become partly checked.
  files->setFocus();
  files->setCurrentIndex(files->model()->index(0, zcDate));
  QTest::keyClick(files, Qt::Key_Space);
  EXPECT_EQ(Rows(), (QStringList{"b.txt", "c.txt*"}));
  EXPECT_EQ(Mark("d (2+1)"), Qt::PartiallyChecked);
  EXPECT_EQ(Mark("b.zip (2+3)"), Qt::PartiallyChecked);
  EXPECT_EQ(count->text(), "4 files selected (11 B)");
  // A click on the check mark of "e" (what the view hands to the model).
  ASSERT_TRUE(Tree()->setData(Node("e (1+0)"), Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_EQ(Mark("e (1+0)"), Qt::Unchecked);
  EXPECT_EQ(count->text(), "3 files selected (10 B)");

  // F11 on nodes tells how much of them is selected.
  Focus("e (1+0)");
  tree->setFocus();
  QTest::keyClick(tree, Qt::Key_F11);
  Focus("b.zip (2+3)");
  QTest::keyClick(tree, Qt::Key_F11);
  EXPECT_EQ(Texts(), (QStringList{"Subdirectory: e (1+0) - No files selected!",
                                      "Subdirectory: b.zip (2+3) - Some files selected!"}));

  const TRestoreResult r = Restore();
  EXPECT_EQ(r.Restored, 3u);
  EXPECT_EQ(r.Errors, 0u);
  EXPECT_EQ(Restored(), (std::vector<std::string>{"a.txt", "a2.txt", "d/c.txt"}));
  EXPECT_EQ(ReadFileBytes(dst + "/d/c.txt"), "ccc");

  // Deselect all, then select all.
  page.SelectAllEntries(false);
  EXPECT_EQ(Mark("b.zip (2+3)"), Qt::Unchecked);
  EXPECT_EQ(count->text(), "No files selected! (0 B)");
  page.findChild<QPushButton*>("btSelectAll")->click();
  EXPECT_EQ(Mark("e (1+0)"), Qt::Checked);
  EXPECT_EQ(Rows(), (QStringList{"a.txt*", "a2.txt*"}));
  EXPECT_EQ(count->text(), "5 files selected (13 B)");
  EXPECT_EQ(q.Calls("Password").size(), 0u);
}

// Archives per directory: three versions of x.txt in the root, the newest
// checked; the restore takes it and the subdirectory's file.
TEST_F(ZipPageTest, PerDirectoryChecksNewestVersion) {
  const std::string backup = tmp / "backup";
  ForceDirectories(backup + "/sub");
  WriteZipFixture(backup + "/1.zip", {ZEntry("x.txt", "x of 1 May", 1), ZEntry("y.txt", "y", 1)});
  WriteZipFixture(backup + "/2.zip", {ZEntry("x.txt", "x of 3 May", 3)});
  WriteZipFixture(backup + "/3.zip", {ZEntry("x.txt", "x of 2 May", 2)});
  WriteZipFixture(backup + "/sub/4.zip", {ZEntry("z.txt", "z", 1)});
  page.SetZipDirMode(true);
  EXPECT_TRUE(page.findChild<QRadioButton*>("rbZipPerDir")->isChecked());
  ASSERT_TRUE(Load(backup + "/*.zip"));
  EXPECT_EQ(page.Mode(), rmZipPerDirectory);

  const QString root = QString::fromStdString(ShortenPath(backup, 50)) + " (4+1)";
  EXPECT_EQ(Tree()->index(0, 0).data().toString(), root);
  EXPECT_EQ(Mark(root), Qt::PartiallyChecked);
  EXPECT_EQ(Mark("sub (1+0)"), Qt::Checked);
  // Rows by name; the checked x.txt is the one of 3 May.
  EXPECT_EQ(Rows(), (QStringList{"x.txt", "x.txt*", "x.txt", "y.txt*"}));
  const QStringList dates = Rows(zcDate);
  EXPECT_GT(dates[1].toStdString(), "");
  EXPECT_EQ(dates[1].toStdString(), LocalDateTimeText(DosTimeToDateTime(DateTimeToDosTime(DayNumberFromDate(2024, 5, 3) + 0.5))));
  EXPECT_EQ(count->text(), "3 files selected (12 B)");

  const TRestoreResult r = Restore();
  EXPECT_EQ(r.Restored, 3u);
  EXPECT_EQ(Restored(), (std::vector<std::string>{"sub/z.txt", "x.txt", "y.txt"}));
  EXPECT_EQ(ReadFileBytes(dst + "/x.txt"), "x of 3 May");
}

// Encrypted names: loading asks through the query, a wrong password asks
// again, and the restore reads the archive with the password given then.
TEST_F(ZipPageTest, EncryptedNamesPasswordServesTheRestore) {
  TZipFixtureEntry e = ZEntry("0001", "secret");
  e.Password = "right";
  e.KeyMode = 2;
  e.EncryptedName = "private/plan.txt";
  WriteZipFixture(tmp / "n.zip", {e});
  q.QueuePassword(prOK, "wrong");
  q.QueuePassword(prOK, "right");
  ASSERT_TRUE(Load(tmp / "n.zip"));
  const std::vector<TQueryCall> asked = q.Calls("Password");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_NE(asked[0].Text.find("has encrypted filenames"), std::string::npos) << asked[0].Text;
  EXPECT_EQ(asked[1].Text, "The password entered for\r\nn.zip\r\nis invalid! Please try again!");
  EXPECT_TRUE(Node("private (1+0)").isValid());

  const TRestoreResult r = Restore();
  EXPECT_EQ(r.Restored, 1u);
  EXPECT_EQ(r.Errors, 0u) << testing::PrintToString(engine.ErrorList());
  EXPECT_EQ(ReadFileBytes(dst + "/private/plan.txt"), "secret");
  EXPECT_EQ(q.Calls("Password").size(), 2u);

  // Refused: nothing is loaded and nothing is shown.
  q.QueuePassword(prCancel);
  EXPECT_FALSE(LoadNow());
  EXPECT_EQ(page.FileList().Count(), 0);
  EXPECT_TRUE(Texts().isEmpty()) << Texts().join("|").toStdString();
}

// Header clicks sort by name (without regard to case), date and size;
// the same header again reverses. Toggling a row after sorting reaches the
// entry shown in it.
TEST_F(ZipPageTest, SortingByEachColumn) {
  WriteZipFixture(tmp / "s.zip", {ZEntry("b.txt", std::string(30, 'b'), 1), ZEntry("A.txt", std::string(10, 'a'), 3),
                                  ZEntry("c.txt", std::string(20, 'c'), 2)});
  ASSERT_TRUE(Load(tmp / "s.zip"));
  EXPECT_EQ(Rows(), (QStringList{"A.txt*", "b.txt*", "c.txt*"}));
  struct Case {
    int column;
    Qt::SortOrder order;
    QStringList names;
  };
  const Case cases[] = {
      {zcName, Qt::DescendingOrder, {"c.txt*", "b.txt*", "A.txt*"}},
      {zcDate, Qt::AscendingOrder, {"b.txt*", "c.txt*", "A.txt*"}},
      {zcDate, Qt::DescendingOrder, {"A.txt*", "c.txt*", "b.txt*"}},
      {zcSize, Qt::AscendingOrder, {"A.txt*", "c.txt*", "b.txt*"}},
      {zcSize, Qt::DescendingOrder, {"b.txt*", "c.txt*", "A.txt*"}},
      {zcName, Qt::AscendingOrder, {"A.txt*", "b.txt*", "c.txt*"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    ClickHeader(c.column);
    EXPECT_EQ(Rows(), c.names);
    EXPECT_EQ(files->header()->sortIndicatorSection(), c.column);
    EXPECT_EQ(files->header()->sortIndicatorOrder(), c.order);
  }
  ClickHeader(zcSize);
  ClickHeader(zcSize);
  files->setFocus();
  files->setCurrentIndex(files->model()->index(0, zcName));
  QTest::keyClick(files, Qt::Key_Space);
  EXPECT_EQ(Rows(), (QStringList{"b.txt", "c.txt*", "A.txt*"}));
  EXPECT_EQ(Rows(zcSize), (QStringList{"30 B", "20 B", "10 B"}));
  EXPECT_EQ(page.FileList().GetSelected(page.FileList().IndexOf("b.txt")), false);
  EXPECT_EQ(count->text(), "2 files selected (30 B)");
}

// Above the engine's limit of directories the tree shows no counts and
// only nodes without subdirectories can be toggled.
TEST_F(ZipPageTest, TooManySubdirectoriesAllowsOnlyLowestBranch) {
  std::vector<TZipFixtureEntry> entries;
  for (int i = 0; i <= ZipMaxCountedDirectories; ++i) entries.push_back(ZEntry("x/d" + std::to_string(i) + "/f.txt", "f"));
  WriteZipFixture(tmp / "many.zip", entries);
  ASSERT_TRUE(Load(tmp / "many.zip"));
  EXPECT_FALSE(ZipShowCounts(page.FileList()));
  EXPECT_EQ(Tree()->index(0, 0).data().toString(), "many.zip");
  const QModelIndex x = Tree()->index(0, 0, Tree()->index(0, 0));
  ASSERT_EQ(x.data().toString(), "x");
  EXPECT_EQ(Tree()->rowCount(x), ZipMaxCountedDirectories + 1);
  const QString total = QString("%1 files selected").arg(ZipMaxCountedDirectories + 1);
  EXPECT_TRUE(count->text().startsWith(total)) << count->text().toStdString();

  tree->setFocus();
  tree->setCurrentIndex(x);
  QTest::keyClick(tree, Qt::Key_Space);
  ASSERT_EQ(Texts().size(), 1);
  EXPECT_TRUE(Texts()[0].contains("Since there are too many subdirectories")) << Texts()[0].toStdString();
  EXPECT_EQ(x.data(Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_TRUE(count->text().startsWith(total));

  const QModelIndex leaf = Tree()->index(0, 0, x);
  tree->setCurrentIndex(leaf);
  QTest::keyClick(tree, Qt::Key_Space);
  EXPECT_EQ(leaf.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_EQ(x.data(Qt::CheckStateRole).toInt(), Qt::PartiallyChecked);
  EXPECT_TRUE(count->text().startsWith(QString("%1 files selected").arg(ZipMaxCountedDirectories)));
  EXPECT_EQ(Texts().size(), 1);
}

// Failed loads: nothing matches the name, or Cancel in the status window.
TEST_F(ZipPageTest, LoadFailuresAreReported) {
  QSignalSpy loaded(&page, &TZipPage::ArchivesLoaded);
  EXPECT_FALSE(Load(tmp / "missing*.zip"));
  ASSERT_EQ(Texts().size(), 1);
  EXPECT_EQ(Texts()[0].toStdString(), "No matching zip archive found in\n" + tmp.Path());
  EXPECT_FALSE(page.Loaded());

  const std::string backup = tmp / "backup";
  ForceDirectories(backup + "/sub");
  WriteZipFixture(backup + "/1.zip", {ZEntry("x.txt", "x")});
  WriteZipFixture(backup + "/sub/1.zip", {ZEntry("z.txt", "z")});
  page.SetZipDirMode(true);
  ASSERT_TRUE(Load(backup + "/1.zip"));
  EXPECT_EQ(Tree()->rowCount(), 1);
  // Cancel in the status window at its first poll.
  q.StopStatusAtPoll(1);
  EXPECT_FALSE(LoadNow());
  ASSERT_EQ(Texts().size(), 2);
  EXPECT_EQ(Texts()[1], "Canceled by user");
  EXPECT_FALSE(page.Loaded());
  EXPECT_EQ(page.FileList().Count(), 0);
  EXPECT_EQ(Tree()->rowCount(), 0);
  EXPECT_EQ(files->model()->rowCount(), 0);
  EXPECT_EQ(count->text(), "No files selected! (0 B)");
  ExpectStatusClosed();
  ASSERT_EQ(loaded.count(), 3);
  EXPECT_FALSE(loaded.at(0).at(0).toBool());
  EXPECT_TRUE(loaded.at(1).at(0).toBool());
  EXPECT_FALSE(loaded.at(2).at(0).toBool());
}

// The archive dialog: its title follows the mode, OK loads the chosen
// archive and puts it into the history; a mode change whose dialog is
// cancelled keeps the previous mode.
TEST_F(ZipPageTest, ArchiveDialogAndModeButtons) {
  WriteZipFixture(tmp / "one.zip", {ZEntry("a.txt", "a")});
  chooser.Choose(tmp / "one.zip");
  page.findChild<QPushButton*>("btSelectArchive")->click();
  Settle();
  EXPECT_TRUE(page.Loaded());
  EXPECT_EQ(page.ArchiveCombo()->itemText(0).toStdString(), tmp / "one.zip");
  EXPECT_EQ(Rows(), QStringList{"a.txt*"});

  auto* single = page.findChild<QRadioButton*>("rbZipSingle");
  auto* perDir = page.findChild<QRadioButton*>("rbZipPerDir");
  chooser.Cancel();
  QTest::mouseClick(perDir, Qt::LeftButton);
  EXPECT_TRUE(single->isChecked());
  EXPECT_FALSE(page.ZipDirMode());

  chooser.Choose(tmp / "one.zip");
  QTest::mouseClick(perDir, Qt::LeftButton);
  Settle();
  EXPECT_TRUE(perDir->isChecked());
  EXPECT_TRUE(page.ZipDirMode());
  EXPECT_EQ(page.Mode(), rmZipPerDirectory);
  QStringList titles;
  for (const auto& r : chooser.Requests) titles << r.Request.Title;
  EXPECT_EQ(titles, (QStringList{"Select zip archive for restore", "Select zip archive in root folder for restore",
                                 "Select zip archive in root folder for restore"}));
  // The dialog starts at the archive chosen before.
  EXPECT_EQ(chooser.Requests[1].Request.Dir.toStdString(), tmp.Path());
  EXPECT_EQ(chooser.Requests[1].Request.File, "one.zip");
  EXPECT_EQ(chooser.Pending(), 0u);
  EXPECT_TRUE(Texts().isEmpty()) << Texts().join("|").toStdString();

  // A second archive goes on top of the history; choosing the first one
  // from the history loads it again.
  WriteZipFixture(tmp / "two.zip", {ZEntry("b.txt", "b")});
  page.SetZipDirMode(false);
  chooser.Choose(tmp / "two.zip");
  page.findChild<QPushButton*>("btSelectArchive")->click();
  Settle();
  EXPECT_EQ(Rows(), QStringList{"b.txt*"});
  ASSERT_EQ(page.ArchiveCombo()->count(), 2);
  EXPECT_EQ(page.ArchiveCombo()->itemText(1).toStdString(), tmp / "one.zip");
  QSignalSpy loaded(&page, &TZipPage::ArchivesLoaded);
  page.ArchiveCombo()->setFocus();
  QTest::keyClick(page.ArchiveCombo(), Qt::Key_Down);
  Settle();
  EXPECT_EQ(loaded.count(), 1);
  EXPECT_EQ(Rows(), QStringList{"a.txt*"});
}

// "Open selected file" hands the entry under the selection to the engine.
TEST_F(ZipPageTest, OpenSelectedFileOpensTheEntry) {
  WriteZipFixture(tmp / "o.zip", {ZEntry("d/a.txt", "alpha"), ZEntry("d/b.txt", "beta")});
  ASSERT_TRUE(Load(tmp / "o.zip"));
  Focus("d (2+0)");
  files->setCurrentIndex(files->model()->index(1, zcName));
  page.findChild<QPushButton*>("btOpenFile")->click();
  const TRestoreResult r = engine.Wait();
  EXPECT_EQ(r.OpenedFile, tmp / "AvRest/b.txt");
  EXPECT_EQ(ReadFileBytes(r.OpenedFile), "beta");
  EXPECT_EQ(q.Texts("OpenFile"), std::vector<std::string>{tmp / "AvRest/b.txt"});
}

TEST(ZipPageTexts, CountLine) {
  EXPECT_EQ(ZipCountLine(0, 0), "No files selected! (0 B)");
  EXPECT_EQ(ZipCountLine(1, 5), "1 file selected (5 B)");
  EXPECT_EQ(ZipCountLine(3, 1536), "3 files selected (1.50 KiB)");
}

// The list width is kept in per mille of the page's splitter; a value
// given before the page is laid out applies when it is.
TEST(ZipPageSplit, AppliedWhenShownAndReadBack) {
  TScriptedQuery q;
  TRestoreEngine engine(q);
  TZipPage page(engine);
  page.ApplySplit("600\u2030");
  EXPECT_EQ(page.SplitText(), "600\u2030");
  page.resize(1000, 400);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  const std::string text = page.SplitText();
  const int perMille = std::stoi(text);
  EXPECT_NEAR(perMille, 600, 10) << text;
  // Out of range: 800 per mille.
  page.ApplySplit("100\u2030");
  EXPECT_NEAR(std::stoi(page.SplitText()), 800, 10);
}

}  // namespace
