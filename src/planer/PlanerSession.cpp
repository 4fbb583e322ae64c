/*
 * Assembles the planner's start state in order: facts about the machine, then the command line,
 * then the settings file it names, then the run parameters copied from both.
 */
#include "planer/PlanerSession.h"
#include "common/ProcessValues.h"
#include "common/ProductHelpers.h"
#include "common/fs/PathUtils.h"
#include "planer/PlanerProcess.h"
#include "platform/EventLog.h"
#include "platform/Process.h"

TPlanerSession OpenPlanerSession(const std::vector<std::string>& Args) {
  TPlanerSession s;
  GetProductFolders();
  TPlanerRun& run = s.Run;
  run.IsBatch = CurrentLogonType() == ltBatch;
  run.EventLogEnabled = IsEventSourceRegistered(EventSource);
  run.AvPath = FindMainProgram();
  s.Startup = ParsePlanerArguments(Args, DefaultPlanerIniName());

  // The global JobDir is the fallback for the file's JobDir, while Top and Left fall back to 0.
  TPlanerSettings defaults;
  defaults.JobDir = JobDir;
  s.Settings = LoadPlanerSettings(s.Startup.IniName, defaults);

  run.IniName = s.Startup.IniName;
  run.SchedName = s.Startup.SchedName;
  run.DefOptions = DefaultOptions(s.Startup);
  run.OtherOptions = s.Startup.OtherOptions;
  run.Wait = s.Startup.Wait;
  run.IntAct = s.Startup.IntAct;
  run.Today = TodayNumber();
  // Start is a callable member, and here it passes its arguments unchanged to StartProcess.
  run.Start = [](const std::string& Path, const std::string& Arguments, bool Wait) {
    return StartProcess(Path, Arguments, Wait);
  };
  return s;
}
