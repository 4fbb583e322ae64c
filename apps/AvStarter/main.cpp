// AvStarter: keeps groups of backup tasks and starts them. An unattended
// run started by a timer or cron has no display: it is decided here, before
// anything of Qt exists.
#include "common/CommandLine.h"
#include "starter/StarterStart.h"
#include "starter/ui/StarterWindowMain.h"

int main(int argc, char** argv) {
  SetProgramArguments(argc, argv);
  if (RunsWithoutDisplay(ProgramArguments())) return RunStarterWithoutDisplay(argc, argv);
  return RunStarterWindow(argc, argv);
}
