// The runner of scheduled tasks: arcavo-taskrun [--timer] STORE TASKPATH.
#include "tasksched/TaskRunner.h"

#include <string>
#include <vector>

int main(int argc, char** argv) { return RunnerMain(std::vector<std::string>(argv + 1, argv + argc)); }
