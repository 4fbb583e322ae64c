// The window drives restores end to end: controls -> engine -> files,
// counter line, final message and restore log.
#include "restore/ui/MainWindowFixture.h"
#include "restore/app/RestoreSettings.h"
#include "support/EncFixture.h"
#include "support/GzFixture.h"
#include "support/ZipFixture.h"
#include "support/ui/ScriptedFileChooser.h"

#include <QDateEdit>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <random>

namespace {
std::string RandomBytes(size_t Size, unsigned Seed) {
  std::mt19937 gen(Seed);
  std::string s(Size, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

// The sources named by the log's "Restore: " lines, in order.
std::vector<std::string> RestoredInLog(const std::vector<std::string>& Lines) {
  std::vector<std::string> names;
  for (const std::string& l : Lines) {
    const size_t at = l.find("Restore: ");
    const size_t to = l.find(" to ");
    if (at == 0 && to != std::string::npos) names.push_back(l.substr(9, to - 9));
  }
  return names;
}

// While a job of the engine is held, the window handles timers and clicks.
void ExpectWindowResponsive(QWidget& Window) {
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(10);
  EXPECT_TRUE(WaitFor([&] { return ticks >= 10; }));
  QCheckBox* archiveBit = Window.findChild<QCheckBox*>("cbArchiveBit");
  ASSERT_TRUE(archiveBit);
  const bool checked = archiveBit->isChecked();
  QTest::mouseClick(archiveBit, Qt::LeftButton, {}, QPoint(8, archiveBit->height() / 2));
  EXPECT_NE(archiveBit->isChecked(), checked);
}
}  // namespace

TEST_F(MainWindowFixture, WholeDirectoryOnlyOlderRestoresAndLogs) {
  const time_t t0 = 1700000000;
  WriteFileBytes(src + "/a.txt", "alpha");
  ::mkdir((src + "/sub").c_str(), 0755);
  TGzFixtureOptions gz;
  gz.HasName = true;
  gz.Name = "b.txt";
  gz.MTime = static_cast<uint32_t>(t0);
  WriteGzFile(src + "/sub/b.txt.gz", "beta", gz);
  WriteFileBytes(src + "/c.txt", "backup of c");
  WriteFileBytes(src + "/d.txt", "backup of d");
  SetMTime(src + "/c.txt", t0 - 100);
  SetMTime(src + "/d.txt", t0);
  ::mkdir(dst.c_str(), 0755);
  WriteFileBytes(dst + "/c.txt", "newer c");
  WriteFileBytes(dst + "/d.txt", "older d");
  SetMTime(dst + "/c.txt", t0);
  SetMTime(dst + "/d.txt", t0 - 100);

  Open();
  ChooseSource(src);
  ChooseTarget(dst);
  Click("rbWholeDir");
  Click("rbOnlyOlder");
  Find<QCheckBox>("cbUnpackGz")->setChecked(true);
  Find<QCheckBox>("cbEmptyDirs")->setChecked(true);
  // The running state (pause offered, "Open selected file" not) begins
  // after the destination question and lasts until the summary is closed.
  QPushButton* pause = Find<QPushButton>("btPause");
  QPushButton* open = Find<QPushButton>("btOpen");
  ASSERT_TRUE(open->isEnabled());
  TModalAnswers answers;
  answers.Expect([&](QWidget* d) {  // destination not empty
    EXPECT_FALSE(pause->isEnabled());
    EXPECT_TRUE(open->isEnabled());
    ClickOrDone(d, {"Yes"}, 6);
  });
  answers.Expect([&](QWidget* d) {  // summary
    EXPECT_TRUE(pause->isEnabled());
    EXPECT_FALSE(open->isEnabled());
    ClickOrDone(d, {"OK"}, 1);
  });
  Click("btRestore");
  EXPECT_EQ(Find<QPushButton>("btRestore")->text(), "Stop");
  ASSERT_TRUE(WaitIdle());
  ASSERT_EQ(answers.Seen.size(), 2) << answers.Seen.join("|").toStdString();
  EXPECT_TRUE(answers.Seen[0].contains("Destination directory not empty - start restore anyway?"));
  EXPECT_TRUE(answers.Seen[1].contains("3 of 4 files restored")) << answers.Seen[1].toStdString();

  EXPECT_EQ(ReadFileBytes(dst + "/a.txt"), "alpha");
  EXPECT_EQ(ReadFileBytes(dst + "/sub/b.txt"), "beta");
  EXPECT_EQ(ReadFileBytes(dst + "/c.txt"), "newer c");
  EXPECT_EQ(ReadFileBytes(dst + "/d.txt"), "backup of d");
  EXPECT_EQ(Find<QLabel>("laCount")->text(), "3 files restored");
  EXPECT_EQ(Find<QPushButton>("btRestore")->text(), "Restore");
  EXPECT_TRUE(Find<QLabel>("laFile")->text().isEmpty());
  EXPECT_EQ(Find<QProgressBar>("pbProgress")->value(), 0);
  EXPECT_FALSE(Find<QPushButton>("btPause")->isEnabled());

  const std::vector<std::string> log = Log();
  ASSERT_GE(log.size(), 7u);
  EXPECT_EQ(log[0].rfind("AvRestore", 0), 0u) << log[0];
  EXPECT_EQ(log[1].rfind("  ==> Start: ", 0), 0u) << log[1];
  EXPECT_TRUE(HasLine(log, "Restore: " + src + "/a.txt to " + dst));
  EXPECT_TRUE(HasLine(log, "Restore: " + src + "/sub/b.txt.gz to " + dst));
  // The kept file's line is followed by the note.
  const auto c = std::find_if(log.begin(), log.end(),
                              [&](const std::string& l) { return l.find(src + "/c.txt to ") != std::string::npos; });
  ASSERT_NE(c, log.end());
  ASSERT_NE(c + 1, log.end());
  EXPECT_EQ(*(c + 1), "   => An existing file was not overwritten");
  EXPECT_EQ(log.back(), "3 of 4 files restored (No errors)");
  // The source went into its history list.
  EXPECT_EQ(Find<QComboBox>("edFolder")->itemText(0).toStdString(), src);
}

namespace {
constexpr int BigCount = 24;
std::string BigName(int i) { return "f" + std::to_string(100 + i); }
}  // namespace

struct BigRestoreFixture : MainWindowFixture {
  BigRestoreFixture() {
    for (int i = 0; i < BigCount; ++i) WriteFileBytes(src + "/" + BigName(i), RandomBytes(1 << 20, i));
    ::mkdir(dst.c_str(), 0755);
    // The destination is not empty: the run asks first, which lets the test
    // press "Pause" before the first file.
    WriteFileBytes(dst + "/keep.txt", "keep");
  }
  int Restored() const {
    int n = 0;
    for (int i = 0; i < BigCount; ++i) n += PathExists(dst + "/" + BigName(i));
    return n;
  }
  // "Destination directory not empty": Yes. The window offers no pause
  // before the run begins; PauseFirst holds the run before its first file
  // through the engine, which the pause button then shows.
  void AnswerNotEmpty(TModalAnswers& Answers, bool PauseFirst) {
    Answers.Expect([this, PauseFirst](QWidget* d) {
      EXPECT_FALSE(w->findChild<QPushButton*>("btPause")->isEnabled());
      if (PauseFirst) w->Engine().SetPaused(true);
      ClickOrDone(d, {"Yes"}, 6);
    });
  }
};

TEST_F(BigRestoreFixture, PauseHoldsTheRunAndTheWindowStaysResponsive) {
  Open();
  ChooseSource(src);
  ChooseTarget(dst);
  Click("rbWholeDir");
  TModalAnswers answers;
  AnswerNotEmpty(answers, true);
  answers.Ok();  // summary
  Click("btRestore");
  QPushButton* pause = Find<QPushButton>("btPause");
  ASSERT_TRUE(WaitFor([&] { return answers.Pending() == 1 && pause->isEnabled(); }));
  EXPECT_EQ(pause->toolTip(), "Continue");

  const int held = Restored();
  ExpectWindowResponsive(*w);
  QTest::qWait(250);
  EXPECT_TRUE(w->Running());
  EXPECT_EQ(Restored(), held);
  EXPECT_LT(held, BigCount);

  Click("btPause");  // continue
  EXPECT_EQ(pause->toolTip(), "Pause");
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(Restored(), BigCount);
  ASSERT_EQ(answers.Seen.size(), 2);
  EXPECT_TRUE(answers.Seen[1].contains(QString("%1 of %1 files restored").arg(BigCount)));
}

// A large backup of archives per directory loads as a job of the engine:
// held by the engine's pause at its first archive, the window handles
// timers and clicks while the load is still running and its tree still
// empty; let go, the load ends with every archive. Closing the window
// during a second load stops it: no message, the status window gone, the
// settings saved.
TEST_F(MainWindowFixture, ZipLoadRunsOnTheEngineAndTheWindowStaysResponsive) {
  constexpr int Dirs = 150;
  WriteZipFixture(src + "/1.zip", {{"root.txt", "root"}});
  for (int i = 0; i < Dirs; ++i) {
    const std::string dir = src + "/d" + std::to_string(100 + i);
    ::mkdir(dir.c_str(), 0755);
    WriteZipFixture(dir + "/1.zip", {{"f.txt", "file " + std::to_string(i)}});
  }
  Open();
  TModalAnswers answers;  // none expected
  TZipPage& page = w->ZipPage();
  page.SetZipDirMode(true);
  page.ArchiveCombo()->setEditText(QString::fromStdString(src + "/*.zip"));
  QWidget* status = Find<QWidget>("StatusWindow");
  const QAbstractItemModel* tree = Find<QTreeView>("tvZipDirs")->model();

  w->Engine().SetPaused(true);
  Click("btZipMode");
  ASSERT_TRUE(page.Loading());
  ASSERT_TRUE(WaitFor([&] { return status->isVisible(); }));
  ExpectWindowResponsive(*w);
  EXPECT_TRUE(page.Loading());
  EXPECT_TRUE(w->Engine().Busy());
  EXPECT_EQ(tree->rowCount(), 0);
  w->Engine().SetPaused(false);
  ASSERT_TRUE(WaitLoaded());
  EXPECT_TRUE(Find<QLabel>("laZipCount")->text().startsWith(QString("%1 files selected").arg(Dirs + 1)))
      << Find<QLabel>("laZipCount")->text().toStdString();
  EXPECT_EQ(tree->rowCount(), 1);
  EXPECT_FALSE(status->isVisible());

  w->Engine().SetPaused(true);
  Click("btReload");
  ASSERT_TRUE(page.Loading());
  ASSERT_TRUE(WaitFor([&] { return status->isVisible(); }));
  w->close();
  ASSERT_TRUE(WaitFor([&] { return !w->isVisible(); }));
  EXPECT_FALSE(page.Loading());
  EXPECT_FALSE(page.Loaded());
  EXPECT_EQ(page.FileList().Count(), 0);
  EXPECT_FALSE(w->Engine().Busy());
  EXPECT_FALSE(status->isVisible());
  EXPECT_TRUE(answers.Seen.isEmpty()) << answers.Seen.join("|").toStdString();
  EXPECT_EQ(LoadRestoreSettings(ini).LastZipArchive, src + "/*.zip");
  w.reset();
}

// An encrypted file reports its progress in plain bytes, which end below
// its size on disk: the summary still shows the run complete.
TEST_F(MainWindowFixture, SummaryShowsTheProgressComplete) {
  WriteEncFile(src + "/small.txt.enc", "secret", "a small file");
  Open();
  ChooseSource(src);
  ChooseTarget(dst);
  Click("rbWholeDir");
  TModalAnswers answers;
  answers.Yes();  // create the destination
  answers.Expect([](QWidget* d) {
    d->findChild<QLineEdit*>("edPassword")->setText("secret");
    d->findChild<QPushButton*>("btOK")->click();
  });
  int bar = -1;
  answers.Expect([&](QWidget* d) {
    bar = Find<QProgressBar>("pbProgress")->value();
    ClickOrDone(d, {"OK"}, 1);
  });
  Click("btRestore");
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(answers.Pending(), 0u);
  EXPECT_EQ(ReadFileBytes(dst + "/small.txt"), "a small file");
  EXPECT_EQ(bar, 100);
}

// Stop ends the run before the next file: every file the log names before
// the last one is restored, nothing the log does not name exists, and no
// temporary file is left.
TEST_F(BigRestoreFixture, StopEndsTheRunBeforeTheNextFile) {
  for (const bool paused : {true, false}) {
    SCOPED_TRACE(paused ? "stopped while paused" : "stopped while running");
    Open();
    ChooseSource(src);
    ChooseTarget(dst);
    Click("rbWholeDir");
    Click("rbAlways");
    TModalAnswers answers;
    AnswerNotEmpty(answers, paused);
    answers.Ok();  // summary or error list
    Click("btRestore");
    ASSERT_TRUE(WaitFor([&] { return answers.Pending() == 1; }));
    if (paused) {
      QTest::qWait(100);
    } else {
      ASSERT_TRUE(WaitFor([&] { return !Find<QLabel>("laFile")->text().isEmpty() || !w->Running(); }));
    }
    Click("btRestore");  // Stop
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(answers.Pending(), 0u);
    const std::vector<std::string> logged = RestoredInLog(Log());
    for (int i = 0; i < BigCount; ++i) {
      const bool exists = PathExists(dst + "/" + BigName(i));
      const auto at = std::find(logged.begin(), logged.end(), src + "/" + BigName(i));
      if (at == logged.end()) {
        EXPECT_FALSE(exists) << BigName(i) << " restored without being started";
      } else if (at + 1 != logged.end()) {
        EXPECT_TRUE(exists) << BigName(i);
      }
    }
    if (paused) {
      EXPECT_EQ(Restored(), 0);
    }
    for (const auto& entry : std::filesystem::directory_iterator(dst)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "keep.txt" || name.rfind("f1", 0) == 0) << name;
    }
    w.reset();
    for (int i = 0; i < BigCount; ++i) ::unlink((dst + "/" + BigName(i)).c_str());
  }
}

TEST_F(MainWindowFixture, EncryptedFilesAskForThePasswordOnceItIsRight) {
  WriteEncFile(src + "/x.txt.enc", "secret", "first file");
  WriteEncFile(src + "/y.txt.enc", "secret", "second file");
  ::mkdir(dst.c_str(), 0755);
  Open();
  ChooseSource(src);
  ChooseTarget(dst);
  Click("rbSelected");
  QTreeView* files = Find<QTreeView>("lvFiles");
  files->setFocus();
  QTest::keyClick(w.get(), Qt::Key_A, Qt::ControlModifier);
  ASSERT_EQ(files->selectionModel()->selectedRows().size(), 2);

  TModalAnswers answers;
  auto type = [](const char* pw) {
    return [pw](QWidget* d) {
      EXPECT_FALSE(d->findChild<QPushButton*>("btSkip")->isVisible());
      d->findChild<QLineEdit*>("edPassword")->setText(pw);
      d->findChild<QPushButton*>("btOK")->click();
    };
  };
  answers.Expect(type("wrong"));
  answers.Expect(type("secret"));
  answers.Ok();
  Click("btRestore");
  ASSERT_TRUE(WaitIdle());
  ASSERT_EQ(answers.Seen.size(), 3) << answers.Seen.join("|").toStdString();
  EXPECT_TRUE(answers.Seen[0].contains("requires a password!"));
  EXPECT_TRUE(answers.Seen[1].contains("is invalid! Please try again!"));
  EXPECT_TRUE(answers.Seen[2].contains("2 of 2 files restored"));
  EXPECT_EQ(ReadFileBytes(dst + "/x.txt"), "first file");
  EXPECT_EQ(ReadFileBytes(dst + "/y.txt"), "second file");
  EXPECT_EQ(Find<QLabel>("laCount")->text(), "2 of 2 files restored");
}

// A skipped file is not restored: the final message counts it as an error.
TEST_F(MainWindowFixture, SkipInAWholeDirectoryRestoreCountsAsAnError) {
  WriteEncFile(src + "/x.enc", "secret", "encrypted");
  WriteFileBytes(src + "/plain.txt", "plain");
  Open();
  ChooseSource(src);
  ChooseTarget(dst);
  Click("rbWholeDir");
  TModalAnswers answers;
  answers.Yes();  // create the destination
  answers.Expect([](QWidget* d) {
    QPushButton* skip = d->findChild<QPushButton*>("btSkip");
    ASSERT_TRUE(skip->isVisible());
    skip->click();
  });
  answers.Ok();
  Click("btRestore");
  ASSERT_TRUE(WaitIdle());
  ASSERT_EQ(answers.Seen.size(), 3) << answers.Seen.join("|").toStdString();
  EXPECT_TRUE(answers.Seen[2].contains("1 files copied - 1 errors")) << answers.Seen[2].toStdString();
  EXPECT_FALSE(PathExists(dst + "/x"));
  EXPECT_EQ(ReadFileBytes(dst + "/plain.txt"), "plain");
}

// History is offered, never completed into what the user types: typed
// prefixes of earlier entries are restored from and to exactly as typed.
TEST_F(MainWindowFixture, TypedPrefixesOfHistoryEntriesAreUsedAsTyped) {
  WriteFileBytes(src + "/a.txt", "alpha");
  ::mkdir((src + "/docs").c_str(), 0755);
  WriteFileBytes(src + "/docs/d.txt", "delta");
  const std::string earlier = dst + "-zip";
  ::mkdir(earlier.c_str(), 0755);
  TRestoreSettings s;
  s.SourceHistory = {src + "/docs"};
  SaveRestoreSettings(ini, s);
  Open();
  {
    TScriptedFileChooser chooser;
    chooser.Choose(earlier);
    Click("btTarget");
  }
  QComboBox* source = Find<QComboBox>("edFolder");
  QComboBox* target = Find<QComboBox>("cbTarget");
  ASSERT_EQ(target->itemText(0).toStdString(), earlier);
  // The user selects the field's text and types over it.
  const auto typeInto = [](QComboBox* Combo, const std::string& Text) {
    QLineEdit* edit = Combo->lineEdit();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QString::fromStdString(Text));
    EXPECT_EQ(Combo->currentText().toStdString(), Text);
  };
  typeInto(source, src);
  QTest::keyClick(source->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(source->currentText().toStdString(), src);
  typeInto(target, dst);
  Click("rbWholeDir");
  TModalAnswers answers;
  answers.Yes();  // create the destination
  answers.Ok();   // summary
  Click("btRestore");
  ASSERT_TRUE(WaitIdle());
  ASSERT_EQ(answers.Seen.size(), 2) << answers.Seen.join("|").toStdString();
  EXPECT_TRUE(answers.Seen[0].contains("Destination directory not found - create?"));
  EXPECT_EQ(ReadFileBytes(dst + "/a.txt"), "alpha");
  EXPECT_EQ(ReadFileBytes(dst + "/docs/d.txt"), "delta");
  EXPECT_TRUE(std::filesystem::is_empty(earlier));
}

TEST_F(MainWindowFixture, NothingSelectedAndMissingSourceAreReported) {
  Open();
  ::mkdir(dst.c_str(), 0755);
  ChooseTarget(dst);
  ChooseSource(src);
  Click("rbSelected");
  TModalAnswers answers;
  answers.Ok();
  answers.Ok();
  Click("btRestore");
  ASSERT_TRUE(WaitIdle());
  ChooseSource(src + "/missing");
  Click("btRestore");
  ASSERT_TRUE(WaitIdle());
  ASSERT_EQ(answers.Seen.size(), 2) << answers.Seen.join("|").toStdString();
  EXPECT_TRUE(answers.Seen[0].contains("No files selected!"));
  EXPECT_TRUE(answers.Seen[1].contains("Directory \"" + QString::fromStdString(src) + "/missing\" not found!"));
  EXPECT_TRUE(Find<QPushButton>("btZipMode")->isEnabled());
}

TEST_F(MainWindowFixture, FailuresEndInTheErrorListDialog) {
  WriteFileBytes(src + "/good.txt", "good");
  WriteFileBytes(src + "/bad.txt.gz", "this is no gzip file");
  Open();
  ChooseSource(src);
  ChooseTarget(dst);
  Click("rbWholeDir");
  Find<QCheckBox>("cbUnpackGz")->setChecked(true);
  TModalAnswers answers;
  answers.Yes();  // create the destination
  QString title;
  answers.Expect([&](QWidget* d) {
    title = d->windowTitle();
    ClickOrDone(d, {"OK"}, 1);
  });
  Click("btRestore");
  ASSERT_TRUE(WaitIdle());
  ASSERT_EQ(answers.Seen.size(), 2);
  EXPECT_EQ(answers.Classes[1], "TDetailInfoDialog");
  EXPECT_EQ(title, "AvRestore - Restore files from backup");
  EXPECT_TRUE(answers.Seen[1].contains("1 files copied - 1 errors")) << answers.Seen[1].toStdString();
  EXPECT_TRUE(answers.Seen[1].contains("Error restoring file: " + QString::fromStdString(src) + "/bad.txt.gz"))
      << answers.Seen[1].toStdString();
  EXPECT_EQ(ReadFileBytes(dst + "/good.txt"), "good");
  EXPECT_EQ(Log().back(), "1 of 2 files restored (1 error)");
}

TEST_F(MainWindowFixture, OpenSelectedFileRestoresIntoThePrivateFolderAndOpensIt) {
  TGzFixtureOptions gz;
  gz.HasName = true;
  gz.Name = "note.txt";
  WriteGzFile(src + "/note.txt.gz", "a note", gz);
  Open();
  std::vector<QString> opened;
  w->Query().SetFileOpener([&](const QString& path) {
    opened.push_back(path);
    return true;
  });
  ChooseSource(src);
  Click("rbSelected");
  Find<QCheckBox>("cbUnpackGz")->setChecked(true);
  QTreeView* files = Find<QTreeView>("lvFiles");
  files->setCurrentIndex(files->model()->index(0, 0));
  // A double click on the entry opens it, like the button.
  TModalAnswers answers;
  const QPoint at = files->visualRect(files->currentIndex()).center();
  // The press of the first click is what the view's double click needs.
  QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, at);
  ASSERT_TRUE(WaitFor([&] { return !opened.empty() && !w->Running(); })) << answers.Seen.join("|").toStdString();
  ASSERT_EQ(opened.size(), 1u);
  const std::string path = opened[0].toStdString();
  EXPECT_EQ(path, w->Engine().AvTempDir() + "/note.txt");
  EXPECT_EQ(ReadFileBytes(path), "a note");
  // Nothing went to the destination, and closing empties the private folder.
  EXPECT_FALSE(PathExists(dst));
  w->close();
  EXPECT_FALSE(PathExists(path));
  EXPECT_TRUE(PathExists(w->Engine().AvTempDir()));
}

