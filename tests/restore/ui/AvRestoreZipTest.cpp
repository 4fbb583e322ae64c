// The window on its zip page: a per-directory backup is chosen in the
// archive dialog and reloaded with a pattern, the tree shows counts, F11
// tells a node's state, and the Restore button leaves out the folder whose
// node was switched off.
#include "restore/ui/MainWindowFixture.h"
#include "restore/DayNumbers.h"
#include "restore/ui/ZipPage.h"
#include "support/ZipFixture.h"
#include "support/ui/ScriptedFileChooser.h"
#include "support/ui/ModalAnswers.h"

#include <QApplication>


namespace {
TZipFixtureEntry DatedEntry(const std::string& Name, const std::string& Data, int DayOfMay) {
  TZipFixtureEntry e;
  e.Name = Name;
  e.Data = Data;
  e.DosTime = DateTimeToDosTime(DayNumberFromDate(2024, 5, DayOfMay) + 0.5);
  return e;
}

QModelIndex FindNode(const QAbstractItemModel* m, const QString& Text, const QModelIndex& Parent = QModelIndex()) {
  for (int r = 0; r < m->rowCount(Parent); ++r) {
    const QModelIndex i = m->index(r, 0, Parent);
    if (i.data().toString() == Text) return i;
    const QModelIndex sub = FindNode(m, Text, i);
    if (sub.isValid()) return sub;
  }
  return QModelIndex();
}
}  // namespace

