/*
 * Runs a task's exec action as a child and waits for it. StopAction can end the run from another
 * thread or a signal handler through two shared atomics: the child's pid and a stop flag. Stopped
 * stays set once raised, so later runs return TaskResultTerminated without starting.
 * StartDetachedArgs starts a command line and returns its pid without waiting.
 */
#include "tasksched/TaskAction.h"

#include "common/CommandLineText.h"
#include "platform/Process.h"
#include "tasksched/TaskErrors.h"
#include "tasksched/ExecPath.h"

#include <atomic>
#include <csignal>

namespace {
std::atomic<pid_t> ActionPid{0};
std::atomic<bool> Stopped{false};

std::string CommandOf(const std::vector<std::string>& argv) {
  std::string line;
  // Empty arguments become "" so they still count as an argument.
  for (const std::string& a : argv) line += (line.empty() ? "" : " ") + (a.empty() ? std::string("\"\"") : QuoteIfBlank(a));
  return line;
}
}  // namespace

int32_t RunExecAction(const TTaskActionData& action) {
  const std::string command = QuoteIfBlank(UnquoteExecPath(action.Path)) +
                              (action.Arguments.empty() ? std::string() : " " + action.Arguments);
  if (Stopped) return TaskResultTerminated;
  TProcessHandle handle;
  try {
    handle = StartProcess(command, UnquoteExecPath(action.WorkingDirectory));
  } catch (const EProcessError& e) {
    return static_cast<int32_t>(TaskErrFromWin32(e.Code));
  }
  // Publishing the pid lets StopAction signal this child.
  ActionPid = handle.Pid();
  if (Stopped) kill(handle.Pid(), SIGTERM);  // a stop that came while it started
  const uint32_t r = WaitProcess(handle, 0);
  ActionPid = 0;
  if (Stopped) return TaskResultTerminated;
  // ProgramCodeFlag marks the program's own exit code, which is returned without the flag; other
  // nonzero results are mapped as platform codes.
  if (r & ProgramCodeFlag) return static_cast<int32_t>(r & ~ProgramCodeFlag);
  return r == 0 ? 0 : static_cast<int32_t>(TaskErrFromWin32(r));
}

void StopAction() {
  Stopped = true;
  const pid_t pid = ActionPid.load();
  if (pid > 0) kill(pid, SIGTERM);
}

int StartDetachedArgs(const std::vector<std::string>& Argv, std::string& Error) {
  try {
    TProcessHandle h = StartProcess(CommandOf(Argv));
    const int pid = h.Pid();
    // The pid is read before Release.
    h.Release();
    return pid;
  } catch (const EProcessError& e) {
    Error = e.what();
    return 0;
  }
}
