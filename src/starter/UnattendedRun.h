#pragma once
// The unattended run that the command line asks for (AvStarter /force
// Group ...): the named groups one after the other, the log, the error mail
// and the end action. It needs no window: every question goes through the
// query, which a run without a display answers by itself.
#include "starter/GroupRun.h"
#include "starter/StarterCommandLine.h"
#include "starter/StarterSettings.h"

#include <functional>
#include <string>
#include <vector>

struct TUnattendedHooks {
  // Sends the error mail (mail enabled and errors counted); empty: no mail.
  std::function<void(const std::vector<std::string>& LogList, int ErrCount)> SendErrorMail;
  // The pause before the second attempt to open the log (2000 ms); empty:
  // a real sleep. Tests pass their own.
  std::function<void(int Milliseconds)> Sleep;
};

enum TUnattendedOutcome {
  uoShowWindow,  // no force: the main window opens (groups only preselected)
  uoEnded,       // the program ends
};

struct TUnattendedResult {
  TUnattendedOutcome Outcome = uoEnded;
  int ErrCount = 0;
  bool Canceled = false;  // the end-action choice or a password prompt was cancelled
  std::vector<std::string> LogList;
};

// Runs the unattended part of a start. Without force: reports a missing
// main program and returns uoShowWindow. With force: the end-action choice
// (prompt), the header, terminating programs, locking, the groups of
// ConfigList, the end lines, the log file (WriteLog), the mail, then the
// end action.
TUnattendedResult RunUnattended(TStarterCommandLine& CommandLine, const TStarterSettings& Settings,
                                const TStarterIniLocation& Location, const TRunEnvironment& Env,
                                TStarterQuery& Query, const TUnattendedHooks& Hooks = {});

// The end-action choice before an unattended run: false when cancelled;
// otherwise TermProgs and the end modes of CommandLine are set from the
// chosen button and the option ("Only backup" keeps the modes given).
bool ChooseEndAction(TStarterQuery& Query, TStarterCommandLine& CommandLine);

// Appends Lines and one empty line to LogName (CR LF, the ANSI code page),
// creating it when missing. When it cannot be opened: Sleep(2000) and one
// more try. False when that fails too.
bool AppendStarterLog(const std::string& LogName, const std::vector<std::string>& Lines,
                      const std::function<void(int)>& Sleep = {});

// Ends all other programs that own a top-level window of the desktop
// session. Failures (also: no X11 session) go through Run.Report: two lines
// in the unattended log, one message interactively.
void TerminatePrograms(TGroupRun& Run);

// The end action of the command line: the log-off mode first, else the
// suspend mode. Failures are shown through the query.
void RunEndAction(const TStarterCommandLine& CommandLine, TStarterQuery& Query);
