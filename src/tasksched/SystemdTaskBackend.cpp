/*
 * Keeps task definitions as XML files in a task store and mirrors each enabled task into a user
 * service unit, plus a timer when the unit files call for one, through systemctl --user.
 * Registration writes the store first and then the units, and restores the store if a unit file
 * cannot be written. A run on demand starts the runner program detached, and the pid kept in the
 * task's state file tells whether it is running. Errors are thrown as ETaskSchedulerError;
 * refusals by the service manager are only recorded for StatusText.
 */
#include "tasksched/SystemdTaskBackend.h"

#include "common/base/AtomicFile.h"
#include "common/base/CommandRunner.h"
#include "common/base/SafeFormat.h"
#include "common/base/StrUtils.h"
#include "common/base/Translate.h"
#include "common/fs/FileUtils.h"
#include "platform/SpecialFolders.h"
#include "platform/SystemInfo.h"
#include "tasksched/SystemdUnits.h"
#include "tasksched/TaskAction.h"
#include "tasksched/TaskErrors.h"
#include "tasksched/TaskRunner.h"
#include "tasksched/TaskSchedule.h"
#include "tasksched/TaskXml.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <pwd.h>
#include <signal.h>

namespace {
// Every systemctl and loginctl call is given 15 seconds.
constexpr int ManagerTimeoutMs = 15000;
constexpr uint32_t TaskErrTaskDisabled = 0x80041326;  // SCHED_E_TASK_DISABLED

// An empty message takes the code's standard text.
[[noreturn]] void Fail(uint32_t code, const std::string& message = {}) {
  throw ETaskSchedulerError(message.empty() ? TaskErrorText(code) : message, code);
}

void FailErrno(int err, const std::string& path) {
  // Zero means success, so callers can pass a returned error number straight in. ENOENT,
  // EACCES/EPERM and all other errors map to three fixed platform codes.
  if (err == 0) return;
  Fail(TaskErrFromWin32(err == ENOENT ? 2 : err == EACCES || err == EPERM ? 5 : 0x1F),
       path + ": " + std::strerror(err));
}

// A name that is one file name of the store and one unit name.
void CheckName(const std::string& name) {
  // The name becomes both a file name in the store and part of a unit name. It must have no
  // separators, must not be "." or "..", must be at most 200 bytes, and (checked below) must
  // contain no control characters.
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos ||
      name.size() > 200)
    Fail(TaskErrInvalidArg, SafeFormat(TrUnits("Invalid task name \"%s\""), {name}));
  for (unsigned char c : name)
    if (c < 0x20) Fail(TaskErrInvalidArg, SafeFormat(TrUnits("Invalid task name \"%s\""), {name}));
}

// "HOST\user" or "user" -> "user".
std::string AccountName(const std::string& user) {
  const size_t slash = user.find_last_of('\\');
  // "HOST\me" gives "me"; a name without a backslash is kept whole.
  return slash == std::string::npos ? user : user.substr(slash + 1);
}

// Signal 0 only tests whether the process exists, and EPERM means it exists under another user. A
// pid of 0 or below counts as not running.
bool Alive(int pid) { return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM); }
}  // namespace

TSystemdSetup TSystemdSetup::Default() {
  TSystemdSetup s;
  s.StoreRoot = TTaskStore::DefaultRoot();
  s.UnitDir = SpecialFolder(TSpecialFolder::AppData) + "/systemd/user";
  // ARCAVO_SYSTEMCTL and ARCAVO_LOGINCTL, when set, replace the commands that are run.
  const std::string systemctl = GetEnv("ARCAVO_SYSTEMCTL");
  s.Systemctl = systemctl.empty() ? "systemctl" : systemctl;
  const std::string loginctl = GetEnv("ARCAVO_LOGINCTL");
  s.Loginctl = loginctl.empty() ? "loginctl" : loginctl;
  const std::string exe = ExecutablePath();
  const size_t slash = exe.find_last_of('/');
  const std::string dir = slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
  // Beside the program in a build tree, in lib/arcavo when installed.
  s.Runner = dir + "/" + RunnerProgram;
  if (!FileExists(s.Runner)) s.Runner = dir + "/../lib/arcavo/" + RunnerProgram;
  s.UserName = ::UserName();
  return s;
}

TSystemdTaskBackend::TSystemdTaskBackend(TSystemdSetup setup) : FSetup(std::move(setup)), FStore(FSetup.StoreRoot) {}

