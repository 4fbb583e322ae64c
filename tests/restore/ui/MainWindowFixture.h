/*
 * Gives each main-window test a temporary root holding a "backup" source folder, which the
 * constructor creates, a "restored" destination path, which is not created, and a private settings
 * file. Open builds TAvRestoreMain with that ini and the given arguments, shows and activates it,
 * and only then calls FinishStart. The other helpers find widgets, click them where they react,
 * enter the source and target folders, wait for the engine or the zip page to finish, and read the
 * window's log file.
 */
#pragma once
// A TAvRestoreMain on a private settings file, with a backup folder and a
// destination in a temporary directory.
#include "support/ui/WidgetDriving.h"
#include "restore/engine/RestoreEngine.h"
#include "restore/ui/AvRestoreMain.h"
#include "restore/ui/DirectoryPage.h"
#include "restore/ui/GuiRestoreQuery.h"
#include "restore/ui/ZipPage.h"
#include "support/FixtureFiles.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>

#include <sys/stat.h>
#include <utime.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Sets both the access and the modification time to the same number of seconds.
inline void SetMTime(const std::string& Path, time_t Seconds) {
  struct utimbuf t{Seconds, Seconds};
  ::utime(Path.c_str(), &t);
}

// True whenever stat succeeds, whether the path is a file or a directory.
inline bool PathExists(const std::string& Path) {
  struct stat st;
  return ::stat(Path.c_str(), &st) == 0;
}

// Returns the lines without their newlines; a file that cannot be opened gives an empty vector.
inline std::vector<std::string> FileLines(const std::string& Path) {
  std::ifstream in(Path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct MainWindowFixture : ::testing::Test {
  ScopedTempDir root;
  // Members are initialised in declaration order, so root exists before these paths are built from
  // it.
  std::string src = root / "backup";
  std::string dst = root / "restored";
  std::string ini = root / "AvRestore.ini";
  std::unique_ptr<TAvRestoreMain> w;

  MainWindowFixture() { ::mkdir(src.c_str(), 0755); }
  // The window is destroyed first, in the destructor body, before the temporary directory it uses
  // is removed.
  ~MainWindowFixture() override { w.reset(); }

  TAvRestoreMain& Open(const std::vector<std::string>& Args = {}) {
    TAvRestoreStart start;
    start.IniName = ini;
    start.Args = Args;
    w = std::make_unique<TAvRestoreMain>(start);
    w->show();
    w->activateWindow();
    // FinishStart runs only after the window has been shown and activated.
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->FinishStart();
    return *w;
  }
  template <class W>
  W* Find(const char* Name) {
    W* widget = w->findChild<W*>(Name);
    EXPECT_NE(widget, nullptr) << Name;
    return widget;
  }
  // A click where the button reacts: check boxes and radio buttons on
  // their mark, push buttons in the middle.
  void Click(const char* Name) {
    QAbstractButton* b = Find<QAbstractButton>(Name);
    ASSERT_TRUE(b);
    const bool mark = qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b);
    // Check boxes and radio buttons are clicked 8 pixels in, on their mark; other buttons are
    // clicked in the middle.
    QTest::mouseClick(b, Qt::LeftButton, {}, mark ? QPoint(8, b->height() / 2) : b->rect().center());
  }
  // Types the source folder and confirms it with Enter.
  void ChooseSource(const std::string& Folder) {
    QComboBox* combo = Find<QComboBox>("edFolder");
    combo->setEditText(QString::fromStdString(Folder));
    // Enter confirms the source. ChooseTarget below only sets the text and presses nothing.
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
  }
  void ChooseTarget(const std::string& Folder) { Find<QComboBox>("cbTarget")->setEditText(QString::fromStdString(Folder)); }
  bool WaitIdle() {
    // The window counts as idle only when it is not running and its engine is not busy.
    return WaitFor([&] { return !w->Running() && !w->Engine().Busy(); });
  }
  // Waits for the zip page's load to end; whether it loaded archives.
  bool WaitLoaded() { return WaitFor([&] { return !w->ZipPage().Loading(); }) && w->ZipPage().Loaded(); }
  std::vector<std::string> Log() { return FileLines(w->LogName()); }
  // Looks for a substring, so one log line is enough to match part of a message.
  static bool HasLine(const std::vector<std::string>& Lines, const std::string& Text) {
    for (const std::string& l : Lines)
      if (l.find(Text) != std::string::npos) return true;
    return false;
  }
};
