// Start and end of the window: the command line, the settings read at
// creation and written at closing, and closing while a restore runs.
#include "restore/ui/MainWindowFixture.h"
#include "common/base/IniFileUtils.h"
#include "restore/app/RestoreSettings.h"
#include "restore/ui/ZipPage.h"
#include "support/GzFixture.h"
#include "support/ScopedEnv.h"
#include "support/ZipFixture.h"

#include <QDateEdit>

namespace {
// Builds a zip fixture entry from a name and its contents only. Every other field keeps its
// default, so no time stamp is set here.
TZipFixtureEntry Entry(const std::string& Name, const std::string& Data) {
  TZipFixtureEntry e;
  e.Name = Name;
  e.Data = Data;
  return e;
}
}  // namespace

// The sibling other.txt is written so that the command-line file must be picked out of two. The
// directory page then opens on their folder with only letter.txt.gz selected.
TEST_F(MainWindowFixture, AFileArgumentSelectsItInSelectedFiles) {
  WriteGzFile(src + "/letter.txt.gz", "dear");
  WriteFileBytes(src + "/other.txt", "x");
  Open({src + "/letter.txt.gz"});
  EXPECT_TRUE(Find<QRadioButton>("rbSelected")->isChecked());
  EXPECT_EQ(w->DirectoryPage().Source().toStdString(), src);
  EXPECT_EQ(w->DirectoryPage().SelectedNames(), std::vector<std::string>{"letter.txt.gz"});
  EXPECT_FALSE(w->ZipPageShown());
  EXPECT_TRUE(w->windowTitle().startsWith("Restore files from backup"));
}

TEST_F(MainWindowFixture, ZipAndPathSwitchesOpenTheZipPageWithTheFolderArchives) {
  WriteZipFixture(src + "/backup.zip", {Entry("a.txt", "alpha"), Entry("d/b.txt", "beta")});
  Open({"/z", "/p:" + src});
  EXPECT_TRUE(w->ZipPageShown());
  EXPECT_EQ(w->ZipPage().ArchiveCombo()->currentText().toStdString(), src + "/*.zip");
  EXPECT_EQ(w->ZipPage().Mode(), rmZipSingle);
  EXPECT_TRUE(WaitLoaded());
  EXPECT_TRUE(w->windowTitle().startsWith("Restore files from zip archive"));
  // The zip page hides the creation-time box and shows btDirMode. Clicking btDirMode below
  // reverses both.
  EXPECT_FALSE(Find<QCheckBox>("cbCreationTime")->isVisible());
  EXPECT_TRUE(Find<QPushButton>("btDirMode")->isVisible());
  // Back to the directory page.
  Click("btDirMode");
  EXPECT_FALSE(w->ZipPageShown());
  EXPECT_TRUE(w->windowTitle().startsWith("Restore files from backup"));
  EXPECT_TRUE(Find<QCheckBox>("cbCreationTime")->isVisible());
}

TEST_F(MainWindowFixture, ScheduleSwitchShowsWholeDirectoryForAZipSource) {
  WriteZipFixture(src + "/backup.zip", {Entry("a.txt", "alpha")});
  struct Case {
    std::string Source;
    const char* Shown;
  };
  // Each case saves its own last source before opening with "/sched". A zip file as source turns
  // the schedule switch into whole-directory mode, while a plain folder keeps schedule. The window
  // is reset after each pass so the next Open reads the newly saved settings.
  for (const Case& c : {Case{src + "/backup.zip", "rbWholeDir"}, Case{src, "rbSchedule"}}) {
    SCOPED_TRACE(c.Source);
    TRestoreSettings s;
    s.Source = c.Source;
    SaveRestoreSettings(ini, s);
    Open({"/sched"});
    EXPECT_TRUE(Find<QRadioButton>(c.Shown)->isChecked());
    w.reset();
  }
}

