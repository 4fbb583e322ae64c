#pragma once
// The programs that own top-level windows of the desktop session, and
// ending them. On Linux the X11 client list (_NET_CLIENT_LIST, _NET_WM_PID)
// names them; without an X11 display there is no such list.
#include <string>
#include <sys/types.h>
#include <vector>

struct TDesktopProgram {
  pid_t Pid = 0;
  std::string Title;    // window title (_NET_WM_NAME or WM_NAME)
  std::string Program;  // executable path, the title when it cannot be read
};

// One entry per process, in the order of the client list; windows without
// title or process id are left out. False with Error when there is no X11
// display or it does not keep a client list.
bool ListDesktopPrograms(std::vector<TDesktopProgram>& Programs, std::string& Error);

// Ends the process (SIGKILL, as TerminateProcess does). False with Error
// (the system's text) when it cannot be ended.
bool TerminateProgram(pid_t Pid, std::string& Error);
