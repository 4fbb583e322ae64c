#pragma once
// Everything the planner knows after start-up, before it either runs a
// step or shows its window.
#include "planer/PlanerSettings.h"
#include "planer/PlanerStartup.h"
#include "planer/ScheduleRun.h"
#include <string>
#include <vector>

struct TPlanerSession {
  TPlanerStartup Startup;
  TPlanerSettings Settings;
  TPlanerRun Run;
};

// After the start-up sequence (StartProgram): product folders, logon type,
// event source, main program, settings file, command line Args, settings
// and the default options.
TPlanerSession OpenPlanerSession(const std::vector<std::string>& Args);
