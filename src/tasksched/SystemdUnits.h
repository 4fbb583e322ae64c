#pragma once
// The systemd user units of a task: a timer for its calendar, boot and
// logon triggers and the service that starts the runner.
#include "tasksched/TaskDefinition.h"

#include <string>
#include <vector>

// What the timer says for one trigger.
struct TTimerLines {
  std::vector<std::string> OnCalendar;  // "Mon,Wed *-*-* 08:30:00"
  std::string Other;                    // "OnBootSec=30s" / "OnStartupSec=0s"
  bool Calendar() const { return !OnCalendar.empty(); }
};

// Calendar expressions (local time) of a trigger; empty for kinds systemd
// cannot fire (event, idle, registration, session state, custom).
TTimerLines TimerLinesOf(const TTaskTriggerData& trigger);

// Unit name stem of a task path: "arcavo-task-" + the path escaped as
// systemd-escape does ("\Daily Job" -> "arcavo-task-Daily\x20Job").
std::string TaskUnitName(const std::string& taskPath);

struct TUnitFiles {
  std::string Timer, Service;
  bool HasTimer = false;  // false: no trigger systemd can fire
  bool StartNow = false;  // calendar triggers: enable --now
};

// Unit texts for the task Path stored in StoreDir, started by Runner.
TUnitFiles UnitFilesOf(const std::string& taskPath, const TTaskDefinition& def, const std::string& runner,
                       const std::string& storeDir);
