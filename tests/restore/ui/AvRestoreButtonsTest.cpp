// The window's smaller buttons and keys: log viewer, file associations,
// help and information, select all / none and refresh, the preview, zip
// archives shown as folders, and the zip page restoring through the engine.
#include "restore/ui/MainWindowFixture.h"
#include "common/ProcessValues.h"
#include "common/ui/ShowHelp.h"
#include "common/ui/ShowMemo.h"
#include "platform/FileAssociations.h"
#include "restore/app/RestoreSettings.h"
#include "restore/ui/FilePreviewDialog.h"
#include "restore/ui/ZipPage.h"
#include "support/ScopedValue.h"
#include "support/ZipFixture.h"
#include "support/ui/ScriptedFileChooser.h"

#include <QAbstractItemView>
#include <QGroupBox>
#include <QUrl>

namespace {
// Builds a zip fixture entry; every entry shares the default DOS time unless one is given.
TZipFixtureEntry Entry(const std::string& Name, const std::string& Data, uint32_t DosTime = 0x5A6B7C3D) {
  TZipFixtureEntry e;
  e.Name = Name;
  e.Data = Data;
  e.DosTime = DosTime;
  return e;
}

// Column 0 of every row of the list view Name inside Dialog.
QStringList ViewRows(QWidget* Dialog, const char* Name) {
  QStringList rows;
  auto* view = Dialog->findChild<QAbstractItemView*>(Name);
  // A missing view yields an empty list, so the caller's checks fail instead of dereferencing
  // null.
  if (!view) return rows;
  for (int r = 0; r < view->model()->rowCount(); ++r) rows << view->model()->index(r, 0).data().toString();
  return rows;
}
}  // namespace

TEST_F(MainWindowFixture, ViewRestoreLogReportsAMissingLogThenShowsIt) {
  WriteFileBytes(src + "/a.txt", "a");
  Open();
  TModalAnswers answers;
  answers.Ok();
  Click("btViewLog");
  ASSERT_EQ(answers.Seen.size(), 1);
  // Before any run, no log exists, and the message names the path from LogName.
  EXPECT_TRUE(answers.Seen[0].contains("Log file not found: " + QString::fromStdString(w->LogName())))
      << answers.Seen[0].toStdString();

  ChooseSource(src);
  ChooseTarget(dst);
  Click("rbWholeDir");
  // Answers are used in order: Yes creates the destination, then OK closes the summary.
  answers.Yes();  // create the destination
  answers.Ok();
  Click("btRestore");
  ASSERT_TRUE(WaitIdle());
  Click("btViewLog");
  ASSERT_NE(TextViewer(), nullptr);
  auto* viewer = reinterpret_cast<QWidget*>(TextViewer());
  EXPECT_TRUE(viewer->isVisible());
  // The program's name first, then what the window is about.
  EXPECT_TRUE(viewer->windowTitle().startsWith("AvRestore - Restore files from backup ["))
      << viewer->windowTitle().toStdString();
  viewer->close();
}

