#pragma once
// When a task's triggers fire, computed from the definition alone: the next
// run time shown for a task, and the check the runner makes when its timer
// elapses (systemd's calendar cannot say "every 3 days" or "until").
#include "common/fs/FileTimes.h"
#include "tasksched/TaskDefinition.h"

// First start of Trigger strictly after After (local), 0 when none (not a
// time-based kind, disabled, expired). Random delay not included.
TDateTime NextTriggerTime(const TTaskTriggerData& trigger, TDateTime after);
// The earliest over the enabled time-based triggers of a disabled-aware
// definition; 0 when none or the task is disabled.
TDateTime NextRunTime(const TTaskDefinition& def, TDateTime after);
// Latest start of a time-based trigger in (LastCheck, Now], 0 when none.
// The runner starts the action when this is not 0 and not later than
// allowed (see TaskRunner).
TDateTime DueRunTime(const TTaskDefinition& def, TDateTime lastCheck, TDateTime now);
