// AvRestore: restores files from what the backup program wrote.
#include "common/CommandLine.h"
#include "common/VersionInfo.h"
#include "common/ui/ProgramStart.h"
#include "restore/app/RestoreSettings.h"
#include "restore/ui/AvRestoreMain.h"

#include <QApplication>

// QApplication is built first because StartQtProgram and the window both need it; app.exec() runs
// the event loop and its return value is the exit status.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  StartQtProgram(app, argc, argv, {"AvRestore", "Units", "dialogs"});
  LoadProgramVersion(RestoreBuiltInName);
  ApplyConfiguredStyle(app);
  TAvRestoreStart start;
  start.Args = ProgramArguments();
  TAvRestoreMain window(start);
  window.show();
  return app.exec();
}
