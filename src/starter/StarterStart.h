#pragma once
// What AvStarter learns at start-up, before any window: its command line,
// settings file and groups, and the main program. Shared by the run without
// display (no Qt at all) and the window.
#include "starter/GroupRun.h"
#include "starter/StarterCommandLine.h"
#include "starter/StarterQuery.h"
#include "starter/StarterSettings.h"
#include "starter/UnattendedRun.h"

// Name of the program when its version note says nothing else.
inline constexpr const char* StarterBuiltInName = "AvStarter";
// Text domains of AvStarter, its own first.
inline const std::vector<std::string>& StarterDomains() {
  static const std::vector<std::string> d{"AvStarter", "Units", "dialogs"};
  return d;
}

struct TStarterStart {
  TStarterCommandLine CommandLine;
  TStarterIniLocation Location;
  TStarterSettings Settings;
  TRunEnvironment Env;
};

// After the start-up sequence (program paths, settings folder, language):
// reads the command line, locates and loads the settings, finds the main
// program and reads the program's version.
TStarterStart LoadStarterStart();

// True when the command line asks for an unattended run that must not
// touch the display: force given and no graphical session.
bool RunsWithoutDisplay(const std::vector<std::string>& Params);

// The whole program without a display: start-up sequence, unattended run
// with TBatchQuery. Exit status as UnattendedExitStatus.
int RunStarterWithoutDisplay(int argc, char** argv, const TUnattendedHooks& Hooks = {});

// The exit status of an unattended run: 0 without errors, 1 with errors or
// when a password prompt was cancelled, 2 when no group ran at all (no main
// program, the end-action choice cancelled).
int UnattendedExitStatus(const TUnattendedResult& Result);
