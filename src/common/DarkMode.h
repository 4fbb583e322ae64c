#pragma once
// Choosing between the light and the dark style. Drawing it is the
// windows' business.
#include "common/base/CommandRunner.h"

#include <string>

enum class TStyleDecision { Light, Dark, System };

// The desktop prefers dark windows: the freedesktop appearance setting
// (color-scheme 1 through the desktop portal), else GNOME's color-scheme
// 'prefer-dark'. False when neither answers; both give up quickly.
bool IsSystemDarkMode();
bool IsSystemDarkMode(const TCommandRunner& Run);

// Replaces the runner of IsSystemDarkMode() (tests); an empty runner
// restores the real one.
void SetDarkModeCommandRunner(TCommandRunner Run);

// The dark switch forces Dark; else DarkMode=true in [Config] of the shared
// configuration file follows the desktop (System); else Light.
TStyleDecision DecideStyle(bool DarkSwitch, const std::string& SharedConfigFile);

// True when the decision ends in the dark style.
bool UseDarkStyle(TStyleDecision Decision);

// True when the program's arguments hold the switch "dark".
bool DarkSwitchGiven();
