/*
 * Connects a scheduler to a task backend and shows one folder at a time. The scheduler builds a
 * TWinTaskFolder for its path; the folder lists tasks and subfolders from the backend and wraps
 * each task in a TWinRegisteredTask that owns a TWinTask over the returned definition. Folder
 * changes run through Guarded, which keeps a backend ETaskSchedulerError in the folder's error
 * fields, and each successful change is followed by a Refresh that rebuilds every wrapper.
 */
#include "tasksched/WinTaskScheduler.h"

#include "common/LocaleFormats.h"
#include "common/base/StrUtils.h"
#include "common/base/Translate.h"
#include "tasksched/IsoTimes.h"
#include "tasksched/SystemdTaskBackend.h"
#include "tasksched/TaskStore.h"

namespace {
// Times before 2000-01-01, including 0, give an empty text instead of a date.
std::string TimeText(TDateTime dt) {
  return dt < EncodeDateTime(2000, 1, 1) ? std::string() : LocaleDateTimeText(dt);
}
}  // namespace

TWinRegisteredTask::TWinRegisteredTask(ITaskBackend& backend, TRegisteredTaskInfo info)
    : FBackend(&backend), FTaskName(std::move(info.Name)), FPath(std::move(info.Path)),
      FTask(std::make_unique<TWinTask>(std::move(info.Definition), &backend)) {}

// Read from the definition loaded at the last refresh, not from the backend.
bool TWinRegisteredTask::Enabled() const { return FTask->Definition().Settings.Enabled; }

void TWinRegisteredTask::SetEnabled(bool v) {
  // The backend is changed first; if it raises, the cached flag keeps its old value.
  FBackend->SetEnabled(FPath, v);
  FTask->Definition().Settings.Enabled = v;
}

// Each run-state property queries RunState anew, so two properties read in turn may come from
// different states.
TWinTaskStatus TWinRegisteredTask::Status() const { return StatusFromPlatform(FBackend->RunState(FPath).State); }
std::string TWinRegisteredTask::StatusAsString() const { return StatusText(Status()); }
int32_t TWinRegisteredTask::LastResult() const { return FBackend->RunState(FPath).LastTaskResult; }
TDateTime TWinRegisteredTask::LastRunTime() const { return FBackend->RunState(FPath).LastRunTime; }
TDateTime TWinRegisteredTask::NextRunTime() const { return FBackend->RunState(FPath).NextRunTime; }
std::string TWinRegisteredTask::LastRunTimeAsString() const { return TimeText(LastRunTime()); }
std::string TWinRegisteredTask::NextRunTimeAsString() const { return TimeText(NextRunTime()); }
int TWinRegisteredTask::NumberOfMissedRuns() const { return FBackend->RunState(FPath).NumberOfMissedRuns; }
void TWinRegisteredTask::Run() { FBackend->Run(FPath); }
void TWinRegisteredTask::Stop() { FBackend->Stop(FPath); }

std::string TWinRegisteredTask::Path() const {
  if (FPath.size() >= 2 && FPath.front() == '"' && FPath.back() == '"') return FPath.substr(1, FPath.size() - 2);
  return FPath;
}

std::string TWinRegisteredTask::Xml() const { return FTask->XmlText(); }
void TWinRegisteredTask::Refresh() { FTask->Refresh(); }

std::string TWinTaskSubFolder::Name() const {
  std::string folder, name;
  SplitTaskPath(FPath, folder, name);
  return name;
}

TWinTaskFolder::TWinTaskFolder(ITaskBackend& backend, std::string path) : FBackend(&backend), FPath(std::move(path)) {}

void TWinTaskFolder::ClearError() {
  FErrMsg.clear();
  FErrorCode = 0;
}

void TWinTaskFolder::SetError(const ETaskSchedulerError& e) {
  FErrMsg = e.what();
  FErrorCode = e.Code;
}

// The lists are emptied before reading, so after an error they hold only what was read before it;
// e.g. when listing folders fails, the tasks stay listed with no folders.
uint32_t TWinTaskFolder::Refresh() {
  ClearError();
  FTasks.clear();
  FFolders.clear();
  FSkipped.clear();
  try {
    for (TRegisteredTaskInfo& info : FBackend->GetTasks(FPath, FSkipped)) {
      if (info.Definition.Settings.Hidden) continue;  // hidden tasks are not listed
      FTasks.push_back(std::make_unique<TWinRegisteredTask>(*FBackend, std::move(info)));
      // The index counts only listed tasks, because hidden ones were skipped above.
      FTasks.back()->SetTaskIndex(static_cast<int>(FTasks.size()) - 1);
    }
    for (const std::string& name : FBackend->GetFolders(FPath))
      FFolders.push_back(std::make_unique<TWinTaskSubFolder>(JoinTaskPath(FPath, name)));
  } catch (const ETaskSchedulerError& e) {
    SetError(e);
    return e.Code;
  }
  return 0;
}

