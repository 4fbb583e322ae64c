/*
 * Keeps tasks and folder paths in vectors. Every operation that goes through Check is logged in
 * Calls and may throw a failure armed by FailNext. Put and Find let a test set up and inspect
 * tasks without being recorded.
 */
#include "tasksched/MemoryTaskBackend.h"

#include "common/base/StrUtils.h"
#include "tasksched/TaskErrors.h"
#include "tasksched/TaskSchedule.h"
#include "tasksched/TaskStore.h"
#include "tasksched/TaskXml.h"

#include <algorithm>

void TMemoryTaskBackend::Check(const std::string& operation, const std::string& argument) {
  // The call is logged before the failure check, so a failed call still appears in Calls.
  Calls.push_back(argument.empty() ? operation : operation + " " + argument);
  const auto it = FFailures.find(operation);
  if (it == FFailures.end()) return;
  // The entry is copied before erasing, because the iterator's pair goes with the entry; each
  // armed failure fires only once.
  const auto failure = it->second;
  FFailures.erase(it);
  throw ETaskSchedulerError(failure.second, failure.first);
}

void TMemoryTaskBackend::FailNext(const std::string& operation, uint32_t code, const std::string& message) {
  // Arming the same operation again replaces the pending failure rather than queueing a second
  // one.
  FFailures[operation] = {code, message};
}

uint32_t TMemoryTaskBackend::Connect() {
  try {
    // Connect reports an armed failure as a return code instead of throwing.
    Check("Connect", "");
  } catch (const ETaskSchedulerError& e) {
    return e.Code;
  }
  return 0;
}

TMemoryTaskBackend::TTask* TMemoryTaskBackend::Find(const std::string& path) {
  for (TTask& t : FTasks)
    if (SameText(JoinTaskPath(t.Folder, t.Name), path)) return &t;
  return nullptr;
}

TMemoryTaskBackend::TTask& TMemoryTaskBackend::Put(const std::string& name, const TTaskDefinition& def,
                                                   const std::string& folder) {
  // An existing task is replaced in place and keeps its stored name spelling; a new one starts
  // with empty state and no account.
  TTask* t = Find(JoinTaskPath(folder, name));
  if (!t) {
    FTasks.push_back({folder, name, def, {}, {}, {}});
    t = &FTasks.back();
  }
  t->Definition = def;
  // The state always follows Enabled here, so a task marked running by Run drops back to ready or
  // disabled.
  t->State.State = def.Settings.Enabled ? StatusToPlatform(tsReady) : StatusToPlatform(tsDisabled);
  return *t;
}

std::vector<TRegisteredTaskInfo> TMemoryTaskBackend::GetTasks(const std::string& folder,
                                                             std::vector<std::string>& Skipped) {
  Check("GetTasks", folder);
  Skipped = SkippedLines;
  std::vector<TRegisteredTaskInfo> out;
  // Only tasks directly in the folder count, matched case-insensitively; tasks in subfolders are
  // left out.
  for (const TTask& t : FTasks)
    if (SameText(t.Folder, folder)) out.push_back({t.Name, JoinTaskPath(t.Folder, t.Name), t.Definition});
  return out;
}

std::vector<std::string> TMemoryTaskBackend::GetFolders(const std::string& folder) {
  Check("GetFolders", folder);
  std::vector<std::string> out;
  // Lists direct children only: a stored path counts when its parent equals folder, and entries
  // with an empty name are skipped.
  for (const std::string& f : FFolders) {
    std::string parent, name;
    SplitTaskPath(f, parent, name);
    if (!name.empty() && SameText(parent, folder)) out.push_back(name);
  }
  return out;
}

void TMemoryTaskBackend::CreateFolder(const std::string& folder, const std::string& name) {
  Check("CreateFolder", JoinTaskPath(folder, name));
  FFolders.push_back(JoinTaskPath(folder, name));
}

