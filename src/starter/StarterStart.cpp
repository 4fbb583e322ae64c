/*
 * Gathers the start-up state shared by the run without a display and the window, and turns an
 * unattended result into a process exit status. LoadStarterStart expects the start-up sequence to
 * have run, as RunStarterWithoutDisplay does through StartProgram.
 */
#include "starter/StarterStart.h"

#include "common/CommandLine.h"
#include "common/ProductHelpers.h"
#include "common/Startup.h"
#include "common/VersionInfo.h"
#include "platform/Session.h"
#include "starter/BatchQuery.h"

TStarterStart LoadStarterStart() {
  TStarterStart s;
  // The version is loaded first so that Caption below can use its internal name.
  LoadProgramVersion(StarterBuiltInName);
  s.CommandLine = ParseStarterCommandLine(ProgramArguments());
  s.Location = LocateStarterIni(s.CommandLine.IniSwitch);
  s.Settings = LoadStarterSettings(s.Location.IniName, s.CommandLine.LastTask);
  GetProductFolders();
  s.Env.MainProgramPath = FindMainProgram();
  s.Env.AIniPath = s.Location.AIniPath;
  s.Env.Caption = ProgramVersionInfo.InternalName.empty() ? StarterBuiltInName : ProgramVersionInfo.InternalName;
  return s;
}

bool RunsWithoutDisplay(const std::vector<std::string>& Params) {
  return ParseStarterCommandLine(Params).Force && !HasGraphicalSession();
}

int UnattendedExitStatus(const TUnattendedResult& Result) {
  // An empty log means the run stopped before its header: no main program, no force, or the
  // end-action choice cancelled.
  if (Result.LogList.empty()) return 2;  // nothing ran
  // Errors or a cancelled group both give 1.
  return Result.ErrCount > 0 || Result.Canceled ? 1 : 0;
}

int RunStarterWithoutDisplay(int argc, char** argv, const TUnattendedHooks& Hooks) {
  StartProgram(argc, argv, StarterDomains());
  TStarterStart s = LoadStarterStart();
  TBatchQuery query;
  return UnattendedExitStatus(RunUnattended(s.CommandLine, s.Settings, s.Location, s.Env, query, Hooks));
}
