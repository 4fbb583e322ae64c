/*
 * Carries out a forced start without a window. RunUnattended checks for the main program,
 * optionally lets the user pick the end action, then drives one TGroupRun through each named
 * group, collecting log lines and the error count. Afterwards it appends the log to the starter's
 * log file, passes errors to the mail hook and finally performs the log-off, shutdown, restart or
 * suspend action. Every question and message goes through TStarterQuery, so the same code serves
 * the window and the front end without a display.
 */
#include "starter/UnattendedRun.h"

#include "common/MainProgram.h"
#include "common/ProcessValues.h"
#include "common/VersionInfo.h"
#include "common/base/SafeFormat.h"
#include "common/base/TextCodec.h"
#include "common/base/Translate.h"
#include "platform/DesktopPrograms.h"
#include "platform/Session.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {
// Pause in milliseconds before the one retry of opening the log file.
constexpr int LogRetryMs = 2000;

// The locale's date and time.
std::string NowText() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[128];
  // strftime returns 0 when the text does not fit, which gives an empty string.
  return std::strftime(buf, sizeof buf, "%x %X", &tm) ? std::string(buf) : std::string();
}

std::string Header() {
  return ProgramVersionInfo.InternalName + BitnessSuffix() + " (" + VersionText(4) + ")";
}

// The line that announces the end action; empty for none (power-off has none).
std::string EndActionLine(const TStarterCommandLine& c) {
  // A log-off mode takes precedence, and a suspend mode is announced only under dmNone, the same
  // order as RunEndAction.
  switch (c.LogOffMode) {
    case dmShutdown: return Tr("The system will be shut down!");
    case dmRestart: return Tr("The system will be restarted!");
    case dmLogOff: return Tr("The user will be logged off!");
    case dmNone:
      if (c.SuspendMode == smStandby) return Tr("The system will enter the standby state!");
      if (c.SuspendMode == smHibernate) return Tr("The system will enter the hibernate state!");
      return {};
    default: return {};
  }
}

// Loops over partial writes and retries after EINTR; any other failure, or a zero-byte write,
// returns false.
bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void TwoLineReport(TGroupRun& run, const std::string& first, const std::string& second) {
  // Interactively both lines form one message; otherwise the first goes through Report and the
  // detail is logged as a task line.
  if (run.Interactive()) {
    run.Query().Error(first + "\r\n" + second);
  } else {
    run.Report(1, first, swNone);
    run.Log(LogTaskPrefix + second);
  }
}
}  // namespace

