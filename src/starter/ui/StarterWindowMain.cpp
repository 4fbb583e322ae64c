/*
 * Sets up Qt, its translation domains and style, lets the unattended part run first with
 * dialog-only queries, and opens the main window on the loaded start data only when that run has
 * not ended.
 */
#include "starter/ui/StarterWindowMain.h"

#include "common/CommandLine.h"
#include "common/ui/ProgramStart.h"
#include "starter/StarterStart.h"
#include "starter/ui/AvStarterMain.h"
#include "starter/ui/GuiStarterQuery.h"

#include <QApplication>

int RunStarterWindow(int argc, char** argv) {
  SetProgramArguments(argc, argv);
  QApplication app(argc, argv);
  StartQtProgram(app, argc, argv, StarterDomains());
  ApplyConfiguredStyle(app);
  TStarterStart start = LoadStarterStart();
  {
    // The unattended part asks on this thread; its dialogs come without a
    // main window.
    TGuiStarterQuery query(nullptr, &app);
    const TUnattendedResult result =
        RunUnattended(start.CommandLine, start.Settings, start.Location, start.Env, query);
    if (result.Outcome == uoEnded) return UnattendedExitStatus(result);
  }
  // The start data is moved in only now, after the unattended part is done with it.
  TAvStarterMain window(std::move(start));
  window.show();
  return app.exec();
}
