#pragma once
// The runner the task's service (or Run on demand) starts: it reads the
// task, checks what systemd cannot (every n days or weeks, expiry, missed
// starts, a running instance, the network), records the start, starts the
// action, waits for it and records its result.
#include "tasksched/TaskStore.h"

#include <cstdint>
#include <string>
#include <vector>

// File name of the runner executable (beside the programs, or installed
// in ../lib/arcavo).
inline constexpr const char* RunnerProgram = "arcavo-taskrun";
// Last result while the task runs (the scheduler's "task is running").
inline constexpr int32_t TaskResultRunning = 0x41301;

enum class TRunnerMode { Timer, Demand };

struct TRunnerResult {
  bool Started = false;
  int32_t Result = 0;   // exit code of the action or a platform code
  std::string Message;  // why it did not start
};

// Runs the task Path of Store.
TRunnerResult RunTask(const TTaskStore& store, const std::string& path, TRunnerMode mode);

// Entry of the runner executable: "arcavo-taskrun [--timer] STORE PATH".
// Exit status: 0 run or nothing due, 1 the action failed, 2 bad arguments
// or an unreadable task.
int RunnerMain(const std::vector<std::string>& args);
