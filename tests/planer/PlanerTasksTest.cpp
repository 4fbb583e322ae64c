/*
 * Registers tasks in an in-memory scheduler, three whose action runs the planner program and one
 * that runs another program. It then checks that PlanerTaskNames recovers schedule names from the
 * planner's tasks only.
 */
#include "planer/PlanerTasks.h"
#include "tasksched/MemoryTaskBackend.h"
#include "tasksched/WinTaskScheduler.h"
#include <gtest/gtest.h>

TEST(PlanerTasks, TasksThatStartThePlanerNameTheirSchedules) {
  auto backend = std::make_shared<TMemoryTaskBackend>();
  std::unique_ptr<TWinTaskScheduler> scheduler;
  ASSERT_EQ(InitTaskScheduler(scheduler, backend), 0u);
  auto task = scheduler->NewTask();
  task->NewAction(taExec).SetExecPath("/usr/bin/AvPlaner");
  TWinTaskFolder& folder = *scheduler->TaskFolder();
  ASSERT_GE(folder.RegisterTask("Schedule-Daily", *task, "", ""), 0);
  ASSERT_GE(folder.RegisterTask("Weekly", *task, "", ""), 0);
  ASSERT_GE(folder.RegisterTask("Old Schedule-Monthly", *task, "", ""), 0);
  auto other = scheduler->NewTask();
  other->NewAction(taExec).SetExecPath("/usr/bin/AvStarter");
  ASSERT_GE(folder.RegisterTask("Schedule-NotMine", *other, "", ""), 0);

  // The program is matched without regard to case. The text after "Schedule-" is taken wherever it
  // stands, and a name without it is kept whole.
  std::vector<std::string> names = PlanerTaskNames(*scheduler, "avplaner");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Daily", "Monthly", "Weekly"}));
}
