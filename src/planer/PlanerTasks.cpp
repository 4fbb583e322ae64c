/*
 * Finds which schedules have a scheduled task by reading the task scheduler's root folder and
 * keeping only the tasks that start ExeName, each cut down to its schedule name.
 */
#include "planer/PlanerTasks.h"
#include "tasksched/WinTaskScheduler.h"

std::vector<std::string> PlanerTaskNames(TWinTaskScheduler& Scheduler, const std::string& ExeName) {
  std::vector<std::string> names;
  if (Scheduler.Path() != "\\") Scheduler.SetPath("\\");
  else Scheduler.Refresh();
  TWinTaskFolder* folder = Scheduler.TaskFolder();
  if (!folder) return names;
  const std::string tag = "Schedule-";
  for (int i = 0; i < folder->TaskCount(); ++i) {
    TWinRegisteredTask& task = folder->Tasks(i);
    if (task.IndexOfApp(ExeName) < 0) continue;
    std::string name = task.TaskName();
    const size_t at = name.find(tag);
    // Example: "AvPlaner Schedule-Daily" becomes "Daily"; a name without the tag is kept whole.
    if (at != std::string::npos) name.erase(0, at + tag.size());
    names.push_back(name);
  }
  return names;
}
