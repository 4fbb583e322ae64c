#include "starter/ui/StarterWindowMain.h"

#include "common/ProductHelpers.h"
#include "common/VersionInfo.h"
#include "common/ui/ProgramStart.h"
#include "starter/UnattendedRun.h"
#include "starter/ui/AvStarterMain.h"
#include "starter/ui/GuiStarterQuery.h"

#include <QApplication>

int RunStarterWindow(int argc, char** argv) {
  QApplication app(argc, argv);
  StartQtProgram(app, argc, argv, {"AvStarter"});
  LoadProgramVersion("AvStarter");
  ApplyConfiguredStyle(app);

  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  TStarterCommandLine commandLine = ParseStarterCommandLine(args);
  const TStarterIniLocation location = LocateStarterIni(commandLine.IniSwitch);
  {
    // The unattended part asks on this thread: its dialogs come without a
    // main window.
    TGuiStarterQuery query(nullptr, &app);
    TRunEnvironment env;
    env.MainProgramPath = FindMainProgram();
    env.AIniPath = location.AIniPath;
    env.Caption = "AvStarter" + BitnessSuffix() + " (" + VersionText(3) + ")";
    const TUnattendedResult result =
        RunUnattended(commandLine, LoadStarterSettings(location.IniName, commandLine.LastTask), location, env, query);
    if (result.Outcome == uoEnded) return result.ErrCount > 0 ? 1 : 0;
  }
  TAvStarterStart start;
  start.Args = args;
  TAvStarterMain window(start);
  window.show();
  return app.exec();
}
