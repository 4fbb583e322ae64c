#pragma once
// A task definition: registration info, principal, settings, actions and
// triggers, with typed properties over the platform values. Owns its
// definition; a task made by TWinTaskScheduler::NewTask belongs to the
// caller, also after it was registered.
#include "common/fs/FileTimes.h"
#include "tasksched/TaskDefinition.h"
#include "tasksched/TaskEnums.h"
#include "tasksched/WinTaskActions.h"
#include "tasksched/WinTaskSettings.h"
#include "tasksched/WinTaskTriggers.h"

#include <string>

class ITaskBackend;

class TWinTask {
public:
  // A definition to wrap; Backend (may be null) reads and writes XmlText.
  explicit TWinTask(TTaskDefinition def = {}, ITaskBackend* backend = nullptr);
  TWinTask(const TWinTask&) = delete;
  TWinTask& operator=(const TWinTask&) = delete;

  std::string Description() const { return FDef.RegistrationInfo.Description; }
  void SetDescription(const std::string& v) { FDef.RegistrationInfo.Description = v; }
  std::string Author() const { return FDef.RegistrationInfo.Author; }
  void SetAuthor(const std::string& v) { FDef.RegistrationInfo.Author = v; }
  std::string Documentation() const { return FDef.RegistrationInfo.Documentation; }
  void SetDocumentation(const std::string& v) { FDef.RegistrationInfo.Documentation = v; }
  TDateTime Date() const;  // local, 0: not set
  void SetDate(TDateTime dt);  // written without a zone suffix
  std::string DateAsString() const;  // locale's date and time, empty before 2000

  std::string UserId() const { return FDef.Principal.UserId; }
  void SetUserId(const std::string& v) { FDef.Principal.UserId = v; }
  std::string DisplayName() const { return FDef.Principal.DisplayName; }
  void SetDisplayName(const std::string& v) { FDef.Principal.DisplayName = v; }
  std::string GroupId() const { return FDef.Principal.GroupId; }
  void SetGroupId(const std::string& v) { FDef.Principal.GroupId = v; }
  std::string Id() const { return FDef.Principal.Id; }
  void SetId(const std::string& v) { FDef.Principal.Id = v; }
  TLogonType LogonType() const;
  void SetLogonType(TLogonType v);
  bool HighestRunLevel() const { return FDef.Principal.RunLevel == 1; }
  void SetHighestRunLevel(bool v) { FDef.Principal.RunLevel = v ? 1 : 0; }
  std::string UserData() const { return FDef.Data; }
  void SetUserData(const std::string& v) { FDef.Data = v; }

  // The XML document; writing it replaces the definition and refreshes
  // (raises ETaskSchedulerError for a malformed document).
  std::string XmlText() const;
  void SetXmlText(const std::string& xml);
  std::string CompatibilityAsString() const;

  TWinTaskSettings& Settings() { return FSettings; }
  TWinTaskActions& Actions() { return FActions; }
  TWinTaskAction& Actions(int i) { return FActions.Items(i); }
  int ActionCount() const { return FActions.Count(); }
  TWinTaskTriggers& Triggers() { return FTriggers; }
  TWinTaskTrigger& Triggers(int i) { return FTriggers.Items(i); }
  int TriggerCount() const { return FTriggers.Count(); }

  int SelectedAction() const { return FSelectedAction; }
  void SetSelectedAction(int i) { FSelectedAction = i; }
  // The new action becomes SelectedAction.
  TWinTaskAction& NewAction(TWinTaskActionType type);
  // StartTime := now; a logon trigger gets the task's UserId.
  TWinTaskTrigger& NewTrigger(TWinTaskTriggerType type);
  // Index outside 0..count-1: ignored, true.
  bool DeleteTrigger(int index);
  // Wraps the platform triggers and actions afresh.
  void Refresh();
  // First exec action whose program path ends with Filter (without regard
  // to case), or -1; also stored in SelectedAction.
  int IndexOfApp(const std::string& filter);
  // First exec action at an index >= From, or -1; also stored in SelectedAction.
  int IndexOfNextExecAction(int from);

  // The platform definition.
  TTaskDefinition& Definition() { return FDef; }
  const TTaskDefinition& Definition() const { return FDef; }

private:
  TTaskDefinition FDef;
  ITaskBackend* FBackend;
  TWinTaskActions FActions;
  TWinTaskTriggers FTriggers;
  TWinTaskSettings FSettings;
  int FSelectedAction = -1;
};