TEST_F(MainWindowFixture, ScheduleRestoreTakesTheDateAndTheMaskFromThePage) {
  for (const char* run : {"BD1", "BD2", "XX3"}) ::mkdir((src + "/" + run).c_str(), 0755);
  WriteFileBytes(src + "/BD1/a.txt", "1 May");
  WriteFileBytes(src + "/BD2/a.txt", "3 May");
  WriteFileBytes(src + "/XX3/a.txt", "2 May, other run");
  const QDateTime may1(QDate(2024, 5, 1), QTime(12, 0)), may2(QDate(2024, 5, 2), QTime(12, 0)),
      may3(QDate(2024, 5, 3), QTime(12, 0));
  SetMTime(src + "/BD1/a.txt", may1.toSecsSinceEpoch());
  SetMTime(src + "/BD2/a.txt", may3.toSecsSinceEpoch());
  SetMTime(src + "/XX3/a.txt", may2.toSecsSinceEpoch());
  Open();
  ChooseSource(src);
  ChooseTarget(dst);
  Click("rbSchedule");
  Find<QDateEdit>("dtpRest")->setDate(QDate(2024, 5, 2));
  Find<QLineEdit>("edDirFilter")->setText("BD*");
  // While the scan shows the status window, whose Cancel stops it, Restore
  // is disabled; for the questions and the run it offers "Stop" again.
  struct TRestoreWhenShown : QObject {
    QPushButton* Restore = nullptr;
    std::vector<bool> Enabled;
    bool eventFilter(QObject*, QEvent* Event) override {
      if (Event->type() == QEvent::Show) Enabled.push_back(Restore->isEnabled());
      return false;
    }
  } scan;
  scan.Restore = Find<QPushButton>("btRestore");
  Find<QWidget>("StatusWindow")->installEventFilter(&scan);
  TModalAnswers answers;
  answers.Expect([&](QWidget* d) {  // create the destination
    EXPECT_TRUE(scan.Restore->isEnabled());
    EXPECT_EQ(scan.Restore->text(), "Stop");
    ClickOrDone(d, {"Yes"}, 6);
  });
  answers.Yes();  // start
  answers.Ok();
  Click("btRestore");
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(scan.Enabled, std::vector<bool>{false});
  ASSERT_EQ(answers.Seen.size(), 3) << answers.Seen.join("|").toStdString();
  EXPECT_TRUE(answers.Seen[1].contains("1 file found - start restore?")) << answers.Seen[1].toStdString();
  EXPECT_TRUE(answers.Seen[2].contains("1 of 1 files restored")) << answers.Seen[2].toStdString();
  EXPECT_EQ(ReadFileBytes(dst + "/a.txt"), "1 May");
}
