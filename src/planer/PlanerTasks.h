#pragma once
// Which schedules have a scheduled task: the tasks of the root folder that
// start the planner.
#include <string>
#include <vector>

class TWinTaskScheduler;

// Names of the root folder's tasks with an exec action whose program path
// ends with ExeName (without regard to case); a name holding "Schedule-"
// is cut to the text after its first occurrence.
std::vector<std::string> PlanerTaskNames(TWinTaskScheduler& Scheduler, const std::string& ExeName);
