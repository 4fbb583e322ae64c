/*
 * Gives views over a task's settings record and its idle-settings sub-record through pointers.
 * Each getter reads the record directly and each setter writes it, so a change is seen by anything
 * else holding the same definition. The views own nothing and must not outlive the records they
 * were built on.
 */
#pragma once
// Typed view of a task's settings: hours, minutes, seconds and enumerations
// over the platform's ISO texts and numbers.
#include "tasksched/TaskDefinition.h"
#include "tasksched/TaskEnums.h"

class TWinTaskIdleSettings {
public:
  // Keeps the address of data; no copy is taken.
  explicit TWinTaskIdleSettings(TTaskIdleSettingsData& data) : FData(&data) {}
  int IdleDuration() const;  // seconds
  void SetIdleDuration(int seconds);
  int WaitTimeout() const;  // seconds
  void SetWaitTimeout(int seconds);
  bool RestartOnIdle() const { return FData->RestartOnIdle; }
  void SetRestartOnIdle(bool v) { FData->RestartOnIdle = v; }
  bool StopOnIdleEnd() const { return FData->StopOnIdleEnd; }
  void SetStopOnIdleEnd(bool v) { FData->StopOnIdleEnd = v; }

private:
  TTaskIdleSettingsData* FData;
};

class TWinTaskSettings {
public:
  // The idle view is bound to data.IdleSettings here, so it follows the same record as FData for
  // the view's whole life.
  explicit TWinTaskSettings(TTaskSettingsData& data) : FData(&data), FIdleSettings(data.IdleSettings) {}
  bool AllowDemandStart() const { return FData->AllowDemandStart; }
  void SetAllowDemandStart(bool v) { FData->AllowDemandStart = v; }
  bool AllowHardTerminate() const { return FData->AllowHardTerminate; }
  void SetAllowHardTerminate(bool v) { FData->AllowHardTerminate = v; }
  TWinTaskCompatibility Compatibility() const;
  void SetCompatibility(TWinTaskCompatibility v);
  // Hours; -1 when not set. Writing -1 clears it, 0 writes "PT0S".
  int DeleteExpiredTaskAfter() const;
  void SetDeleteExpiredTaskAfter(int hours);
  // Property names differ from the record fields they map to, as here and with RunIfMissed
  // (StartWhenAvailable).
  bool DisallowOnBatteries() const { return FData->DisallowStartIfOnBatteries; }
  void SetDisallowOnBatteries(bool v) { FData->DisallowStartIfOnBatteries = v; }
  bool StopOnBatteries() const { return FData->StopIfGoingOnBatteries; }
  void SetStopOnBatteries(bool v) { FData->StopIfGoingOnBatteries = v; }
  int ExecutionTimeLimit() const;  // hours, 0: none
  void SetExecutionTimeLimit(int hours);
  bool Hidden() const { return FData->Hidden; }
  void SetHidden(bool v) { FData->Hidden = v; }
  TMultipleInstances MultipleInstances() const;
  void SetMultipleInstances(TMultipleInstances v);
  TThreadPriority Priority() const;
  void SetPriority(TThreadPriority v);
  // Stored as a plain count, with no range check.
  int RestartCount() const { return FData->RestartCount; }
  void SetRestartCount(int v) { FData->RestartCount = v; }
  int RestartInterval() const;  // minutes
  void SetRestartInterval(int minutes);
  bool RunIfMissed() const { return FData->StartWhenAvailable; }
  void SetRunIfMissed(bool v) { FData->StartWhenAvailable = v; }
  bool RunOnlyIfIdle() const { return FData->RunOnlyIfIdle; }
  void SetRunOnlyIfIdle(bool v) { FData->RunOnlyIfIdle = v; }
  bool RunOnlyIfNetwork() const { return FData->RunOnlyIfNetworkAvailable; }
  void SetRunOnlyIfNetwork(bool v) { FData->RunOnlyIfNetworkAvailable = v; }
  bool WakeToRun() const { return FData->WakeToRun; }
  void SetWakeToRun(bool v) { FData->WakeToRun = v; }
  // Returns the member view itself, so changes made through it go straight to the same record.
  TWinTaskIdleSettings& IdleSettings() { return FIdleSettings; }

private:
  TTaskSettingsData* FData;
  TWinTaskIdleSettings FIdleSettings;
};
