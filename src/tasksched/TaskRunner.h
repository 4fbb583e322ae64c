#pragma once
// The runner the task's service (or Run on demand) starts: it reads the
// task, checks what systemd cannot (every n days or weeks, expiry, a
// running instance), records the start, starts the action, waits for it
// and records its result.
#include "tasksched/TaskStore.h"

#include <string>
#include <vector>

enum class TRunnerMode { Timer, Demand };

struct TRunnerResult {
  bool Started = false;
  int32_t Result = 0;   // exit code or platform code
  std::string Message;  // why it did not start
};

// Runs the task Path of Store. Process start and wait come from the
// platform process layer.
TRunnerResult RunTask(const TTaskStore& store, const std::string& path, TRunnerMode mode);

// Entry of the runner executable: "arcavo-taskrun [--timer] STORE PATH".
int RunnerMain(const std::vector<std::string>& args);
