#pragma once
// The task scheduler, its folders and registered tasks. Every folder
// refresh replaces all task objects: references taken before RegisterTask,
// DeleteTask, CreateFolder, DeleteFolder or Refresh are invalid after it.
#include "tasksched/TaskBackend.h"
#include "tasksched/TaskErrors.h"
#include "tasksched/WinTask.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TWinRegisteredTask {
public:
  TWinRegisteredTask(ITaskBackend& backend, TRegisteredTaskInfo info);
  const std::string& TaskName() const { return FTaskName; }
  int TaskIndex() const { return FIndex; }
  void SetTaskIndex(int i) { FIndex = i; }
  TWinTask& Definition() { return *FTask; }

  // Live from the platform; these raise ETaskSchedulerError.
  bool Enabled() const;
  void SetEnabled(bool v);
  TWinTaskStatus Status() const;
  std::string StatusAsString() const;
  int32_t LastResult() const;
  TDateTime LastRunTime() const;
  TDateTime NextRunTime() const;
  // Locale's date and time; empty before 2000-01-01.
  std::string LastRunTimeAsString() const;
  std::string NextRunTimeAsString() const;
  int NumberOfMissedRuns() const;
  void Run();
  void Stop();

  std::string Path() const;  // without surrounding double quotes
  std::string Xml() const;
  void Refresh();  // re-wraps the definition's triggers and actions
  int IndexOfApp(const std::string& filter) { return FTask->IndexOfApp(filter); }

private:
  ITaskBackend* FBackend;
  std::string FTaskName, FPath;
  int FIndex = -1;
  std::unique_ptr<TWinTask> FTask;
};

class TWinTaskSubFolder {
public:
  explicit TWinTaskSubFolder(std::string path) : FPath(std::move(path)) {}
  std::string Name() const;
  const std::string& Path() const { return FPath; }

private:
  std::string FPath;
};

// Operations clear ErrorMessage/ErrorCode first; a platform error is kept
// there and reported as -1/false (Refresh returns the code).
class TWinTaskFolder {
public:
  TWinTaskFolder(ITaskBackend& backend, std::string path);
  uint32_t Refresh();
  int TaskCount() const { return static_cast<int>(FTasks.size()); }
  int NumberOfTasks() const { return TaskCount(); }
  int FolderCount() const { return static_cast<int>(FFolders.size()); }
  TWinRegisteredTask& Tasks(int i) { return *FTasks.at(i); }
  TWinTaskSubFolder& Folders(int i) { return *FFolders.at(i); }
  std::string FolderName() const;  // empty for the root
  const std::string& FolderPath() const { return FPath; }
  // Without regard to case; -1 when absent.
  int IndexOfTask(const std::string& name) const;
  int IndexOfFolder(const std::string& name) const;
  // Index in the refreshed list or -1. ltToken sends neither user nor
  // password, ltService no password.
  int RegisterTask(const std::string& name, TWinTask& task, const std::string& password, const std::string& user);
  bool DeleteTask(const std::string& name);
  int CreateFolder(const std::string& name);
  bool DeleteFolder(const std::string& name);
  const std::string& ErrorMessage() const { return FErrMsg; }
  uint32_t ErrorCode() const { return FErrorCode; }
  // Tasks the last refresh could not read (file and reason), left out of the list.
  const std::vector<std::string>& Skipped() const { return FSkipped; }

private:
  void ClearError();
  void SetError(const ETaskSchedulerError& e);
  // Runs a platform operation, keeping its error; false when it failed.
  bool Guarded(const std::function<void()>& Operation);
  ITaskBackend* FBackend;
  std::string FPath;
  std::vector<std::unique_ptr<TWinRegisteredTask>> FTasks;
  std::vector<std::unique_ptr<TWinTaskSubFolder>> FFolders;
  std::vector<std::string> FSkipped;
  std::string FErrMsg;
  uint32_t FErrorCode = 0;
};

class TWinTaskScheduler {
public:
  explicit TWinTaskScheduler(std::shared_ptr<ITaskBackend> backend);
  // Connects and refreshes: 0 or a status code.
  uint32_t Init();
  // Reads the current folder afresh: 0 or the code (then no folder).
  uint32_t Refresh();
  const std::string& Path() const { return FFolder; }
  void SetPath(const std::string& path);  // refreshes
  TWinTaskFolder* TaskFolder() const { return FTaskFolder.get(); }
  bool IsRunning() const;
  // Empty when tasks fire by themselves; else why they will not.
  std::string StatusText() const;
  // A new definition (owned by the caller) at the platform's compatibility.
  std::unique_ptr<TWinTask> NewTask();
  ITaskBackend& Backend() const { return *FBackend; }

private:
  std::shared_ptr<ITaskBackend> FBackend;
  std::string FFolder = "\\";
  std::unique_ptr<TWinTaskFolder> FTaskFolder;
  uint32_t FResult = 0;
};

// Creates the scheduler over Backend (default: the Linux backend of this
// user), stores it in Scheduler and returns its Init status (the caller
// checks it; a scheduler whose Init failed has no folder).
uint32_t InitTaskScheduler(std::unique_ptr<TWinTaskScheduler>& Scheduler,
                           std::shared_ptr<ITaskBackend> Backend = nullptr);
// Text for a status of InitTaskScheduler.
std::string SchedulerStatusText(uint32_t status);
