/*
 * Carries out session actions (log off, shut down, restart, standby, hibernate and lock) by
 * running loginctl or systemctl through RunCommand, and reports whether a graphical display is
 * present. When a file is named in the environment, the action's name is appended to that file
 * instead and nothing is run.
 */
#include "platform/Session.h"

#include "common/base/CommandRunner.h"
#include "platform/SystemInfo.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {
// logind answers at once; a refusal comes back as a non-zero status.
constexpr int CommandTimeoutMs = 30000;

std::vector<std::string> LogindCommand(TSessionAction action) {
  // Without XDG_SESSION_ID, log off ends every session of the current user and lock locks all
  // sessions.
  const std::string session = GetEnv("XDG_SESSION_ID");
  switch (action) {
    case saLogOff:
      return session.empty() ? std::vector<std::string>{"loginctl", "terminate-user", UserName()}
                             : std::vector<std::string>{"loginctl", "terminate-session", session};
    case saShutdown: return {"systemctl", "poweroff"};
    case saRestart: return {"systemctl", "reboot"};
    case saStandby: return {"systemctl", "suspend"};
    case saHibernate: return {"systemctl", "hibernate"};
    case saLock:
      return session.empty() ? std::vector<std::string>{"loginctl", "lock-sessions"}
                             : std::vector<std::string>{"loginctl", "lock-session", session};
  }
  // An action outside the enum gives an empty command.
  return {};
}

bool AppendLine(const std::string& file, const std::string& line, std::string& error) {
  // O_APPEND places each action at the end of the file; the file is created with mode 0644 as
  // filtered by the umask.
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = file + ": " + std::strerror(errno);
    return false;
  }
  const std::string text = line + "\n";
  // A short write counts as a failure.
  const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (!ok) error = file + ": " + std::strerror(errno);
  close(fd);
  return ok;
}
}  // namespace

std::string SessionActionName(TSessionAction Action) {
  switch (Action) {
    case saLogOff: return "logoff";
    case saShutdown: return "shutdown";
    case saRestart: return "restart";
    case saStandby: return "standby";
    case saHibernate: return "hibernate";
    case saLock: return "lock";
  }
  return {};
}

bool RunSessionAction(TSessionAction Action, std::string& Error) {
  Error.clear();
  const std::string divert = GetEnv("ARCAVO_SESSION_ACTIONS_FILE");
  // In this mode only the action's name is written, and Error describes any failure to open or
  // write the file.
  if (!divert.empty()) return AppendLine(divert, SessionActionName(Action), Error);
  const std::vector<std::string> argv = LogindCommand(Action);
  std::string out;
  // RunCommand's result alone decides success; the output is not used.
  if (RunCommand(argv, out, CommandTimeoutMs)) return true;
  // Example: a failed shutdown gives "systemctl poweroff: failed".
  for (const std::string& a : argv) Error += (Error.empty() ? "" : " ") + a;
  Error += ": failed";
  return false;
}

bool HasGraphicalSession() { return !GetEnv("DISPLAY").empty() || !GetEnv("WAYLAND_DISPLAY").empty(); }
