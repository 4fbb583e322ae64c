#pragma once
// Ending or pausing the user's session after a run: log-off, shut-down,
// restart, standby, hibernate and locking the screen, through logind
// (systemctl, loginctl). With ARCAVO_SESSION_ACTIONS_FILE set, the action's
// name is appended to that file as a line instead, so that tests and trial
// runs never end the session.
#include <string>

enum TSessionAction { saLogOff, saShutdown, saRestart, saStandby, saHibernate, saLock };

// "logoff", "shutdown", "restart", "standby", "hibernate", "lock".
std::string SessionActionName(TSessionAction Action);

// False with Error set (the failed command, or the file that could not be
// written) when the action was refused.
bool RunSessionAction(TSessionAction Action, std::string& Error);

// Whether a graphical session is at hand: DISPLAY or WAYLAND_DISPLAY set
// and not empty.
bool HasGraphicalSession();
