#pragma once
// Calling the main backup program: its command line and its exit codes.
#include "common/CommandLineText.h"

#include <optional>
#include <string>
#include <vector>

// File name of the main program's executable.
inline constexpr const char* MainProgramFileName = "Arcavo";

// Switches understood by the main program. Empty strings, unset numbers
// and false flags are left out of the command line.
struct TMainProgramCall {
  std::string StartApp;          // calling tool: "avstarter" or "avplaner"
  std::string Prompt;            // status window: quiet, delay, wait, error, silent
  std::optional<int> Wait;       // seconds the status stays (delay and error)
  std::string Ini;               // alternative settings file
  std::string LogDir;            // log folder of the group
  bool Hide = false;             // no splash screen
  bool NoSound = false;
  bool Elevate = false;
  bool Force = false;            // run without asking
  bool NoAction = false;         // end action fixed in the status window
  std::optional<int> Delay;      // start delay in seconds
  std::optional<int> XInst;      // instance number
  bool Edit = false;             // open the task for editing
  std::string Mode;              // full, differential, incremental
  std::string BackupDir;         // backup sub-folder for this step
  bool Parallel = false;
  std::string Suspend;           // passed through
  std::string End;               // passed through
  std::optional<int> ErrActions; // error action mask
  std::optional<int> LogMode;
  std::vector<std::string> TaskFiles;  // empty names are skipped
};

// QuoteIfBlank(ProgramPath), then the switches in the order of
// TMainProgramCall, then the task files, each QuoteIfBlank.
std::string MainProgramCommandLine(const std::string& ProgramPath, const TMainProgramCall& Call);

// Translated message for an exit code of the main program, e.g. "Task not
// found!"; empty for 0 (success).
std::string ExitCodeMessage(int ExitCode);

// "\"<FileName>\" not found on this system!", translated.
std::string NotFoundOnSystemMessage(const std::string& FileName);
