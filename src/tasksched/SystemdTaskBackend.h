#pragma once
// The Linux task platform: task XML documents and run states in the store,
// fired by systemd user timers. systemctl is the binary named by
// ARCAVO_SYSTEMCTL (default "systemctl"); without a reachable user manager
// tasks are still stored, listed, run on demand and their units written.
#include "tasksched/TaskBackend.h"
#include "tasksched/TaskStore.h"

#include <string>
#include <vector>

struct TSystemdSetup {
  std::string StoreRoot;  // task store
  std::string UnitDir;    // $XDG_CONFIG_HOME/systemd/user
  std::string Systemctl;  // binary, ARCAVO_SYSTEMCTL
  std::string Loginctl;   // binary, ARCAVO_LOGINCTL
  std::string Runner;     // the runner executable
  std::string UserName;   // the user tasks run as
  // The runner beside the running executable, the current user's folders.
  static TSystemdSetup Default();
};

class TSystemdTaskBackend : public ITaskBackend {
public:
  explicit TSystemdTaskBackend(TSystemdSetup setup = TSystemdSetup::Default());

  uint32_t Connect() override;
  bool IsRunning() override;
  std::string StatusText() override;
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

  const TSystemdSetup& Setup() const { return FSetup; }
  const TTaskStore& Store() const { return FStore; }
  // Messages of the last systemctl calls that failed (kept for the status).
  const std::vector<std::string>& ManagerErrors() const { return FManagerErrors; }

private:
  bool Systemctl(const std::vector<std::string>& args);
  void CheckAccount(const std::string& user);
  void InstallUnits(const std::string& path, const TTaskDefinition& def);
  void RemoveUnits(const std::string& path);
  void EnsureLinger();
  TTaskDefinition ReadDefinition(const std::string& folder, const std::string& name);

  TSystemdSetup FSetup;
  TTaskStore FStore;
  std::vector<std::string> FManagerErrors;
  std::vector<std::string> FWarnings;
  int FReachable = -1;  // unknown until asked
};
