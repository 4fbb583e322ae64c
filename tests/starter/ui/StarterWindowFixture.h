#pragma once
// A TAvStarterMain on a private settings file in a temporary folder, with
// task files there and the stand-in main program recording its calls.
#include "starter/StarterStart.h"
#include "starter/ui/AvStarterMain.h"
#include "support/FixtureFiles.h"
#include "support/ScopedEnv.h"
#include "support/StandIn.h"
#include "support/TestEnv.h"
#include "support/ui/WidgetDriving.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QSignalSpy>

#include <memory>
#include <string>
#include <vector>

struct StarterWindowFixture : ::testing::Test {
  ScopedTempDir root;
  std::string ini = root / "AvStarter.ini";
  std::string record = root / "calls";
  ScopedEnv recordEnv{"ARCAVO_STANDIN_RECORD", record};
  std::unique_ptr<TAvStarterMain> w;

  ~StarterWindowFixture() override { w.reset(); }

  // A task file in the temporary folder (loading drops missing ones).
  std::string Task(const std::string& Name, const std::string& Content = "[Task]\n") {
    const std::string path = root / Name;
    WriteFileBytes(path, Content);
    return path;
  }
  // Writes the settings file with Groups.
  void WriteGroups(TGroupList Groups) {
    TStarterSettings s;
    s.Groups = std::move(Groups);
    s.LastTask = s.Groups.empty() ? "" : s.Groups.front().Desc;
    SaveStarterSettings(ini, s);
  }
  static TTaskProperties Group(const std::string& Name, const std::vector<std::pair<std::string, bool>>& Tasks) {
    TTaskProperties g(Name);
    for (const auto& [file, on] : Tasks) g.AddTask(file, on);
    return g;
  }
  TAvStarterMain& Open(const std::vector<std::string>& Args = {}) {
    TStarterStart start;
    start.CommandLine = ParseStarterCommandLine(Args);
    start.Location.IniName = ini;
    start.Location.LogName = root / "AvStarter.log";
    start.Settings = LoadStarterSettings(ini, start.CommandLine.LastTask);
    start.Env.MainProgramPath = PlaceStandIn(root.Path());
    w = std::make_unique<TAvStarterMain>(std::move(start));
    w->show();
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    return *w;
  }
  // Closes the window (which saves) and reads the settings file again.
  TStarterSettings CloseAndReload() {
    w->close();
    EXPECT_FALSE(w->isVisible());
    return LoadStarterSettings(ini);
  }
  template <class T>
  T* Find(const char* Name) {
    return Child<T>(w.get(), Name);
  }
  void Press(const char* Name) { Click(w.get(), Name); }
  QComboBox* Groups() { return Find<QComboBox>("cbTasks"); }
  QStringList TaskTexts() {
    QStringList texts;
    auto* list = Find<QListWidget>("lvTasks");
    for (int i = 0; i < list->count(); ++i)
      texts << list->item(i)->text() + (list->item(i)->checkState() == Qt::Checked ? "+" : "-");
    return texts;
  }
  // Starts the shown group and waits for the job to end.
  bool StartAndWait() {
    QSignalSpy ended(w.get(), &TAvStarterMain::RunEnded);
    Press("btStart");
    return !ended.isEmpty() || ended.wait(30000);
  }
};
