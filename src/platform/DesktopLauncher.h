#pragma once
// Desktop shortcuts on Linux: freedesktop launchers "<name>.desktop" in the
// user's desktop folder, executable and, where GIO is installed, marked
// trusted so that file managers start them without asking.
#include "common/base/CommandRunner.h"

#include <string>
#include <vector>

struct TDesktopLauncher {
  std::string Name;                    // shown below the icon
  std::string Program;                 // full path of the program started
  std::vector<std::string> Arguments;  // its arguments, each one word
  std::string Icon;                    // icon name or path
  std::string WorkDir;                 // empty: none
  std::string Comment;
};

// The launcher file for Name in the desktop folder; empty when the desktop
// folder is unknown.
std::string DesktopLauncherPath(const std::string& Name);

// The text of the launcher file.
std::string DesktopLauncherText(const TDesktopLauncher& Launcher);

// Writes the launcher to Path atomically with mode 0755, creating the folder
// when it is missing, then asks `gio` (through Runner, when gio is on the
// PATH) to mark it trusted; a refused trust mark is not an error. Returns 0
// or an errno value.
int WriteDesktopLauncher(const std::string& Path, const TDesktopLauncher& Launcher,
                         const TCommandRunner& Runner = {});
