#pragma once
// The enumerations of scheduled tasks, their platform values (the numbers
// the Task Scheduler schema and its XML use) and their display texts.
#include <string>

enum TWinTaskStatus { tsUnknown, tsReady, tsQueued, tsRunning, tsDisabled };
enum TWinTaskCompatibility { tcAT, tcXP, tcVista, tcWin7, tcWin10 };
enum TMultipleInstances { miParallel, miQueue, miIgnoreNew, miStopExisting };
enum TWinTaskActionType { taExec, taCom, taMail, taMessage };
enum TWinTaskTriggerType {
  ttEvent, ttTime, ttDaily, ttWeekly, ttMonthly, ttMonthlyDow, ttIdle, ttRegistration,
  ttBoot, ttLogon, ttSessionStateChange, ttCustom
};
enum TLogonType { ltNone, ltPassword, ltS4U, ltToken, ltGroup, ltService, ltTokenPassword };

// Platform value -> enumeration; values without a meaning fall back as the
// schema does (status: tsUnknown, compatibility above 3: tcWin10, action:
// taExec, trigger: ttCustom, logon type: ltNone, instances: miIgnoreNew).
TWinTaskStatus StatusFromPlatform(int value);
TWinTaskCompatibility CompatibilityFromPlatform(int value);
TMultipleInstances InstancesFromPlatform(int value);
TWinTaskActionType ActionTypeFromPlatform(int value);
TWinTaskTriggerType TriggerTypeFromPlatform(int value);
TLogonType LogonTypeFromPlatform(int value);

// Enumeration -> platform value.
int StatusToPlatform(TWinTaskStatus status);
int CompatibilityToPlatform(TWinTaskCompatibility compatibility);
int InstancesToPlatform(TMultipleInstances instances);
int ActionTypeToPlatform(TWinTaskActionType type);
int TriggerTypeToPlatform(TWinTaskTriggerType type);
int LogonTypeToPlatform(TLogonType type);

// Translated display texts.
std::string StatusText(TWinTaskStatus status);
std::string CompatibilityText(TWinTaskCompatibility compatibility);
std::string ActionTypeText(TWinTaskActionType type);
std::string TriggerTypeText(TWinTaskTriggerType type);
// Week of month 0..4: "First" .. "Fourth", "Last"; empty outside.
std::string WeekOfMonthText(int week);

// Thread priorities of the runtime, mapped to the task priority 0..10.
enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };
int PriorityToPlatform(TThreadPriority priority);
TThreadPriority PriorityFromPlatform(int value);
