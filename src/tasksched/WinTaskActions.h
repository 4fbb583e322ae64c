#pragma once
// The actions of a task definition, 0-based. Only exec actions (start a
// program) are made by the programs; other kinds are kept as read.
#include "tasksched/ExecPath.h"
#include "tasksched/TaskDefinition.h"
#include "tasksched/TaskEnums.h"

#include <memory>
#include <string>
#include <vector>

class TWinTaskAction {
public:
  TWinTaskAction(TTaskDefinition& def, int index) : FDef(&def), FIndex(index) {}
  TWinTaskActionType ActionType() const;
  std::string ActionTypeAsString() const;
  std::string Id() const;
  void SetId(const std::string& id);
  // Exec actions only (others read empty, ignore writes). The program path
  // is read without surrounding double quotes.
  std::string ExecPath() const;
  void SetExecPath(const std::string& path);
  std::string ExecArguments() const;
  void SetExecArguments(const std::string& args);
  std::string ExecWorkDir() const;
  void SetExecWorkDir(const std::string& dir);
  // The platform element.
  TTaskActionData& TaskAction() const;
  int Index() const { return FIndex; }

private:
  friend class TWinTaskActions;
  TTaskDefinition* FDef;
  int FIndex;
};

class TWinTaskActions {
public:
  explicit TWinTaskActions(TTaskDefinition& def) : FDef(&def) {}
  int Count() const { return static_cast<int>(FItems.size()); }
  TWinTaskAction& Items(int i) { return *FItems.at(i); }
  TWinTaskAction& New(TWinTaskActionType type);  // appends a platform action
  TWinTaskAction& Add(int platformIndex);       // wraps an existing one
  void ClearAll();                               // platform actions and wrappers
  void ClearWrappers() { FItems.clear(); }

private:
  TTaskDefinition* FDef;
  std::vector<std::unique_ptr<TWinTaskAction>> FItems;
};