TEST_F(MainWindowFixture, FileAssociationsYesWritesNoRemovesCancelKeeps) {
  Open();
  TModalAnswers answers;
  // The state before the test, so the two Cancel clicks can be shown to change nothing.
  const auto before = FileAssociationsRegistered();
  // The question names the session's desktop, or the desktop in general.
  const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
  // With a colon-separated value, the question names the first desktop, XFCE. Unset, it speaks of
  // "the desktop" in general.
  qputenv("XDG_CURRENT_DESKTOP", "XFCE:GNOME");
  answers.Expect([](QWidget* d) { ClickOrDone(d, {"Cancel"}, 2); });
  Click("btAssoc");
  qunsetenv("XDG_CURRENT_DESKTOP");
  answers.Expect([](QWidget* d) { ClickOrDone(d, {"Cancel"}, 2); });
  Click("btAssoc");
  // Puts back the variable only if it was set; an unset variable stays unset after the earlier
  // qunsetenv.
  if (!desktop.isNull()) qputenv("XDG_CURRENT_DESKTOP", desktop);
  EXPECT_EQ(FileAssociationsRegistered(), before);
  ASSERT_EQ(answers.Seen.size(), 2);
  EXPECT_TRUE(answers.Seen[0].contains("Associate this program in XFCE with the gz, gze and enc file extensions"))
      << answers.Seen[0].toStdString();
  EXPECT_TRUE(answers.Seen[1].contains("Associate this program in the desktop with")) << answers.Seen[1].toStdString();
  // Yes registers the associations, Cancel keeps them, and No removes them. Pending 0 at the end
  // shows every queued answer was used.
  answers.Yes();
  Click("btAssoc");
  EXPECT_TRUE(FileAssociationsRegistered());
  answers.Expect([](QWidget* d) { ClickOrDone(d, {"Cancel"}, 2); });
  Click("btAssoc");
  EXPECT_TRUE(FileAssociationsRegistered());
  answers.No();
  Click("btAssoc");
  EXPECT_FALSE(FileAssociationsRegistered());
  EXPECT_EQ(answers.Pending(), 0u);
}

TEST_F(MainWindowFixture, HelpTopicFollowsThePageAndInfoNamesTheProgram) {
  // The pages are looked up beside the program: the build copies them to
  // the test programs' folder (the working directory is not that folder).
  ScopedValue<std::string> keepDir(ProgramDir, std::string(AV_TEST_BIN_DIR) + "/");
  std::vector<QUrl> opened;
  // Records the help URLs instead of opening them and reports success.
  SetHelpUrlOpener([&](const QUrl& u) {
    opened.push_back(u);
    return true;
  });
  WriteZipFixture(src + "/backup.zip", {Entry("a.txt", "a")});
  TRestoreSettings s;
  // A saved archive gives the zip page something to show when btZipMode switches to it.
  s.LastZipArchive = src + "/backup.zip";
  SaveRestoreSettings(ini, s);
  Open();
  // F1 on the directory page asks for the "#avrest" anchor; btHelp on the zip page asks for
  // "#zip".
  QTest::keyClick(w.get(), Qt::Key_F1);
  Click("btZipMode");
  ASSERT_TRUE(w->ZipPageShown());
  Click("btHelp");
  // Clears the opener so later tests do not record into this vector.
  SetHelpUrlOpener(nullptr);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_TRUE(opened[0].toString().endsWith("av-restore.html#avrest")) << opened[0].toString().toStdString();
  EXPECT_TRUE(opened[1].toString().endsWith("av-restore.html#zip")) << opened[1].toString().toStdString();

  TModalAnswers answers;
  answers.Ok();
  Click("btInfo");
  ASSERT_EQ(answers.Seen.size(), 1);
  EXPECT_TRUE(answers.Seen[0].contains("AvRestore")) << answers.Seen[0].toStdString();

  // F11 shows the hint of the focused control.
  answers.Ok();
  QComboBox* target = Find<QComboBox>("cbTarget");
  // The window must be active for F11 to reach the focused combo box. The test then waits up to
  // 3000 ms for the hint message.
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  target->setFocus();
  QTest::keyClick(target, Qt::Key_F11);
  ASSERT_TRUE(WaitFor([&] { return answers.Pending() == 0; }, 3000));
  EXPECT_TRUE(answers.Seen[1].contains("Destination directory")) << answers.Seen[1].toStdString();
}

