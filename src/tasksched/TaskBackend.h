#pragma once
// What the task model needs from a task platform. The Linux backend keeps
// tasks as XML documents and fires them with systemd user timers; tests
// use the in-memory backend. Operations raise ETaskSchedulerError.
#include "common/fs/FileTimes.h"
#include "tasksched/TaskDefinition.h"
#include "tasksched/TaskEnums.h"

#include <cstdint>
#include <string>
#include <vector>

// What the platform knows about a registered task beyond its definition;
// read afresh on every call, so status changes are seen at once.
struct TTaskRunState {
  int State = 0;               // TWinTaskStatus platform value
  TDateTime LastRunTime = 0;   // local, 0: never
  int32_t LastTaskResult = 0;  // exit code or platform code of the last run
  TDateTime NextRunTime = 0;   // local, 0: none
  int NumberOfMissedRuns = 0;
};

struct TRegisteredTaskInfo {
  std::string Name;
  std::string Path;  // folder path + name, "\Starter-Daily"
  TTaskDefinition Definition;
};

class ITaskBackend {
public:
  virtual ~ITaskBackend() = default;

  // 0 when the platform can be used, else a status code (TaskErrors.h).
  virtual uint32_t Connect() = 0;
  // The service that fires tasks is reachable.
  virtual bool IsRunning() = 0;
  // Empty when all works; else why tasks will not fire by themselves.
  virtual std::string StatusText() = 0;
  // Compatibility level new tasks are made with.
  virtual TWinTaskCompatibility WindowsCompatibility() = 0;

  // Folder paths use "\" as on the platform: "\" is the root, "\Sub" below.
  // Tasks that cannot be read are left out and described in Skipped.
  virtual std::vector<TRegisteredTaskInfo> GetTasks(const std::string& folder,
                                                    std::vector<std::string>& Skipped) = 0;
  virtual std::vector<std::string> GetFolders(const std::string& folder) = 0;
  virtual void CreateFolder(const std::string& folder, const std::string& name) = 0;
  virtual void DeleteFolder(const std::string& folder, const std::string& name) = 0;

  // Creates or replaces the task (names compare without regard to case).
  // User and password are what the caller sends for the logon type.
  virtual void RegisterTask(const std::string& folder, const std::string& name, const TTaskDefinition& def,
                            const std::string& user, const std::string& password) = 0;
  virtual void DeleteTask(const std::string& folder, const std::string& name) = 0;

  // By task path.
  virtual TTaskRunState RunState(const std::string& path) = 0;
  virtual void SetEnabled(const std::string& path, bool enabled) = 0;
  virtual void Run(const std::string& path) = 0;
  virtual void Stop(const std::string& path) = 0;

  // The task's XML document; the definition read from one (raises
  // ETaskSchedulerError with TaskErrMalformedXml).
  virtual std::string XmlOf(const TTaskDefinition& def) = 0;
  virtual TTaskDefinition DefinitionFromXml(const std::string& xml) = 0;
};