std::string TWinTaskFolder::FolderName() const {
  std::string folder, name;
  SplitTaskPath(FPath, folder, name);
  return name;
}

int TWinTaskFolder::IndexOfTask(const std::string& name) const {
  for (size_t i = 0; i < FTasks.size(); ++i)
    if (SameText(FTasks[i]->TaskName(), name)) return static_cast<int>(i);
  return -1;
}

int TWinTaskFolder::IndexOfFolder(const std::string& name) const {
  for (size_t i = 0; i < FFolders.size(); ++i)
    if (SameText(FFolders[i]->Name(), name)) return static_cast<int>(i);
  return -1;
}

// Only ETaskSchedulerError is caught; any other exception reaches the caller with the error fields
// already cleared.
bool TWinTaskFolder::Guarded(const std::function<void()>& Operation) {
  ClearError();
  try {
    Operation();
  } catch (const ETaskSchedulerError& e) {
    SetError(e);
    return false;
  }
  return true;
}

int TWinTaskFolder::RegisterTask(const std::string& name, TWinTask& task, const std::string& password,
                                 const std::string& user) {
  const TLogonType logon = task.LogonType();
  // An interactive token carries no credentials; a service account no password.
  const std::string sendUser = logon == ltToken ? std::string() : user;
  // E.g. for ltService the user is sent with an empty password; for ltToken both are sent empty.
  const std::string sendPassword = logon == ltToken || logon == ltService ? std::string() : password;
  if (!Guarded([&] { FBackend->RegisterTask(FPath, name, task.Definition(), sendUser, sendPassword); })) return -1;
  // A task whose settings mark it hidden is left out by Refresh, so this returns -1 for it even
  // though registration succeeded.
  return Refresh() == 0 ? IndexOfTask(name) : -1;
}

bool TWinTaskFolder::DeleteTask(const std::string& name) {
  // && keeps a failed delete from refreshing, so its error stays; after a successful delete the
  // result is that of the refresh.
  return Guarded([&] { FBackend->DeleteTask(FPath, name); }) && Refresh() == 0;
}

int TWinTaskFolder::CreateFolder(const std::string& name) {
  if (!Guarded([&] { FBackend->CreateFolder(FPath, name); })) return -1;
  return Refresh() == 0 ? IndexOfFolder(name) : -1;
}

bool TWinTaskFolder::DeleteFolder(const std::string& name) {
  return Guarded([&] { FBackend->DeleteFolder(FPath, name); }) && Refresh() == 0;
}

TWinTaskScheduler::TWinTaskScheduler(std::shared_ptr<ITaskBackend> backend) : FBackend(std::move(backend)) {}

uint32_t TWinTaskScheduler::Init() {
  // On a failed connect no folder is built, and TaskFolder stays as it was (null for a fresh
  // scheduler).
  FResult = FBackend->Connect();
  if (FResult != 0) return FResult;
  return Refresh();
}

uint32_t TWinTaskScheduler::Refresh() {
  // A new folder object replaces the old one, so pointers from TaskFolder taken earlier dangle.
  FTaskFolder = std::make_unique<TWinTaskFolder>(*FBackend, FFolder);
  const uint32_t code = FTaskFolder->Refresh();
  // On failure TaskFolder becomes null, and the folder's error text goes with it.
  if (code != 0) FTaskFolder.reset();
  return code;
}

void TWinTaskScheduler::SetPath(const std::string& path) {
  FFolder = path;
  // The refresh status is dropped; callers tell failure by TaskFolder being null.
  Refresh();
}

bool TWinTaskScheduler::IsRunning() const { return FBackend->IsRunning(); }
std::string TWinTaskScheduler::StatusText() const { return FBackend->StatusText(); }

std::unique_ptr<TWinTask> TWinTaskScheduler::NewTask() {
  auto task = std::make_unique<TWinTask>(TTaskDefinition{}, FBackend.get());
  // Only the compatibility level is set; every other value is the definition's default.
  task->Settings().SetCompatibility(FBackend->WindowsCompatibility());
  return task;
}

uint32_t InitTaskScheduler(std::unique_ptr<TWinTaskScheduler>& Scheduler, std::shared_ptr<ITaskBackend> Backend) {
  if (!Backend) Backend = std::make_shared<TSystemdTaskBackend>();
  Scheduler = std::make_unique<TWinTaskScheduler>(std::move(Backend));
  return Scheduler->Init();
}

std::string SchedulerStatusText(uint32_t status) { return TaskErrorText(status); }
