#pragma once
// The checks of the edit fields before a schedule is added or replaced.
#include "planer/SchedTask.h"
#include <string>

enum TValidation {
  vaValid = 0,
  vaName = 1,          // name missing or not unique
  vaTask = 2,          // task file missing
  vaWeeklySteps = 3,   // too many steps in the weekly layout
  vaSteps = 4          // too many steps otherwise
};

struct TValidationResult {
  TValidation Result = vaValid;
  std::string Message;  // translated; empty when valid
};

// Index of the first schedule named Name (without regard to case), or -1.
int FindScheduleName(const TSchedules& Schedules, const std::string& Name);
// Fields: the values typed in (Name, Task, Cycles, Steps); Row: the
// schedule being replaced, -1 for a new one.
TValidationResult ValidateSchedule(const TSchedTask& Fields, const TSchedules& Schedules, int Row);
