#pragma once
// The command line a starter shortcut or scheduled task runs AvStarter
// with: the groups, /force and the chosen options, and the reverse, which
// presets the shortcut dialog from an existing command line.
#include <string>
#include <vector>

// Items of "Action after backups", in list order.
enum TShortcutEndAction { seNone, sePrompt, seStandby, seHibernate, seLogoff, seShutdown, seRestart };

struct TShortcutOptions {
  std::vector<std::string> Groups;  // the selected groups, in list order
  int EndAction = seNone;
  bool Terminate = false;           // only for log off, shut down and restart
  bool WriteLog = false;
  bool LockScreen = false;
  std::string IniPath;              // empty: the default settings
};

// Terminate applies to this end action.
bool EndActionCanTerminate(int EndAction);

// The groups, each quoted when it holds a blank, then /force, /ini:,
// /logmode:1, /lockscreen (only when the lock box is shown), the end action
// and /term.
std::string BuildShortcutCommandLine(const TShortcutOptions& Options, bool ShowLock);

// The options a command line asks for. Words that are not switches select
// the group of that name (compared without case) when it is one of
// GroupNames; the group names are taken as the list spells them.
TShortcutOptions ShortcutOptionsFrom(const std::string& CommandLine, const std::vector<std::string>& GroupNames);

enum TShortcutProblem { spNone, spNoGroup, spNoName, spInvalidName };
// What keeps the dialog from closing with OK.
TShortcutProblem CheckShortcut(const TShortcutOptions& Options, const std::string& Name);