TEST_F(MainWindowFixture, SettingsAreReadAtCreationAndWrittenAtClosing) {
  TRestoreSettings s;
  s.Source = src;
  // The trailing slash is written here, yet the target combo and the saved Target are both
  // compared with dst without it. The slash is therefore dropped on reading or on writing.
  s.Target = dst + "/";
  s.Mode = rmSchedule;
  s.ReadProtected = false;
  s.ArchiveBit = true;
  // The comment's 5 is the sum of the two flags, so the test relies on these flag values. Below,
  // gz off and zip on must give 6.
  s.Unpack = upGz | upCreationTime;  // 5
  s.SubDirs = false;
  s.EmptyDirs = true;
  s.Timespan = 7;
  s.IgnoreDst = true;
  s.BakCopies = bmInclude;
  s.BakSuffix = "old-#";
  s.BakDate = 45000;
  s.RestoreDate = 45123;
  s.SubDirMask = "BD*";
  s.DriveID = "DrvE";
  s.FilterMode = fmInclude;
  s.Filter = "*.txt";
  s.ZipDir = true;
  s.LastZipArchive = src + "/*.zip";
  s.Split = "600\u2030";
  s.SourceHistory = {src, "/elsewhere"};
  s.DestinationHistory = {dst};
  s.ZipArchiveHistory = {src + "/*.zip"};
  SaveRestoreSettings(ini, s);

  Open();
  EXPECT_TRUE(Find<QCheckBox>("cbUnpackGz")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>("cbUnpackZip")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>("cbCreationTime")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>("cbReadOnly")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>("cbArchiveBit")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>("rbSchedule")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>("cbSubDirs")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>("rbBakInclude")->isChecked());
  EXPECT_EQ(Find<QComboBox>("cbTarget")->currentText().toStdString(), dst);
  // The stored day number 45123 appears in the date edit as 16 July 2023, so the window converts
  // it to a date.
  EXPECT_EQ(Find<QDateEdit>("dtpRest")->date(), QDate(2023, 7, 16));
  // The filter field shows a mode word before the pattern. The options from CurrentOptions keep
  // the bare pattern "*.txt".
  EXPECT_EQ(Find<QLineEdit>("edFilter")->text(), "only *.txt");
  // Both entries of SourceHistory are listed in the folder combo.
  EXPECT_EQ(Find<QComboBox>("edFolder")->count(), 2);
  const TRestoreOptions o = w->CurrentOptions();
  EXPECT_EQ(o.DeltaTime, 7);
  EXPECT_TRUE(o.DstIgnore);
  EXPECT_EQ(o.Mode, rmSchedule);
  EXPECT_EQ(o.FilterMode, fmInclude);
  EXPECT_EQ(o.FilterText, "*.txt");
  // Overwrite is not among the saved settings, yet the options report omNever for them.
  EXPECT_EQ(o.Overwrite, omNever);

  // "zip files" on, "gz/gze" off: Unpack 6.
  Find<QCheckBox>("cbUnpackGz")->setChecked(false);
  Find<QCheckBox>("cbUnpackZip")->setChecked(true);
  Click("rbWholeDir");
  // With no run active, close returns true, and closing is what writes the settings back.
  EXPECT_TRUE(w->close());
  const TRestoreSettings r = LoadRestoreSettings(ini);
  EXPECT_EQ(r.Unpack, 6);
  EXPECT_EQ(r.Mode, rmWholeDirectory);
  EXPECT_EQ(r.Split, "600\u2030");
  EXPECT_EQ(r.Source, src);
  EXPECT_EQ(r.Target, dst);
  EXPECT_EQ(r.Timespan, 7);
  EXPECT_TRUE(r.IgnoreDst);
  EXPECT_EQ(r.BakCopies, bmInclude);
  EXPECT_EQ(r.BakSuffix, "old-#");
  EXPECT_EQ(r.BakDate, 45000);
  EXPECT_EQ(r.RestoreDate, 45123);
  EXPECT_EQ(r.SubDirMask, "BD*");
  EXPECT_EQ(r.DriveID, "DrvE");
  EXPECT_EQ(r.FilterMode, fmInclude);
  EXPECT_EQ(r.Filter, "*.txt");
  EXPECT_TRUE(r.ZipDir);
  EXPECT_EQ(r.LastZipArchive, src + "/*.zip");
  EXPECT_FALSE(r.ReadProtected);
  EXPECT_TRUE(r.ArchiveBit);
  EXPECT_FALSE(r.SubDirs);
  EXPECT_TRUE(r.EmptyDirs);
  EXPECT_EQ(r.SourceHistory, (std::vector<std::string>{src, "/elsewhere"}));
  EXPECT_EQ(r.DestinationHistory, std::vector<std::string>{dst});
  // The width is written at closing, so it must be present and equal the window's width at that
  // moment.
  ASSERT_TRUE(r.Width.has_value());
  EXPECT_EQ(*r.Width, w->width());

  // Read back once more: Unpack 5 comes back as it was written.
  TRestoreSettings five = r;
  five.Unpack = 5;
  SaveRestoreSettings(ini, five);
  w.reset();
  Open();
  w->close();
  EXPECT_EQ(LoadRestoreSettings(ini).Unpack, 5);
}

