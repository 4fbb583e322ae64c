#pragma once
// The task files of the Linux backend: one XML document per task in the
// store folder ($XDG_DATA_HOME/Arcavo6/tasks, subfolders for task folders)
// and its run state beside it ("<name>.state", key=value lines). Written
// atomically; errors are errno values.
#include "common/fs/FileTimes.h"
#include "tasksched/TaskDefinition.h"

#include <cstdint>
#include <string>
#include <vector>

struct TStoredRunState {
  TDateTime LastRunTime = 0;   // local
  int32_t LastResult = 0;
  int Pid = 0;                 // running runner, 0: none
  TDateTime LastCheck = 0;     // timer: starts up to here are handled
  int MissedRuns = 0;
  bool operator==(const TStoredRunState&) const = default;
};

class TTaskStore {
public:
  explicit TTaskStore(std::string root);
  // $XDG_DATA_HOME/Arcavo6/tasks
  static std::string DefaultRoot();
  const std::string& Root() const { return FRoot; }

  // Folder ("\", "\Sub") to its directory.
  std::string FolderDir(const std::string& folder) const;
  // Task names of a folder (file names without ".xml"), sorted.
  std::vector<std::string> TaskNames(const std::string& folder) const;
  std::vector<std::string> FolderNames(const std::string& folder) const;
  // The stored name that equals Name without regard to case, or empty.
  std::string FindName(const std::string& folder, const std::string& name) const;
  std::string XmlPath(const std::string& folder, const std::string& name) const;
  bool Exists(const std::string& folder, const std::string& name) const;
  std::string StatePath(const std::string& folder, const std::string& name) const;

  int ReadXml(const std::string& folder, const std::string& name, std::string& Xml) const;
  int WriteXml(const std::string& folder, const std::string& name, const std::string& xml) const;
  // A missing state file reads as the default state.
  TStoredRunState ReadState(const std::string& folder, const std::string& name) const;
  int WriteState(const std::string& folder, const std::string& name, const TStoredRunState& state) const;
  // Removes XML, state and lock file; 0 also when they were gone.
  int Remove(const std::string& folder, const std::string& name) const;
  std::string LockPath(const std::string& folder, const std::string& name) const;

private:
  std::string FRoot;
};

// Holds the lock of a task's run state ("<name>.lock" beside it) while it
// lives, so the runner and the programs never overwrite each other's
// changes. Without a lock file (store not writable) it holds nothing.
class TStateLock {
public:
  TStateLock(const TTaskStore& store, const std::string& folder, const std::string& name);
  ~TStateLock();
  TStateLock(const TStateLock&) = delete;
  TStateLock& operator=(const TStateLock&) = delete;

private:
  int FFd = -1;
};

// "\Sub\Name" -> folder "\Sub", name "Name".
void SplitTaskPath(const std::string& path, std::string& Folder, std::string& Name);
std::string JoinTaskPath(const std::string& folder, const std::string& name);
