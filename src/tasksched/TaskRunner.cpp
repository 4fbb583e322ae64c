#include "tasksched/TaskRunner.h"

#include "tasksched/TaskAction.h"
#include "tasksched/IsoTimes.h"
#include "tasksched/TaskEnums.h"
#include "tasksched/TaskErrors.h"
#include "tasksched/TaskSchedule.h"
#include "tasksched/TaskXml.h"
#include "tasksched/WinTaskActions.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include <time.h>
#include <unistd.h>

namespace {
// Starts of a time trigger may come late by the random delay and systemd's
// accuracy; later than this grace they count as missed unless the task
// asks to run as soon as possible.
constexpr int LateGraceSeconds = 600;
// Boot and logon triggers fire when the system or the user's manager
// started this long ago at most (plus the trigger's delay).
constexpr double StartupGraceSeconds = 300;

void ForwardStop(int) { StopAction(); }

bool Alive(int pid) { return pid > 0 && pid != getpid() && (kill(pid, 0) == 0 || errno == EPERM); }

double SecondsSinceBoot() {
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// How long the parent (the user's service manager for a timer run) has been running.
double ParentAge() {
  std::ifstream in("/proc/" + std::to_string(getppid()) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return 1e18;
  std::istringstream fields(stat.substr(close + 2));
  std::string f;
  // Field 22 (start time in clock ticks) is the 20th after the name.
  for (int i = 0; i < 20 && fields >> f; ++i) {
  }
  const double ticks = std::strtod(f.c_str(), nullptr);
  return SecondsSinceBoot() - ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

bool StartupTriggerDue(const TTaskDefinition& def) {
  for (const TTaskTriggerData& t : def.Triggers) {
    if (!t.Enabled) continue;
    const TWinTaskTriggerType type = TriggerTypeFromPlatform(t.Type);
    const double limit = IsoDurationToSeconds(t.Delay) + StartupGraceSeconds;
    if (type == ttBoot && SecondsSinceBoot() <= limit) return true;
    if (type == ttLogon && ParentAge() <= limit) return true;
  }
  return false;
}

// A default route on any interface.
bool NetworkAvailable() {
  std::ifstream in("/proc/net/route");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string iface, dest;
    f >> iface >> dest;
    if (dest == "00000000" && iface != "lo") return true;
  }
  return false;
}

int MaxRandomDelay(const TTaskDefinition& def) {
  int d = 0;
  for (const TTaskTriggerData& t : def.Triggers) d = std::max(d, IsoDurationToSeconds(t.RandomDelay));
  return d;
}

}  // namespace

TRunnerResult RunTask(const TTaskStore& store, const std::string& path, TRunnerMode mode) {
  TRunnerResult r;
  std::string folder, name, xml, error;
  SplitTaskPath(path, folder, name);
  TTaskDefinition def;
  if (const int err = store.ReadXml(folder, name, xml)) {
    r.Result = static_cast<int32_t>(TaskErrFromWin32(err == ENOENT ? 2 : 5));
    r.Message = store.XmlPath(folder, name) + ": " + std::strerror(err);
    return r;
  }
  if (const uint32_t code = TaskFromXml(xml, def, error)) {
    r.Result = static_cast<int32_t>(code);
    r.Message = error;
    return r;
  }
  const int action = [&] {
    for (size_t i = 0; i < def.Actions.size(); ++i)
      if (ActionTypeFromPlatform(def.Actions[i].Type) == taExec) return static_cast<int>(i);
    return -1;
  }();

  const TDateTime now = NowDateTime();
  {
    TStateLock lock(store, folder, name);
    TStoredRunState state = store.ReadState(folder, name);
    auto skip = [&](const std::string& why) {
      r.Message = why;
      if (state.Pid == getpid()) state.Pid = 0;
      store.WriteState(folder, name, state);
      return r;
    };
    if (mode == TRunnerMode::Timer) {
      const TDateTime lastCheck = state.LastCheck;
      state.LastCheck = now;
      if (!def.Settings.Enabled) return skip("disabled");
      const TDateTime due = DueRunTime(def, lastCheck, now + 1.0 / 86400);
      if (due == 0 && !StartupTriggerDue(def)) return skip("not due");
      if (due != 0 && (now - due) * 86400 > MaxRandomDelay(def) + LateGraceSeconds && !def.Settings.StartWhenAvailable) {
        ++state.MissedRuns;
        return skip("missed");
      }
      if (def.Settings.RunOnlyIfNetworkAvailable && !NetworkAvailable()) return skip("no network");
    }
    if (Alive(state.Pid)) {
      switch (InstancesFromPlatform(def.Settings.MultipleInstances)) {
        case miParallel: break;
        case miStopExisting: kill(state.Pid, SIGTERM); break;
        // A queue of one: the run that comes while one runs is dropped
        // like a new instance is, which keeps the runner from waiting.
        default: return skip("already running");
      }
    }
    if (action < 0) {
      state.LastRunTime = now;
      state.LastResult = static_cast<int32_t>(TaskErrCannotStart);
      r.Result = state.LastResult;
      return skip("no program to start");
    }
    state.Pid = getpid();
    state.LastRunTime = now;
    state.LastResult = TaskResultRunning;
    store.WriteState(folder, name, state);
  }

  r.Started = true;
  r.Result = RunExecAction(def.Actions[static_cast<size_t>(action)]);
  // A task deleted while it ran gets no run state back.
  if (!store.Exists(folder, name)) return r;
  TStateLock lock(store, folder, name);
  TStoredRunState state = store.ReadState(folder, name);
  if (state.Pid == getpid()) state.Pid = 0;
  state.LastResult = r.Result;
  store.WriteState(folder, name, state);
  return r;
}

int RunnerMain(const std::vector<std::string>& args) {
  TRunnerMode mode = TRunnerMode::Demand;
  std::vector<std::string> rest;
  for (const std::string& a : args) {
    if (a == "--timer") mode = TRunnerMode::Timer;
    else rest.push_back(a);
  }
  if (rest.size() != 2) {
    std::fprintf(stderr, "usage: %s [--timer] STORE TASKPATH\n", RunnerProgram);
    return 2;
  }
  struct sigaction sa {};
  sa.sa_handler = ForwardStop;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  const TRunnerResult r = RunTask(TTaskStore(rest[0]), rest[1], mode);
  if (!r.Started) {
    if (!r.Message.empty()) std::fprintf(stderr, "%s: %s\n", rest[1].c_str(), r.Message.c_str());
    return r.Result == 0 ? 0 : 2;
  }
  return r.Result == 0 ? 0 : 1;
}
