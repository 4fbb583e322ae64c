#pragma once
// The triggers of a task definition, 0-based, with typed properties:
// seconds for delays and repetition, bit masks for days, weeks and months,
// local date-times for the boundaries. Properties that do not apply to a
// trigger's kind read as 0/false/empty and ignore writes.
#include "common/fs/FileTimes.h"
#include "tasksched/TaskDefinition.h"
#include "tasksched/TaskEnums.h"

#include <memory>
#include <string>
#include <vector>

class TWinTaskTrigger {
public:
  TWinTaskTrigger(TTaskDefinition& def, int index);
  TWinTaskTriggerType TriggerType() const;
  std::string TriggerTypeAsString() const;
  TTaskTriggerData& TaskTrigger() const;
  int Index() const { return FIndex; }

  std::string Id() const;
  void SetId(const std::string& id);
  bool Enabled() const;
  void SetEnabled(bool v);
  // Local date-times, 0 = not set. Written with the local zone suffix only
  // when UseTimeZone (set on reading when the start carried a suffix).
  TDateTime StartTime() const;
  void SetStartTime(TDateTime dt);
  TDateTime EndTime() const;
  void SetEndTime(TDateTime dt);
  bool UseTimeZone() const { return FTimeZone; }
  void SetUseTimeZone(bool v) { FTimeZone = v; }

  int ExecutionTimeLimit() const;  // seconds
  void SetExecutionTimeLimit(int seconds);
  int Interval() const;  // repetition, seconds
  void SetInterval(int seconds);
  int Duration() const;  // repetition, seconds
  void SetDuration(int seconds);
  bool StopAtDurationEnd() const;
  void SetStopAtDurationEnd(bool v);

  int DaysInterval() const;  // daily; written only if > 0
  void SetDaysInterval(int v);
  int DaysOfWeek() const;  // weekly, monthly day-of-week; written only for 1..127
  void SetDaysOfWeek(int mask);
  int WeeksInterval() const;  // weekly; written only if > 0
  void SetWeeksInterval(int v);
  // Monthly day-of-week: bits 0..3 first..fourth week, bit 4 (16) the last
  // week; written only for 1..31.
  int WeeksOfMonth() const;
  void SetWeeksOfMonth(int mask);
  // Monthly: bit n-1 = day n, bit 31 = last day; written only if > 0.
  uint32_t DaysOfMonth() const;
  void SetDaysOfMonth(uint32_t mask);
  // Monthly, monthly day-of-week: bit 0 January .. bit 11 December;
  // written only for 1..4095.
  int MonthsOfYear() const;
  void SetMonthsOfYear(int mask);
  bool RunOnLastDayOfMonth() const;
  void SetRunOnLastDayOfMonth(bool v);
  bool RunOnLastWeekOfMonth() const;
  void SetRunOnLastWeekOfMonth(bool v);
  int RandomDelay() const;  // seconds; time, daily, weekly, monthly kinds
  void SetRandomDelay(int seconds);
  int Delay() const;  // seconds; event, boot, logon
  void SetDelay(int seconds);
  std::string LogonUserId() const;  // logon
  void SetLogonUserId(const std::string& user);
  std::string Subscription() const;  // event
  void SetSubscription(const std::string& query);

  // Description text ("At 08:30 every day").
  std::string TriggerString() const;

private:
  friend class TWinTaskTriggers;
  bool Is(std::initializer_list<TWinTaskTriggerType> kinds) const;
  TTaskDefinition* FDef;
  int FIndex;
  bool FTimeZone = false;
};

class TWinTaskTriggers {
public:
  explicit TWinTaskTriggers(TTaskDefinition& def) : FDef(&def) {}
  int Count() const { return static_cast<int>(FItems.size()); }
  TWinTaskTrigger& Items(int i) { return *FItems.at(i); }
  TWinTaskTrigger& New(TWinTaskTriggerType type);  // appends a platform trigger
  TWinTaskTrigger& Add(int platformIndex);        // wraps an existing one
  void ClearAll();
  // Removes trigger i (wrapper and platform element).
  void Remove(int i);
  void ClearWrappers() { FItems.clear(); }

private:
  TTaskDefinition* FDef;
  std::vector<std::unique_ptr<TWinTaskTrigger>> FItems;
};

// "every hour", "every 90 minutes", "every 2 days", ...
std::string EveryText(int seconds);