bool AppendStarterLog(const std::string& LogName, const std::vector<std::string>& Lines,
                      const std::function<void(int)>& Sleep) {
  // O_APPEND puts each write at the current end of the file, so earlier blocks stay; O_CLOEXEC
  // keeps the descriptor out of started programs.
  int fd = open(LogName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    // The hook replaces the real sleep, so tests need not wait.
    if (Sleep) Sleep(LogRetryMs);
    else std::this_thread::sleep_for(std::chrono::milliseconds(LogRetryMs));
    fd = open(LogName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
  }
  std::string text;
  // Each line is converted to the ANSI code page and ended with CR LF; the final empty line
  // separates runs.
  for (const std::string& line : Lines) text += Utf8ToAnsi(line) + "\r\n";
  text += "\r\n";
  const bool ok = WriteAll(fd, text);
  // The file is closed even after a failed write; true only when both the write and the close
  // succeeded.
  return close(fd) == 0 && ok;
}

void TerminatePrograms(TGroupRun& Run) {
  std::vector<TDesktopProgram> programs;
  std::string error;
  // If the window list cannot be read, one failure is reported and nothing is terminated.
  if (!ListDesktopPrograms(programs, error)) {
    TwoLineReport(Run, SafeFormat(Tr("Terminating of \"%s\" failed:"), {"_NET_CLIENT_LIST"}), error);
    return;
  }
  for (const TDesktopProgram& p : programs) {
    // The starter's own process is skipped so that it survives.
    if (p.Pid == getpid()) continue;
    if (!TerminateProgram(p.Pid, error))
      TwoLineReport(Run, SafeFormat(Tr("Terminating of \"%s\" failed:"), {p.Program}), error);
  }
}

bool ChooseEndAction(TStarterQuery& Query, TStarterCommandLine& CommandLine) {
  std::string groups;
  // The group names are joined with ", " for the caption, e.g. "Daily, Weekly".
  for (const std::string& g : ConfigGroupNames(CommandLine.ConfigList)) groups += (groups.empty() ? "" : ", ") + g;
  TSelectionRequest r;
  r.Title = "Arcavo";
  r.Caption = Tr("Start configurated backups as different user:") + "\r\n" + groups;
  r.Buttons = {Tr("Only backup"),     Tr("Backup + Standby"), Tr("Backup + Hibernate"),
               Tr("Backup + Logoff"), Tr("Backup + Restart"), Tr("Backup + Shutdown")};
  r.Option = Tr("Terminate all running programs before starting backups");
  const int answer = Query.Select(r);
  if (answer < 0) return false;
  // Bit 256 carries the check box and the low byte the button: 258 is "Backup + Hibernate" with
  // termination checked.
  CommandLine.TermProgs = (answer & 256) != 0;
  switch (answer & 0xFF) {
    case 1: CommandLine.SuspendMode = smStandby; break;
    case 2: CommandLine.SuspendMode = smHibernate; break;
    case 3: CommandLine.LogOffMode = dmLogOff; break;
    case 4: CommandLine.LogOffMode = dmRestart; break;
    case 5: CommandLine.LogOffMode = dmShutdown; break;
    default: break;  // "Only backup": the modes of the command line stay
  }
  return true;
}

void RunEndAction(const TStarterCommandLine& CommandLine, TStarterQuery& Query) {
  std::string error;
  // Only when no log-off mode is set is the suspend mode tried.
  if (CommandLine.LogOffMode != dmNone) {
    TSessionAction action;
    switch (CommandLine.LogOffMode) {
      case dmLogOff: action = saLogOff; break;
      case dmRestart: action = saRestart; break;
      case dmShutdown:
      case dmPowerOff: action = saShutdown; break;  // power-off is a plain shut-down
      default: return;
    }
    if (!RunSessionAction(action, error))
      Query.Error(LogErrorPrefix + Tr("Error on shutting down or logging off!") + "\r\n" + error);
  } else if (CommandLine.SuspendMode != smNone) {
    if (!RunSessionAction(CommandLine.SuspendMode == smHibernate ? saHibernate : saStandby, error))
      Query.Error(LogErrorPrefix + Tr("Error on suspending system!") + "\r\n" + error);
  }
}

TUnattendedResult RunUnattended(TStarterCommandLine& CommandLine, const TStarterSettings& Settings,
                                const TStarterIniLocation& Location, const TRunEnvironment& Env,
                                TStarterQuery& Query, const TUnattendedHooks& Hooks) {
  TUnattendedResult result;
  // The outcome is fixed here: without force the window opens, whatever happens below.
  result.Outcome = CommandLine.Force ? uoEnded : uoShowWindow;
  // A missing main program is reported even without force, and no log is produced.
  if (Env.MainProgramPath.empty()) {
    Query.Error(NotFoundOnSystemMessage(MainProgramFileName));
    return result;
  }
  if (!CommandLine.Force) return result;
  // Without anyone to ask, the end action stays as the command line says.
  if (CommandLine.ActPrompt && Query.CanAsk() && !ChooseEndAction(Query, CommandLine)) {
    result.Canceled = true;
    return result;
  }

  TGroupRun run(Query, Env, false);
  run.Log(Header());
  run.Log(LogStartPrefix + Tr("Start: ") + NowText());
  // Programs are terminated before the screen is locked and before any group starts.
  if (CommandLine.TermProgs) TerminatePrograms(run);
  if (CommandLine.FLockScreen) {
    std::string error;
    if (!RunSessionAction(saLock, error)) run.Report(1, error, swNone);
  }
  for (const std::string& name : ConfigGroupNames(CommandLine.ConfigList)) {
    // Unknown names are reported and skipped; the other groups still run.
    const int i = FindGroup(Settings.Groups, name);
    if (i < 0) {
      run.Report(1, Tr("Unknown group: ") + name, swNone);
      continue;
    }
    const TTaskProperties& group = Settings.Groups[static_cast<size_t>(i)];
    run.Log(LogGroupPrefix + Tr("Backup group:") + " " + name + " - " + Tr("User name: ") + group.User);
    // A cancelled group ends the loop, but the end lines, log file, mail and end action still
    // follow.
    if (!run.RunGroup(group)) {
      run.Log(LogErrorPrefix + Tr("Canceled by user"));
      result.Canceled = true;
      break;
    }
  }
  run.Log(LogStartPrefix + Tr("End") + ": " + NowText());
  const std::string endLine = EndActionLine(CommandLine);
  if (!endLine.empty()) run.Log(LogStartPrefix + endLine);

  // The log file is written before the end action, which may end the session.
  if (CommandLine.WriteLog) AppendStarterLog(Location.LogName, run.LogList(), Hooks.Sleep);
  if (Hooks.SendErrorMail && run.ErrCount() > 0) Hooks.SendErrorMail(run.LogList(), run.ErrCount());
  // Runs even after a cancelled group, using the modes as set at this point.
  RunEndAction(CommandLine, Query);
  result.ErrCount = run.ErrCount();
  result.LogList = run.LogList();
  return result;
}
