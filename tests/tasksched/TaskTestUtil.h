#pragma once
// Helpers of the scheduled-task tests.
#include "support/FixtureFiles.h"
#include "support/ScopedEnv.h"
#include "tasksched/IsoTimes.h"
#include "tasksched/TaskDefinition.h"
#include "tasksched/TaskEnums.h"

#include <ctime>
#include <optional>
#include <string>
#include <sys/stat.h>

// A time zone for one scope; the C library reads it again on both ends.
class ScopedTimeZone {
public:
  explicit ScopedTimeZone(const char* tz) {
    FEnv.emplace("TZ", tz);
    tzset();
  }
  ~ScopedTimeZone() {
    FEnv.reset();
    tzset();
  }

private:
  std::optional<ScopedEnv> FEnv;
};

// A shell script at Path that appends its arguments (one line per call)
// to Log and exits with Status.
inline void WriteRecordingTool(const std::string& path, const std::string& log, int status = 0) {
  WriteFileBytes(path, "#!/bin/sh\necho \"$*\" >> '" + log + "'\nexit " + std::to_string(status) + "\n");
  chmod(path.c_str(), 0755);
}

// A trigger of Kind starting at Start (local).
inline TTaskTriggerData MakeTrigger(TWinTaskTriggerType kind, TDateTime start) {
  TTaskTriggerData t;
  t.Type = TriggerTypeToPlatform(kind);
  t.StartBoundary = DateTimeToIso(start);
  return t;
}

// A task that starts Program with Arguments from one trigger.
inline TTaskDefinition MakeTask(const std::string& program, const std::string& arguments,
                                const TTaskTriggerData& trigger) {
  TTaskDefinition def;
  def.RegistrationInfo.Description = "This task was created by Arcavo";
  def.RegistrationInfo.Author = "tester";
  def.Triggers.push_back(trigger);
  TTaskActionData a;
  a.Path = program;
  a.Arguments = arguments;
  def.Actions.push_back(a);
  return def;
}
