#pragma once
// Writing the desktop shortcut of a schedule, after asking before an
// existing one is replaced.
#include <string>

// True when the shortcut was written; failures are shown.
bool CreatePlanerShortcut(const std::string& ShortcutName, const std::string& ScheduleName,
                          const std::string& Options, const std::string& Description, const std::string& WorkDir);
