// Feeds arbitrary bytes to the task XML reader. What it accepts writes out
// as a document that reads back, and after one write the definition is
// stable: writing and reading again changes nothing. Whatever it accepts
// also gives its timer lines, next run time and texts without a crash.
#include "tasksched/SystemdUnits.h"
#include "tasksched/TaskSchedule.h"
#include "tasksched/TaskXml.h"
#include "tasksched/WinTask.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TTaskDefinition first;
  std::string error;
  if (TaskFromXml(bytes, first, error) != 0) {
    Check(!error.empty());
    return 0;
  }
  TTaskDefinition second, third;
  Check(TaskFromXml(TaskToXml(first), second, error) == 0);
  Check(TaskFromXml(TaskToXml(second), third, error) == 0);
  Check(second == third);

  (void)UnitFilesOf("\\Fuzz", second, "/usr/lib/arcavo/arcavo-taskrun", "/tmp/tasks");
  (void)NextRunTime(second, 46000.5);
  TWinTask task(second);
  for (int i = 0; i < task.TriggerCount(); ++i) (void)task.Triggers(i).TriggerString();
  return 0;
}
