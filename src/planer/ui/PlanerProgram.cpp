/*
 * Starts the planner either without a window system or with a Qt application created only on
 * demand. Without a display, a terminal query serves CheckSchedule. With a display, the lazy query
 * builds the application at its first message, so a run that reports nothing never creates it.
 * Only when CheckSchedule returns false are the application made, the task scheduler initialised
 * and the main window run.
 */
#include "planer/ui/PlanerProgram.h"
#include "common/ui/ProgramStart.h"
#include "planer/PlanerTranslate.h"
#include "planer/ui/AvPlanerMain.h"
#include "planer/ui/GuiPlanerQuery.h"
#include "common/ProcessValues.h"
#include "common/VersionInfo.h"
#include "platform/SystemInfo.h"
#include "tasksched/WinTaskScheduler.h"

#include <QApplication>
#include <cstdio>
#include <functional>
#include <memory>

namespace {
// Message windows, with the application made on the first message.
class TLazyGuiQuery : public TPlanerQuery {
public:
  explicit TLazyGuiQuery(std::function<void()> Ensure) : FEnsure(std::move(Ensure)) {}
  void ShowError(const std::string& Text) override {
    FEnsure();
    FGui.ShowError(Text);
  }
  void ShowInfo(const std::string& Text, int Delay) override {
    FEnsure();
    FGui.ShowInfo(Text, Delay);
  }
  bool AskYesNo(const std::string& Text) override {
    FEnsure();
    return FGui.AskYesNo(Text);
  }

private:
  std::function<void()> FEnsure;
  TGuiPlanerQuery FGui;
};

// Without any display (a terminal over ssh) the texts go to standard error
// and questions are answered No: nobody could see a window.
class TTerminalQuery : public TPlanerQuery {
public:
  void ShowError(const std::string& Text) override { std::fprintf(stderr, "%s\n", Text.c_str()); }
  void ShowInfo(const std::string& Text, int) override { std::fprintf(stderr, "%s\n", Text.c_str()); }
  bool AskYesNo(const std::string& Text) override {
    std::fprintf(stderr, "%s\n", Text.c_str());
    return false;
  }
};

// A non-empty value in any one of these three variables counts as a display.
bool DisplayAvailable() { return !GetEnv("DISPLAY").empty() || !GetEnv("WAYLAND_DISPLAY").empty() ||
                                 !GetEnv("QT_QPA_PLATFORM").empty(); }
}  // namespace

int RunPlaner(int& argc, char** argv, TPlanerSession& Session) {
  if (!DisplayAvailable()) {
    TTerminalQuery query;
    if (CheckSchedule(Session.Run, Session.Settings.Schedules, query)) return 0;
    std::fprintf(stderr, "%s\n", TrPlaner("No display: the window cannot be shown.").c_str());
    return 1;
  }
  std::unique_ptr<QApplication> app;
  // Captures app and argc by reference. The application is built once, with translation and style
  // applied before any window appears.
  auto ensure = [&] {
    if (app) return;
    app = std::make_unique<QApplication>(argc, argv);
    LoadQtTranslation(*app);
    ApplyConfiguredStyle(*app);
  };
  TLazyGuiQuery query(ensure);
  if (CheckSchedule(Session.Run, Session.Settings.Schedules, query)) return 0;
  ensure();
  std::unique_ptr<TWinTaskScheduler> scheduler;
  const uint32_t status = InitTaskScheduler(scheduler);
  // The status is read as signed: any value with the top bit set is a failure. It is reported with
  // the program's name and version.
  if (static_cast<int32_t>(status) < 0) {
    query.ShowError(ProgramVersionInfo.InternalName + BitnessSuffix() + " (" + VersionText(3) + ")\r\n" +
                    SchedulerStatusText(status));
    return 1;
  }
  // The window is declared after app, so it is destroyed before the application.
  THauptForm window(Session, std::move(scheduler));
  window.show();
  return app->exec();
}
