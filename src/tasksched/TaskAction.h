#pragma once
// Starting a task's exec action and waiting for it, through the platform
// process layer. A unit of its own: the process layer's logon-type names
// must not meet the task model's.
#include "tasksched/TaskDefinition.h"

#include <cstdint>
#include <string>
#include <vector>

// Last result of a run that was stopped.
inline constexpr int32_t TaskResultTerminated = 0x41306;

// Runs the action to its end: its exit code, TaskResultTerminated after
// StopAction, or a platform code when it could not be started.
int32_t RunExecAction(const TTaskActionData& action);
// Ends the running action (safe in a signal handler).
void StopAction();

// Starts Argv on its own (each argument quoted as needed); its pid, or 0
// with Error set.
int StartDetachedArgs(const std::vector<std::string>& Argv, std::string& Error);
