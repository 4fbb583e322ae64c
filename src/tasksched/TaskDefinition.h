#pragma once
// A task definition as the platform holds it: the elements of a Task
// Scheduler XML document with their raw values (ISO texts, platform
// numbers). The model (WinTask.h) gives typed access to it.
#include <cstdint>
#include <string>
#include <vector>

struct TTaskRegistrationInfo {
  std::string Description, Author, Documentation;
  std::string Date;  // ISO date-time
  bool operator==(const TTaskRegistrationInfo&) const = default;
};

struct TTaskPrincipal {
  std::string Id = "Author";
  std::string UserId, DisplayName, GroupId;
  int LogonType = 3;  // TLogonType platform value; interactive token
  int RunLevel = 0;   // 1: highest available
  bool operator==(const TTaskPrincipal&) const = default;
};

struct TTaskIdleSettingsData {
  std::string IdleDuration = "PT10M", WaitTimeout = "PT1H";
  bool RestartOnIdle = false, StopOnIdleEnd = true;
  bool operator==(const TTaskIdleSettingsData&) const = default;
};

struct TTaskSettingsData {
  bool Enabled = true;
  bool AllowDemandStart = true, AllowHardTerminate = true;
  int Compatibility = 2;
  std::string DeleteExpiredTaskAfter;  // ISO duration, empty: never
  bool DisallowStartIfOnBatteries = true, StopIfGoingOnBatteries = true;
  std::string ExecutionTimeLimit = "PT72H";
  bool Hidden = false;
  int MultipleInstances = 2;  // ignore new
  int Priority = 7;
  int RestartCount = 0;
  std::string RestartInterval;
  bool StartWhenAvailable = false, RunOnlyIfIdle = false, RunOnlyIfNetworkAvailable = false, WakeToRun = false;
  TTaskIdleSettingsData IdleSettings;
  bool operator==(const TTaskSettingsData&) const = default;
};

struct TTaskActionData {
  int Type = 0;  // TWinTaskActionType platform value
  std::string Id;
  // exec
  std::string Path, Arguments, WorkingDirectory;
  // the other kinds are kept so that a task read from elsewhere keeps them
  std::string ClassId, Data;                               // COM handler
  std::string Server, Subject, To, Cc, Bcc, From, Body;    // e-mail
  std::string Title, MessageBody;                          // message
  bool operator==(const TTaskActionData&) const = default;
};

struct TTaskTriggerData {
  int Type = 1;  // TWinTaskTriggerType platform value
  std::string Id;
  bool Enabled = true;
  std::string StartBoundary, EndBoundary, ExecutionTimeLimit;  // ISO
  std::string RepetitionInterval, RepetitionDuration;          // ISO
  bool StopAtDurationEnd = false;
  int DaysInterval = 0;            // daily
  int WeeksInterval = 0;           // weekly
  int DaysOfWeek = 0;              // bit 0 Sunday .. bit 6 Saturday
  int WeeksOfMonth = 0;            // bits 0..3: first..fourth week
  bool RunOnLastWeekOfMonth = false;
  uint32_t DaysOfMonth = 0;        // bit n-1: day n, bit 31: last day
  int MonthsOfYear = 0;            // bit 0 January .. bit 11 December
  std::string RandomDelay, Delay;  // ISO
  std::string UserId;              // logon
  std::string Subscription;        // event query
  bool operator==(const TTaskTriggerData&) const = default;
};

struct TTaskDefinition {
  TTaskRegistrationInfo RegistrationInfo;
  TTaskPrincipal Principal;
  TTaskSettingsData Settings;
  std::vector<TTaskTriggerData> Triggers;
  std::vector<TTaskActionData> Actions;
  std::string Data;  // free text the programs tag their tasks with
  bool operator==(const TTaskDefinition&) const = default;
};
