/*
 * Converts between the typed settings and the definition's stored values. Durations are stored as
 * ISO 8601 texts, read back through IsoDurationToSeconds and then divided down to each property's
 * unit. Enumerations pass through the platform mapping functions.
 */
#include "tasksched/WinTaskSettings.h"

#include "tasksched/IsoTimes.h"

// Seconds pass through unscaled in both directions.
int TWinTaskIdleSettings::IdleDuration() const { return IsoDurationToSeconds(FData->IdleDuration); }
void TWinTaskIdleSettings::SetIdleDuration(int seconds) { FData->IdleDuration = SecondsToIsoDuration(seconds); }
int TWinTaskIdleSettings::WaitTimeout() const { return IsoDurationToSeconds(FData->WaitTimeout); }
void TWinTaskIdleSettings::SetWaitTimeout(int seconds) { FData->WaitTimeout = SecondsToIsoDuration(seconds); }

TWinTaskCompatibility TWinTaskSettings::Compatibility() const {
  return CompatibilityFromPlatform(FData->Compatibility);
}
void TWinTaskSettings::SetCompatibility(TWinTaskCompatibility v) { FData->Compatibility = CompatibilityToPlatform(v); }

int TWinTaskSettings::DeleteExpiredTaskAfter() const {
  if (FData->DeleteExpiredTaskAfter.empty()) return -1;
  // Gives whole hours, truncated: a stored 90-minute duration reads as 1.
  return IsoDurationToSeconds(FData->DeleteExpiredTaskAfter) / 3600;
}

void TWinTaskSettings::SetDeleteExpiredTaskAfter(int hours) {
  if (hours < 0) FData->DeleteExpiredTaskAfter.clear();
  else if (hours == 0) FData->DeleteExpiredTaskAfter = "PT0S";
  else FData->DeleteExpiredTaskAfter = SecondsToIsoDuration(hours * 3600);
}

// Truncates as well, so a 30-minute limit reads 0, the same as no limit.
int TWinTaskSettings::ExecutionTimeLimit() const { return IsoDurationToSeconds(FData->ExecutionTimeLimit) / 3600; }
// 0 is "no limit", which the schema writes as PT0S (left out it means 72 hours).
void TWinTaskSettings::SetExecutionTimeLimit(int hours) {
  // Negative hours are also written as PT0S.
  FData->ExecutionTimeLimit = hours > 0 ? SecondsToIsoDuration(hours * 3600) : "PT0S";
}

TMultipleInstances TWinTaskSettings::MultipleInstances() const {
  return InstancesFromPlatform(FData->MultipleInstances);
}
void TWinTaskSettings::SetMultipleInstances(TMultipleInstances v) { FData->MultipleInstances = InstancesToPlatform(v); }

TThreadPriority TWinTaskSettings::Priority() const { return PriorityFromPlatform(FData->Priority); }
void TWinTaskSettings::SetPriority(TThreadPriority v) { FData->Priority = PriorityToPlatform(v); }

// Truncates to whole minutes: 90 seconds reads as 1.
int TWinTaskSettings::RestartInterval() const { return IsoDurationToSeconds(FData->RestartInterval) / 60; }
void TWinTaskSettings::SetRestartInterval(int minutes) { FData->RestartInterval = SecondsToIsoDuration(minutes * 60); }