TEST_F(MainWindowFixture, ZipPagePerDirectoryBackupRestoresCheckedEntries) {
  ::mkdir((src + "/sub").c_str(), 0755);
  ::mkdir((src + "/sub/deeper").c_str(), 0755);
  ::mkdir(dst.c_str(), 0755);
  WriteZipFixture(src + "/1.zip", {DatedEntry("x.txt", "x of 1 May", 1), DatedEntry("y.txt", "y", 1)});
  WriteZipFixture(src + "/2.zip", {DatedEntry("x.txt", "x of 3 May", 3)});
  WriteZipFixture(src + "/sub/1.zip", {DatedEntry("z.txt", "z", 2)});
  WriteZipFixture(src + "/sub/deeper/1.zip", {DatedEntry("w.txt", "w", 2)});

  Open();
  ChooseTarget(dst);
  TModalAnswers answers;
  TScriptedFileChooser chooser;
  // The zip page asks for an archive while nothing is loaded.
  chooser.Cancel();
  Click("btZipMode");
  ASSERT_TRUE(w->ZipPageShown());
  EXPECT_EQ(w->windowTitle().left(30), "Restore files from zip archive");
  chooser.Choose(src + "/1.zip");
  Click("rbZipPerDir");
  ASSERT_EQ(chooser.Requests.size(), 2u);
  EXPECT_EQ(chooser.Requests[1].Request.Title, "Select zip archive in root folder for restore");
  ASSERT_TRUE(WaitLoaded());
  EXPECT_EQ(w->ZipPage().Mode(), rmZipPerDirectory);

  // Every archive of every folder: the name as a pattern, loaded again.
  w->ZipPage().ArchiveCombo()->setEditText(QString::fromStdString(src + "/*.zip"));
  Click("btReload");
  ASSERT_TRUE(WaitLoaded());
  QTreeView* tree = Find<QTreeView>("tvZipDirs");
  const QAbstractItemModel* m = tree->model();
  ASSERT_EQ(m->rowCount(), 1);
  EXPECT_TRUE(m->index(0, 0).data().toString().endsWith(" (3+2)")) << m->index(0, 0).data().toString().toStdString();
  EXPECT_TRUE(FindNode(m, "sub (1+1)").isValid());
  const QModelIndex deeper = FindNode(m, "deeper (1+0)");
  ASSERT_TRUE(deeper.isValid());
  // The older x.txt is not checked.
  // The selection shows once, on the page; the counter line is the runs'.
  EXPECT_EQ(Find<QLabel>("laZipCount")->text(), "4 files selected (13 B)");
  EXPECT_TRUE(Find<QLabel>("laCount")->text().isEmpty());

  tree->setCurrentIndex(deeper);
  QTest::keyClick(tree, Qt::Key_Space);
  EXPECT_EQ(deeper.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_EQ(FindNode(m, "sub (1+1)").data(Qt::CheckStateRole).toInt(), Qt::PartiallyChecked);
  EXPECT_EQ(Find<QLabel>("laZipCount")->text(), "3 files selected (12 B)");
  EXPECT_TRUE(Find<QLabel>("laCount")->text().isEmpty());

  // F11, the window's field help, tells the node's state.
  tree->setFocus();
  answers.Ok();
  QTest::keyClick(tree, Qt::Key_F11);
  ASSERT_EQ(answers.Seen.size(), 1) << answers.Seen.join("|").toStdString();
  EXPECT_EQ(answers.Seen[0], "Subdirectory: deeper (1+0) - No files selected!");

  answers.Ok();  // "3 files copied"
  Click("btRestore");
  ASSERT_TRUE(WaitIdle());
  ASSERT_EQ(answers.Seen.size(), 2) << answers.Seen.join("|").toStdString();
  EXPECT_TRUE(answers.Seen[1].contains("3 files copied")) << answers.Seen[1].toStdString();
  EXPECT_EQ(ReadFileBytes(dst + "/x.txt"), "x of 3 May");
  EXPECT_EQ(ReadFileBytes(dst + "/y.txt"), "y");
  EXPECT_EQ(ReadFileBytes(dst + "/sub/z.txt"), "z");
  EXPECT_FALSE(PathExists(dst + "/sub/deeper/w.txt"));
  EXPECT_FALSE(PathExists(dst + "/sub/deeper"));
  const std::vector<std::string> log = Log();
  EXPECT_TRUE(HasLine(log, "Restore files from zip archive: " + src + "/2.zip"));
  EXPECT_FALSE(HasLine(log, "w.txt"));
  EXPECT_EQ(Find<QComboBox>("cbArchive")->itemText(0).toStdString(), src + "/*.zip");
}

// Switching pages with the keyboard leaves the focus on the new page's
// first control, not on the button after the one that hid itself.
TEST_F(MainWindowFixture, SwitchingPagesFocusesThePagesFirstControl) {
  WriteZipFixture(src + "/1.zip", {DatedEntry("x.txt", "x", 1)});
  Open();
  w->ZipPage().ArchiveCombo()->setEditText(QString::fromStdString(src + "/1.zip"));
  TModalAnswers answers;  // any question that appears is unexpected
  QPushButton* zipMode = Find<QPushButton>("btZipMode");
  zipMode->setFocus();
  QTest::keyClick(zipMode, Qt::Key_Space);
  ASSERT_TRUE(w->ZipPageShown());
  ASSERT_TRUE(WaitLoaded());
  // The window's own focus: the load's status window may hold the
  // application's for a moment.
  QWidget* focus = w->focusWidget();
  ASSERT_NE(focus, nullptr);
  EXPECT_TRUE(w->ZipPage().isAncestorOf(focus)) << focus->objectName().toStdString();
  QPushButton* dirMode = Find<QPushButton>("btDirMode");
  dirMode->setFocus();
  QTest::keyClick(dirMode, Qt::Key_Space);
  ASSERT_FALSE(w->ZipPageShown());
  focus = w->focusWidget();
  ASSERT_NE(focus, nullptr);
  EXPECT_TRUE(w->DirectoryPage().isAncestorOf(focus)) << focus->objectName().toStdString();
  QTest::keyClick(focus, Qt::Key_Space);
  EXPECT_EQ(answers.Answered(), 0) << answers.Seen.join("|").toStdString();
}

// The tree's pane is wide enough for its names with their counts.
TEST_F(MainWindowFixture, ZipTreeShowsItsNamesWithTheirCounts) {
  WriteZipFixture(src + "/backup-of-the-whole-household.zip",
                  {DatedEntry("photographs-of-the-summer-holidays/beach.txt", "sand", 1)});
  Open();
  w->resize(1100, 720);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  w->ZipPage().ArchiveCombo()->setEditText(QString::fromStdString(src + "/backup-of-the-whole-household.zip"));
  Click("btZipMode");
  ASSERT_TRUE(WaitLoaded());
  QTreeView* tree = Find<QTreeView>("tvZipDirs");
  EXPECT_TRUE(FindNode(tree->model(), "photographs-of-the-summer-holidays (1+0)").isValid());
  EXPECT_GE(tree->viewport()->width(), static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(0));
}
