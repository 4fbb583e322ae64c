#pragma once
// The options a planner shortcut hands to the main program, as the
// shortcut dialog shows them, and the switch text they stand for.
#include "platform/DesktopLauncher.h"
#include <cstdint>
#include <string>

// Items of "Status window", in list order (prompt values quiet, delay,
// wait, error, silent).
enum TShortcutStatus { ssNotVisible, ssCloseAuto, ssWaitPrompt, ssWaitOnErrors, ssShowOnErrors };
// Items of "Action after backup", in list order.
enum TShortcutAction { scNone, scSleep, scHibernate, scLogoff, scRestart, scShutdown, scLockdown, scHybrid };

struct TShortcutOptions {
  int Status = ssCloseAuto;
  int Action = scNone;
  bool ActionChangeable = true;
  bool NoSplash = true;
  bool Parallel = false;
  uint32_t ErrActions = 0;
  std::string Other;  // switches the dialog does not show, each " /word" (quoted when it holds a blank)
};

// The fields for Options, starting from the defaults: prompt, end, suspend
// and hide are read (keywords may be abbreviated), other switches are kept
// in Other, words without '/' or '-' are ignored.
TShortcutOptions ParseShortcutOptions(const std::string& Options);
// " /prompt:..", " /parallel", " /hide", " /noaction", the action,
// " /erractions:n", then Other.
std::string BuildShortcutOptions(const TShortcutOptions& Fields);

// The file-name part of a schedule name without its extension: the
// shortcut's description, and its name after "AvSched-".
std::string ShortcutBaseName(const std::string& ScheduleName);
// The launcher's arguments: the schedule name in double quotes (inner
// quotes doubled), the options, " /interactive".
std::string ShortcutArguments(const std::string& ScheduleName, const std::string& Options);

// The launcher that starts Program for a schedule with these arguments, in
// WorkDir, with the planner's icon.
TDesktopLauncher PlanerLauncher(const std::string& ShortcutName, const std::string& Program,
                                const std::string& ScheduleName, const std::string& Options,
                                const std::string& Description, const std::string& WorkDir);