void TMemoryTaskBackend::DeleteFolder(const std::string& folder, const std::string& name) {
  const std::string path = JoinTaskPath(folder, name);
  Check("DeleteFolder", path);
  const auto it = std::find_if(FFolders.begin(), FFolders.end(), [&](const std::string& f) { return SameText(f, path); });
  // Uses the same not-found code as a missing task.
  if (it == FFolders.end()) throw ETaskSchedulerError(TaskErrorText(TaskErrTaskNotFound), TaskErrTaskNotFound);
  FFolders.erase(it);
}

void TMemoryTaskBackend::RegisterTask(const std::string& folder, const std::string& name, const TTaskDefinition& def,
                                      const std::string& user, const std::string& password) {
  Check("RegisterTask", JoinTaskPath(folder, name));
  TTask* existing = Find(JoinTaskPath(folder, name));
  // Reusing the existing name keeps its case when the caller spells it differently.
  TTask& t = Put(existing ? existing->Name : name, def, folder);
  // The account and password are kept only for tests to inspect.
  t.User = user;
  t.Password = password;
}

void TMemoryTaskBackend::DeleteTask(const std::string& folder, const std::string& name) {
  const std::string path = JoinTaskPath(folder, name);
  Check("DeleteTask", path);
  const auto it = std::find_if(FTasks.begin(), FTasks.end(),
                               [&](const TTask& t) { return SameText(JoinTaskPath(t.Folder, t.Name), path); });
  if (it == FTasks.end()) throw ETaskSchedulerError(TaskErrorText(TaskErrTaskNotFound), TaskErrTaskNotFound);
  FTasks.erase(it);
}

namespace {
TMemoryTaskBackend::TTask& Existing(TMemoryTaskBackend::TTask* t) {
  if (!t) throw ETaskSchedulerError(TaskErrorText(TaskErrTaskNotFound), TaskErrTaskNotFound);
  return *t;
}
}  // namespace

TTaskRunState TMemoryTaskBackend::RunState(const std::string& path) {
  // RunState does not go through Check, so it is never logged and FailNext cannot make it fail.
  TTask& t = Existing(Find(path));
  TTaskRunState s = t.State;
  // A NextRunTime left at 0 is computed from the definition at the current time.
  if (s.NextRunTime == 0) s.NextRunTime = NextRunTime(t.Definition, NowDateTime());
  return s;
}

void TMemoryTaskBackend::SetEnabled(const std::string& path, bool enabled) {
  // Logged as, for example, "SetEnabled \Task on".
  Check("SetEnabled", path + (enabled ? " on" : " off"));
  TTask& t = Existing(Find(path));
  t.Definition.Settings.Enabled = enabled;
  // A running task stays running; the enabled state shows once Stop ends it.
  if (t.State.State != StatusToPlatform(tsRunning))
    t.State.State = StatusToPlatform(enabled ? tsReady : tsDisabled);
}

void TMemoryTaskBackend::Run(const std::string& path) {
  Check("Run", path);
  TTask& t = Existing(Find(path));
  t.State.State = StatusToPlatform(tsRunning);
  // A fixed RunTime gives tests a predictable LastRunTime.
  t.State.LastRunTime = RunTime != 0 ? RunTime : NowDateTime();
}

void TMemoryTaskBackend::Stop(const std::string& path) {
  Check("Stop", path);
  TTask& t = Existing(Find(path));
  // Stopping a task that is not running fails with the not-running code.
  if (t.State.State != StatusToPlatform(tsRunning)) throw ETaskSchedulerError(TaskErrorText(TaskErrNotRunning), TaskErrNotRunning);
  t.State.State = StatusToPlatform(t.Definition.Settings.Enabled ? tsReady : tsDisabled);
}

std::string TMemoryTaskBackend::XmlOf(const TTaskDefinition& def) { return TaskToXml(def); }

TTaskDefinition TMemoryTaskBackend::DefinitionFromXml(const std::string& xml) { return TaskDefinitionFromXml(xml); }
