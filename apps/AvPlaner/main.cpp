// AvPlaner: alternating backup schedules. A run asked for on the command
// line (a timer, cron or a shortcut starting `AvPlaner "Daily"`) is decided
// before any window system is touched.
#include "common/CommandLine.h"
#include "common/Startup.h"
#include "common/VersionInfo.h"
#include "planer/PlanerSession.h"
#include "planer/ui/PlanerProgram.h"

int main(int argc, char** argv) {
  StartProgram(argc, argv, {"AvPlaner", "Units", "dialogs"});
  LoadProgramVersion("AvPlaner");
  TPlanerSession session = OpenPlanerSession(ProgramArguments());
  return RunPlaner(argc, argv, session);
}