TEST_F(MainWindowFixture, SelectAllNoneAndRefreshOnTheFileList) {
  WriteFileBytes(src + "/a.txt", "a");
  WriteFileBytes(src + "/b.txt", "b");
  Open();
  ChooseSource(src);
  Click("rbSelected");
  EXPECT_TRUE(Find<QRadioButton>("rbSelected")->isChecked());
  // "selected files" hides the filter panel and shows the select buttons.
  EXPECT_TRUE(Find<QWidget>("pnFilter")->isHidden());
  EXPECT_TRUE(Find<QPushButton>("btSelectFiles")->isVisible());
  // Ctrl+A selects both files and Ctrl+N clears the selection; the names come back sorted.
  QTest::keyClick(w.get(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(w->DirectoryPage().SelectedNames(), (std::vector<std::string>{"a.txt", "b.txt"}));
  QTest::keyClick(w.get(), Qt::Key_N, Qt::ControlModifier);
  EXPECT_TRUE(w->DirectoryPage().SelectedNames().empty());
  WriteFileBytes(src + "/c.txt", "c");
  // c.txt is written after the list loaded, so it appears only after F5 refreshes the list and
  // btSelectFiles selects all three.
  QTest::keyClick(w.get(), Qt::Key_F5);
  Click("btSelectFiles");
  EXPECT_EQ(w->DirectoryPage().SelectedNames(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
  Click("rbWholeDir");
  EXPECT_FALSE(Find<QPushButton>("btSelectFiles")->isVisible());
  EXPECT_TRUE(Find<QPushButton>("btPreview")->isVisible());
}

TEST_F(MainWindowFixture, PreviewListsTheFilesOfAWholeDirectoryRestore) {
  WriteFileBytes(src + "/a.txt", "aaaa");
  ::mkdir((src + "/sub").c_str(), 0755);
  WriteFileBytes(src + "/sub/b.txt", "bb");
  Open();
  ChooseSource(src);
  Click("rbWholeDir");
  TModalAnswers answers;
  QStringList rows;
  QString title;
  // Records the preview's title and rows, then accepts it so the modal dialog closes.
  answers.Expect([&](QWidget* d) {
    title = d->windowTitle();
    rows = ViewRows(d, "lvFiles");
    qobject_cast<QDialog*>(d)->accept();
  });
  Click("btPreview");
  ASSERT_TRUE(WaitFor([&] { return answers.Pending() == 0; }));
  // The preview scan shows the status window; the test waits until it is hidden again.
  ASSERT_TRUE(WaitFor([&] { return !w->findChild<QWidget*>("StatusWindow")->isVisible(); }));
  EXPECT_EQ(answers.Classes.front(), "TShowFilePreview");
  EXPECT_EQ(title, "Files selected for restore");
  EXPECT_TRUE(rows.contains("a.txt")) << rows.join("|").toStdString();
  EXPECT_TRUE(rows.contains("b.txt")) << rows.join("|").toStdString();
  // A preview writes nothing, not even the destination folder.
  EXPECT_FALSE(PathExists(dst));
}

TEST_F(MainWindowFixture, ZipArchivesAreFoldersWhileZipFilesAreNotUnpacked) {
  WriteZipFixture(src + "/data.zip", {Entry("docs/a.txt", "alpha"), Entry("docs/b.txt", "beta"), Entry("top.txt", "t")});
  ::mkdir(dst.c_str(), 0755);
  Open();
  ChooseSource(src);
  QTreeView* tree = Find<QTreeView>("tvFolders");
  QTreeView* files = Find<QTreeView>("lvFiles");
  auto rows = [](QTreeView* v, const QModelIndex& parent = QModelIndex()) {
    QStringList out;
    for (int r = 0; r < v->model()->rowCount(parent); ++r) out << v->model()->index(r, 0, parent).data().toString();
    return out;
  };
  // The archive is a folder of the tree, not a file of the list.
  tree->model()->fetchMore(tree->currentIndex());
  EXPECT_TRUE(rows(tree, tree->currentIndex()).contains("data.zip"));
  EXPECT_FALSE(rows(files).contains("data.zip"));

  // A path that leads into the archive selects its "docs" folder, whose two entries fill the file
  // list.
  ChooseSource(src + "/data.zip/docs");
  EXPECT_EQ(tree->currentIndex().data().toString(), "docs");
  EXPECT_EQ(rows(files), (QStringList{"a.txt", "b.txt"}));
  // A zip source offers no schedule, no subdirectory choice, no unpacking.
  TModalAnswers answers;
  answers.Ok();
  // The schedule mode is refused with a message, and whole-directory mode stays checked.
  Click("rbSchedule");
  ASSERT_EQ(answers.Seen.size(), 1);
  EXPECT_TRUE(answers.Seen[0].contains("Zip archives are not supported to restore files from schedule!"));
  EXPECT_TRUE(Find<QRadioButton>("rbWholeDir")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>("cbSubDirs")->isVisible());
  EXPECT_FALSE(Find<QGroupBox>("gbBakCopies")->isVisible());
  EXPECT_FALSE(Find<QGroupBox>("gbUnpack")->isVisible());

  // "selected files" restores the chosen entry from the archive.
  Click("rbSelected");
  // Row 1 is b.txt, which is the only file restored.
  files->selectionModel()->select(files->model()->index(1, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
  ChooseTarget(dst);
  answers.Ok();
  Click("btRestore");
  ASSERT_TRUE(WaitIdle());
  // Two messages: the schedule refusal, then the summary.
  ASSERT_EQ(answers.Seen.size(), 2);
  EXPECT_TRUE(answers.Seen[1].contains("1 of 1 files restored")) << answers.Seen[1].toStdString();
  EXPECT_EQ(ReadFileBytes(dst + "/docs/b.txt"), "beta");
  EXPECT_TRUE(HasLine(Log(), "Restore files from zip archive: " + src + "/data.zip"));

  // With "zip files" checked the archive is an ordinary file again.
  ChooseSource(src);
  // With "zip files" checked, the tree drops data.zip and the file list shows it.
  Find<QCheckBox>("cbUnpackZip")->setChecked(true);
  tree->model()->fetchMore(tree->currentIndex());
  EXPECT_FALSE(rows(tree, tree->currentIndex()).contains("data.zip"));
  EXPECT_TRUE(rows(files).contains("data.zip"));
}

// The zip page end to end: a per-directory backup is loaded, the newest
// version checked, a node switched off, and Restore takes the rest.
TEST_F(MainWindowFixture, ZipPageRestoresTheCheckedEntries) {
  const uint32_t may1 = 0x58A10000, may3 = 0x58A30000;  // 2024-05-01 / 2024-05-03 00:00
  ::mkdir((src + "/sub").c_str(), 0755);
  WriteZipFixture(src + "/1.zip", {Entry("x.txt", "x of 1 May", may1), Entry("y.txt", "y", may1)});
  WriteZipFixture(src + "/2.zip", {Entry("x.txt", "x of 3 May", may3)});
  WriteZipFixture(src + "/sub/4.zip", {Entry("z.txt", "z", may1)});
  TRestoreSettings s;
  s.ZipDir = true;
  // ZipDir with a wildcard loads per directory: 1.zip, 2.zip and sub/4.zip.
  s.LastZipArchive = src + "/*.zip";
  s.Target = dst;  // missing: the zip page creates it without asking
  SaveRestoreSettings(ini, s);
  Open();
  Click("btZipMode");
  ASSERT_TRUE(WaitLoaded());
  EXPECT_EQ(w->ZipPage().Mode(), rmZipPerDirectory);
  QLabel* zipCount = Find<QLabel>("laZipCount");
  // 3 files: the newer x.txt ("x of 3 May", 10 B), y.txt (1 B) and z.txt (1 B) make 12 B.
  EXPECT_EQ(zipCount->text(), "3 files selected (12 B)");

  // "sub" off: its file is not restored.
  QTreeView* tree = Find<QTreeView>("tvZipDirs");
  QModelIndex sub;
  // Scans the children of the top node for the one labelled "sub".
  for (int r = 0; r < tree->model()->rowCount(tree->model()->index(0, 0)); ++r) {
    const QModelIndex i = tree->model()->index(r, 0, tree->model()->index(0, 0));
    if (i.data().toString().startsWith("sub")) sub = i;
  }
  ASSERT_TRUE(sub.isValid());
  tree->setCurrentIndex(sub);
  tree->setFocus();
  // Space toggles the check of the current node. Dropping z.txt leaves 11 B.
  QTest::keyClick(tree, Qt::Key_Space);
  EXPECT_EQ(zipCount->text(), "2 files selected (11 B)");

  TModalAnswers answers;
  answers.Ok();
  Click("btRestore");
  // The directory-mode button stays disabled while the restore runs.
  EXPECT_FALSE(Find<QPushButton>("btDirMode")->isEnabled());
  ASSERT_TRUE(WaitIdle());
  ASSERT_EQ(answers.Seen.size(), 1);
  EXPECT_TRUE(answers.Seen[0].contains("2 files copied")) << answers.Seen[0].toStdString();
  EXPECT_EQ(ReadFileBytes(dst + "/x.txt"), "x of 3 May");
  EXPECT_EQ(ReadFileBytes(dst + "/y.txt"), "y");
  EXPECT_FALSE(PathExists(dst + "/sub/z.txt"));
  EXPECT_TRUE(Find<QPushButton>("btDirMode")->isEnabled());
  EXPECT_EQ(Find<QLabel>("laCount")->text(), "2 files restored");

  // Ctrl+A checks everything again, also while the tree has the focus.
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  tree->setFocus();
  QTest::keyClick(tree, Qt::Key_A, Qt::ControlModifier);
  // Every version is checked now: both x.txt (10 B each), y.txt and z.txt make 22 B.
  EXPECT_EQ(zipCount->text(), "4 files selected (22 B)");
}

// "Select where to restore files": the chosen folder becomes the
// destination; the directory dialog keeps its size in [DirDialog].
TEST_F(MainWindowFixture, DestinationDialogSetsTheTargetAndKeepsItsSize) {
  TRestoreSettings s;
  s.Target = dst;
  s.DirDialogWidth = 500;
  s.DirDialogHeight = 400;
  SaveRestoreSettings(ini, s);
  Open();
  {
    // The block limits the scripted chooser to the one btTarget click.
    TScriptedFileChooser chooser;
    chooser.Choose(root / "elsewhere/");
    // Simulates the user resizing the dialog. Closing the window then saves 640 x 480 in place of
    // the loaded 500 x 400.
    chooser.ResizeTo = QSize(640, 480);
    Click("btTarget");
    ASSERT_EQ(chooser.Requests.size(), 1u);
    const TFileRequest& asked = chooser.Requests[0].Request;
    EXPECT_EQ(chooser.Requests[0].Kind, TScriptedFileChooser::fkFolder);
    EXPECT_EQ(asked.Title, "Select destination directory");
    EXPECT_EQ(asked.Dir.toStdString(), dst);
    // The dialog opens at the size saved in the settings.
    EXPECT_EQ(chooser.Requests[0].SizeShown, QSize(500, 400));
  }
  EXPECT_EQ(Find<QComboBox>("cbTarget")->currentText().toStdString(), root / "elsewhere");
  w->close();
  const TRestoreSettings saved = LoadRestoreSettings(ini);
  EXPECT_EQ(saved.Target, root / "elsewhere");
  EXPECT_EQ(saved.DirDialogWidth, 640);
  EXPECT_EQ(saved.DirDialogHeight, 480);
}

// The time-comparison dialog opens at its button's top-right corner.
TEST_F(MainWindowFixture, TimeComparisonDialogOpensAtTheButtonsTopRight) {
  Open();
  // Far enough left that the dialog fits on the screen beside the corner.
  w->move(w->x() - 600, w->y());
  QPushButton* button = Find<QPushButton>("btTimeCompare");
  // The button's top-right corner in screen coordinates, where the dialog is expected.
  const QPoint corner = button->mapToGlobal(QPoint(button->width(), 0));
  TModalAnswers answers;
  answers.Expect([&](QWidget* d) {
    EXPECT_EQ(d->pos(), corner);
    CloseWindow(d);
  });
  Click("btTimeCompare");
  // Exactly one dialog appeared and was answered.
  EXPECT_EQ(answers.Answered(), 1);
}