bool TSystemdTaskBackend::Systemctl(const std::vector<std::string>& args) {
  std::vector<std::string> argv{FSetup.Systemctl, "--user"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string out;
  // A refusal does not throw: the command line is kept for StatusText and the caller gets false.
  if (RunCommand(argv, out, ManagerTimeoutMs)) return true;
  std::string line = "systemctl --user";
  for (const std::string& a : args) line += " " + a;
  FManagerErrors.push_back(line);
  return false;
}

uint32_t TSystemdTaskBackend::Connect() {
  // Only makes sure the store root exists; whether the manager can be reached is probed separately
  // by IsRunning.
  if (!ForceDirectories(FSetup.StoreRoot)) return TaskErrFromWin32(errno == ENOENT ? 3 : 5);
  return 0;
}

bool TSystemdTaskBackend::IsRunning() {
  if (FReachable < 0) {
    std::string out;
    // The probe runs once, and its 0 or 1 result is reused for the object's lifetime.
    FReachable = RunCommand({FSetup.Systemctl, "--user", "show", "--property=Version"}, out, ManagerTimeoutMs) ? 1 : 0;
  }
  return FReachable == 1;
}

std::string TSystemdTaskBackend::StatusText() {
  std::string text;
  if (!IsRunning())
    text = TrUnits("No user service manager is reachable: tasks are stored and can be run on demand, "
                   "but they do not start by themselves.");
  else if (!FManagerErrors.empty())
    text = SafeFormat(TrUnits("The user service manager refused \"%s\""), {FManagerErrors.back()});
  // Linger warnings follow, one per line.
  for (const std::string& w : FWarnings) text += (text.empty() ? "" : "\n") + w;
  return text;
}

std::vector<TRegisteredTaskInfo> TSystemdTaskBackend::GetTasks(const std::string& folder,
                                                              std::vector<std::string>& Skipped) {
  std::vector<TRegisteredTaskInfo> tasks;
  // A file that cannot be read or parsed is added to Skipped with its path and reason instead of
  // failing the whole listing.
  for (const std::string& name : FStore.TaskNames(folder)) {
    std::string xml, error;
    TTaskDefinition def;
    const int err = FStore.ReadXml(folder, name, xml);
    if (err != 0) {
      Skipped.push_back(FStore.XmlPath(folder, name) + ": " + std::strerror(err));
      continue;
    }
    if (TaskFromXml(xml, def, error) != 0) {
      Skipped.push_back(FStore.XmlPath(folder, name) + ": " + error);
      continue;
    }
    tasks.push_back({name, JoinTaskPath(folder, name), std::move(def)});
  }
  return tasks;
}

std::vector<std::string> TSystemdTaskBackend::GetFolders(const std::string& folder) {
  return FStore.FolderNames(folder);
}

void TSystemdTaskBackend::CreateFolder(const std::string& folder, const std::string& name) {
  CheckName(name);
  // When ForceDirectories leaves errno at 0, EACCES is reported.
  if (!ForceDirectories(FStore.FolderDir(JoinTaskPath(folder, name)))) FailErrno(errno ? errno : EACCES, name);
}

void TSystemdTaskBackend::DeleteFolder(const std::string& folder, const std::string& name) {
  CheckName(name);
  const std::string dir = FStore.FolderDir(JoinTaskPath(folder, name));
  if (!DirectoryExists(dir)) Fail(TaskErrFromWin32(3));
  // A folder that still holds tasks is refused before any removal is tried.
  if (!FStore.TaskNames(JoinTaskPath(folder, name)).empty()) Fail(TaskErrFromWin32(145));
  if (const int err = RemoveDir(dir)) Fail(TaskErrFromWin32(static_cast<uint32_t>(err)));
}

void TSystemdTaskBackend::CheckAccount(const std::string& user) {
  const std::string account = AccountName(user);
  // An empty account or the current user's own name passes. Any other known account is refused
  // with access denied, and an unknown one with account unknown.
  if (account.empty() || account == FSetup.UserName) return;
  if (!getpwnam(account.c_str()))
    Fail(TaskErrAccountUnknown, SafeFormat(TrUnits("The account \"%s\" is not known on this computer"), {user}));
  Fail(TaskErrAccessDenied,
       SafeFormat(TrUnits("Tasks can only run as the user who registers them; a task for \"%s\" would need "
                          "administrator rights"),
                  {user}));
}

void TSystemdTaskBackend::InstallUnits(const std::string& path, const TTaskDefinition& def) {
  const std::string stem = TaskUnitName(path);
  const std::string timer = FSetup.UnitDir + "/" + stem + ".timer", service = FSetup.UnitDir + "/" + stem + ".service";
  const bool hadTimer = FileExists(timer);
  // The old timer is disabled and stopped while its file still exists.
  if (hadTimer) Systemctl({"disable", "--now", stem + ".timer"});
  std::remove(timer.c_str());
  // A disabled task keeps no unit files at all, and the reload lets the manager drop them.
  if (!def.Settings.Enabled) {
    std::remove(service.c_str());
    Systemctl({"daemon-reload"});
    return;
  }
  const TUnitFiles units = UnitFilesOf(path, def, FSetup.Runner, FSetup.StoreRoot);
  if (!ForceDirectories(FSetup.UnitDir)) FailErrno(errno ? errno : EACCES, FSetup.UnitDir);
  // Unit files are written atomically, service first. A write error throws, and RegisterTask turns
  // that into a rollback.
  FailErrno(AtomicWriteFile(service, units.Service), service);
  if (units.HasTimer) FailErrno(AtomicWriteFile(timer, units.Timer), timer);
  // The reload comes before enabling so the manager sees the new files; StartNow also starts the
  // timer at once.
  Systemctl({"daemon-reload"});
  if (units.HasTimer) {
    if (units.StartNow) Systemctl({"enable", "--now", stem + ".timer"});
    else Systemctl({"enable", stem + ".timer"});
  }
}

void TSystemdTaskBackend::RemoveUnits(const std::string& path) {
  const std::string stem = TaskUnitName(path);
  const std::string timer = FSetup.UnitDir + "/" + stem + ".timer", service = FSetup.UnitDir + "/" + stem + ".service";
  // The reload runs only when a unit file existed.
  const bool any = FileExists(timer) || FileExists(service);
  if (FileExists(timer)) Systemctl({"disable", "--now", stem + ".timer"});
  std::remove(timer.c_str());
  std::remove(service.c_str());
  if (any) Systemctl({"daemon-reload"});
}

void TSystemdTaskBackend::EnsureLinger() {
  std::string out;
  // Does nothing when linger is already on. If enabling it is refused, that becomes a warning in
  // StatusText, not an error.
  if (RunCommand({FSetup.Loginctl, "show-user", FSetup.UserName, "--property=Linger"}, out, ManagerTimeoutMs) &&
      out.find("Linger=yes") != std::string::npos)
    return;
  if (RunCommand({FSetup.Loginctl, "enable-linger", FSetup.UserName}, out, ManagerTimeoutMs)) return;
  FWarnings.push_back(
      TrUnits("Running tasks while you are logged off was refused (loginctl enable-linger): they run only while "
              "you are logged on."));
}

void TSystemdTaskBackend::RegisterTask(const std::string& folder, const std::string& name, const TTaskDefinition& def,
                                       const std::string& user, const std::string& password) {
  (void)password;  // the same account needs none; it is never stored
  CheckName(name);
  // Both the registering account and the definition's principal must be the current user.
  CheckAccount(user);
  CheckAccount(def.Principal.UserId);
  const std::string existing = FStore.FindName(folder, name);
  // An existing entry's stored name is reused, so the new definition overwrites that entry.
  const std::string stored = existing.empty() ? name : existing;
  const std::string path = JoinTaskPath(folder, stored);
  std::string oldXml;
  // Counts as a replacement only when the old XML could be read, since only then can a failure
  // restore it.
  const bool replacing = !existing.empty() && FStore.ReadXml(folder, stored, oldXml) == 0;
  {
    // The lock is held while the definition and its state are written together.
    TStateLock lock(FStore, folder, stored);
    FailErrno(FStore.WriteXml(folder, stored, TaskToXml(def)), FStore.XmlPath(folder, stored));
    // Starts before now were not this task's to make up for.
    TStoredRunState state = FStore.ReadState(folder, stored);
    state.LastCheck = NowDateTime();
    FailErrno(FStore.WriteState(folder, stored, state), FStore.StatePath(folder, stored));
  }
  // Only unit-file write errors throw out of InstallUnits; systemctl refusals leave the
  // registration standing.
  try {
    InstallUnits(path, def);
  } catch (const ETaskSchedulerError&) {
    // A registration that failed leaves the task as it was.
    if (replacing) FStore.WriteXml(folder, stored, oldXml);
    else FStore.Remove(folder, stored);
    throw;
  }
  const int logon = def.Principal.LogonType;
  // Linger is requested only for enabled tasks with a password, S4U or token-password logon.
  if (def.Settings.Enabled && (logon == ltPassword || logon == ltS4U || logon == ltTokenPassword)) EnsureLinger();
}

void TSystemdTaskBackend::DeleteTask(const std::string& folder, const std::string& name) {
  const std::string stored = FStore.FindName(folder, name);
  if (stored.empty()) Fail(TaskErrTaskNotFound);
  // The units are removed before the store entry.
  RemoveUnits(JoinTaskPath(folder, stored));
  FailErrno(FStore.Remove(folder, stored), FStore.XmlPath(folder, stored));
}

TTaskDefinition TSystemdTaskBackend::ReadDefinition(const std::string& folder, const std::string& name) {
  std::string xml;
  const int err = FStore.ReadXml(folder, name, xml);
  // A missing file reads as task-not-found; other read errors go through FailErrno, and 0 passes.
  if (err == ENOENT) Fail(TaskErrTaskNotFound);
  FailErrno(err, FStore.XmlPath(folder, name));
  return TaskDefinitionFromXml(xml);
}

TTaskRunState TSystemdTaskBackend::RunState(const std::string& path) {
  std::string folder, name;
  SplitTaskPath(path, folder, name);
  const TTaskDefinition def = ReadDefinition(folder, name);
  const TStoredRunState stored = FStore.ReadState(folder, name);
  TTaskRunState s;
  // A live runner pid shows as running even for a disabled task; otherwise Enabled picks ready or
  // disabled.
  s.State = StatusToPlatform(Alive(stored.Pid) ? tsRunning : def.Settings.Enabled ? tsReady : tsDisabled);
  s.LastRunTime = stored.LastRunTime;
  s.LastTaskResult = stored.LastResult;
  // The next run is computed from the definition on each call, not stored.
  s.NextRunTime = NextRunTime(def, NowDateTime());
  s.NumberOfMissedRuns = stored.MissedRuns;
  return s;
}

void TSystemdTaskBackend::SetEnabled(const std::string& path, bool enabled) {
  std::string folder, name;
  SplitTaskPath(path, folder, name);
  TTaskDefinition def = ReadDefinition(folder, name);
  // An unchanged state writes nothing and leaves the units alone.
  if (def.Settings.Enabled == enabled) return;
  def.Settings.Enabled = enabled;
  FailErrno(FStore.WriteXml(folder, name, TaskToXml(def)), FStore.XmlPath(folder, name));
  if (enabled) {
    TStateLock lock(FStore, folder, name);
    TStoredRunState state = FStore.ReadState(folder, name);
    // As at registration, enabling moves LastCheck to now.
    state.LastCheck = NowDateTime();
    FStore.WriteState(folder, name, state);
  }
  // Rewrites the units, or removes them when disabling.
  InstallUnits(path, def);
}

void TSystemdTaskBackend::Run(const std::string& path) {
  std::string folder, name;
  SplitTaskPath(path, folder, name);
  const TTaskDefinition def = ReadDefinition(folder, name);
  if (!def.Settings.Enabled) Fail(TaskErrTaskDisabled, TrUnits("The task is disabled"));
  if (!def.Settings.AllowDemandStart) Fail(TaskErrCannotStart);
  // The runner waits for this lock before it records itself, so the pid
  // written here is never written over a finished run.
  TStateLock lock(FStore, folder, name);
  TStoredRunState state = FStore.ReadState(folder, name);
  const TMultipleInstances policy = InstancesFromPlatform(def.Settings.MultipleInstances);
  // While a run is live, only the parallel and stop-existing policies start another; any other
  // policy returns without starting or failing.
  if (Alive(state.Pid) && policy != miParallel && policy != miStopExisting) return;  // already running
  std::string error;
  // The runner receives the store root and the task path.
  const int pid = StartDetachedArgs({FSetup.Runner, FSetup.StoreRoot, path}, error);
  if (pid <= 0) Fail(TaskErrCannotStart, SafeFormat(TrUnits("Could not start \"%s\": %s"), {FSetup.Runner, error}));
  state.Pid = pid;
  FStore.WriteState(folder, name, state);
}

void TSystemdTaskBackend::Stop(const std::string& path) {
  std::string folder, name;
  SplitTaskPath(path, folder, name);
  // The definition is read only for its not-found error.
  ReadDefinition(folder, name);
  const TStoredRunState state = FStore.ReadState(folder, name);
  if (!Alive(state.Pid)) Fail(TaskErrNotRunning);
  // Sends SIGTERM and returns without waiting for the run to end.
  if (kill(state.Pid, SIGTERM) != 0) FailErrno(errno, path);
}

std::string TSystemdTaskBackend::XmlOf(const TTaskDefinition& def) { return TaskToXml(def); }
TTaskDefinition TSystemdTaskBackend::DefinitionFromXml(const std::string& xml) { return TaskDefinitionFromXml(xml); }