TEST_F(MainWindowFixture, ClosingDuringARestoreStopsItFirstAndStillSavesTheSettings) {
  // Sixteen files of 1 MiB each make the run long enough to still be going when the window is
  // closed. keep.txt makes the target non-empty before the run.
  for (int i = 0; i < 16; ++i) WriteFileBytes(src + "/f" + std::to_string(i), std::string(1 << 20, char('a' + i)));
  ::mkdir(dst.c_str(), 0755);
  WriteFileBytes(dst + "/keep.txt", "keep");
  Open();
  ChooseSource(src);
  ChooseTarget(dst);
  Click("rbWholeDir");
  TModalAnswers answers;
  // Held before its first file (the window offers pause only once the run
  // has begun, so the engine is paused directly).
  answers.Expect([this](QWidget* d) {
    w->Engine().SetPaused(true);
    ClickOrDone(d, {"Yes"}, 6);
  });
  Click("btRestore");
  ASSERT_TRUE(WaitFor([&] { return answers.Pending() == 0; }));
  // The dialog has been answered and the engine is held, so a run must be active when close is
  // called.
  ASSERT_TRUE(w->Running());

  // Close does not hide the window at once. It stays visible until the engine finishes, then hides
  // with the engine no longer busy.
  w->close();
  // The window waits for the driver before it goes.
  EXPECT_TRUE(w->isVisible());
  ASSERT_TRUE(WaitFor([&] { return !w->isVisible(); }));
  EXPECT_FALSE(w->Engine().Busy());
  // No summary or other question was shown while closing.
  EXPECT_EQ(answers.Seen.size(), 1);
  EXPECT_FALSE(PathExists(dst + "/f15"));
  // A close that first had to stop a run still saves the source, target and mode.
  const TRestoreSettings r = LoadRestoreSettings(ini);
  EXPECT_EQ(r.Target, dst);
  EXPECT_EQ(r.Source, src);
  EXPECT_EQ(r.Mode, rmWholeDirectory);
}

// Without a last source the window starts at the user's mounted media,
// else at home; the folder is shown expanded with its parents in view.
TEST(FirstStart, MediaOfTheUserElseHome) {
  // roots lists media before run-media, and the user's folder is looked for under each. With
  // neither present, home is returned; with only run-media/u, that folder is returned. Once
  // media/u exists too, it is returned instead, and an empty user name gives home even with both
  // present.
  ScopedTempDir dir;
  const QString media = QString::fromStdString(dir / "media"), run = QString::fromStdString(dir / "run-media");
  const QStringList roots{media, run};
  EXPECT_EQ(FirstStartFolder("/home/u", "u", roots), "/home/u");
  ::mkdir((dir / "run-media").c_str(), 0755);
  ::mkdir((dir / "run-media/u").c_str(), 0755);
  EXPECT_EQ(FirstStartFolder("/home/u", "u", roots), run + "/u");
  ::mkdir((dir / "media").c_str(), 0755);
  ::mkdir((dir / "media/u").c_str(), 0755);
  EXPECT_EQ(FirstStartFolder("/home/u", "u", roots), media + "/u");
  EXPECT_EQ(FirstStartFolder("/home/u", "", roots), "/home/u");
}

TEST_F(MainWindowFixture, FirstStartShowsAFolderExpandedWithItsParents) {
  const std::string home = root / "home";
  ::mkdir(home.c_str(), 0755);
  ::mkdir((home + "/documents").c_str(), 0755);
  // HOME is pointed at the fixture's home, which holds one subfolder, so without mounted media the
  // window starts there.
  ScopedEnv keepHome("HOME", home);
  Open();
  QComboBox* folder = Find<QComboBox>("edFolder");
  const QString shown = folder->currentText();
  EXPECT_FALSE(shown.isEmpty());
  QTreeView* tree = Find<QTreeView>("tvFolders");
  const QModelIndex current = tree->currentIndex();
  ASSERT_TRUE(current.isValid());
  EXPECT_TRUE(tree->isExpanded(current));
  // The folder is in view with its parent above it.
  const QRect row = tree->visualRect(current), parent = tree->visualRect(current.parent());
  // Both the current row and its parent's row must lie inside the viewport, with the parent above.
  // This means the view was scrolled to show the folder together with its ancestor.
  EXPECT_TRUE(tree->viewport()->rect().contains(row));
  EXPECT_TRUE(tree->viewport()->rect().contains(parent)) << current.parent().data().toString().toStdString();
  EXPECT_LT(parent.top(), row.top());
  // Media may be mounted on the machine running the test, in which case the shown folder is not
  // home and the child check is skipped. In home, documents is the only subfolder, so it must be
  // row 0.
  if (shown == QString::fromStdString(home)) {
    // No mounted media here: home, and its first folder listed below it.
    const QModelIndex child = tree->model()->index(0, 0, current);
    EXPECT_EQ(child.data().toString(), "documents");
  }
}
