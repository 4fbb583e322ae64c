#pragma once
// A task platform held in memory, for the dialogs' tests: it records what
// it was asked to do, lets a test set run states and make the next call of
// an operation fail with a chosen code.
#include "tasksched/TaskBackend.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

class TMemoryTaskBackend : public ITaskBackend {
public:
  struct TTask {
    std::string Folder, Name;
    TTaskDefinition Definition;
    TTaskRunState State;
    std::string User, Password;  // as sent with the registration
  };

  uint32_t Connect() override;
  bool IsRunning() override { return Running; }
  std::string StatusText() override { return Running ? std::string() : NotRunningText; }
  TWinTaskCompatibility WindowsCompatibility() override { return tcWin10; }
  std::vector<TRegisteredTaskInfo> GetTasks(const std::string& folder, std::vector<std::string>& Skipped) override;
  std::vector<std::string> GetFolders(const std::string& folder) override;
  void CreateFolder(const std::string& folder, const std::string& name) override;
  void DeleteFolder(const std::string& folder, const std::string& name) override;
  void RegisterTask(const std::string& folder, const std::string& name, const TTaskDefinition& def,
                    const std::string& user, const std::string& password) override;
  void DeleteTask(const std::string& folder, const std::string& name) override;
  TTaskRunState RunState(const std::string& path) override;
  void SetEnabled(const std::string& path, bool enabled) override;
  void Run(const std::string& path) override;
  void Stop(const std::string& path) override;
  std::string XmlOf(const TTaskDefinition& def) override;
  TTaskDefinition DefinitionFromXml(const std::string& xml) override;

  // Test controls.
  // The task at path ("\Name"), nullptr if none; names without regard to case.
  TTask* Find(const std::string& path);
  // Adds or replaces a task directly (no registration recorded).
  TTask& Put(const std::string& name, const TTaskDefinition& def, const std::string& folder = "\\");
  // The next call of the named operation ("Connect", "GetTasks",
  // "RegisterTask", "DeleteTask", "SetEnabled", "Run", "Stop", ...) raises
  // this code with Message.
  void FailNext(const std::string& operation, uint32_t code, const std::string& message = "failed");
  // Every call made, "Operation path" ("Run \Task"), in order.
  std::vector<std::string> Calls;
  // Lines reported as skipped by GetTasks.
  std::vector<std::string> SkippedLines;
  bool Running = true;
  std::string NotRunningText = "The task service is not running";
  // Run on demand: state becomes running, LastRunTime := RunTime (0: now).
  TDateTime RunTime = 0;

private:
  void Check(const std::string& operation, const std::string& argument);
  std::vector<TTask> FTasks;
  std::vector<std::string> FFolders{"\\"};
  std::map<std::string, std::pair<uint32_t, std::string>> FFailures;
};
