/*
 * Each fixture owns a fresh in-memory backend and a scheduler created over it in the constructor.
 * Task and Daily build definitions and triggers with fixed test values. Put stores a definition in
 * the backend and then refreshes the scheduler. Tests read the backend directly for recorded calls
 * and task state, while the dialogs under test use Scheduler.
 */
#pragma once
// A task scheduler over the in-memory backend, with tasks made the way the
// programs make them.
#include "tasksched/IsoTimes.h"
#include "tasksched/MemoryTaskBackend.h"
#include "tasksched/WinTaskScheduler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

inline constexpr const char* StarterProgram = "/opt/arcavo/AvStarter";

struct TSchedulerFixture {
  // Shared with the scheduler, so tests can inspect and change the backend's calls and task states
  // behind it.
  std::shared_ptr<TMemoryTaskBackend> Backend = std::make_shared<TMemoryTaskBackend>();
  std::unique_ptr<TWinTaskScheduler> Scheduler;

  TSchedulerFixture() { EXPECT_EQ(InitTaskScheduler(Scheduler, Backend), 0u); }

  // A task that starts Program with Arguments, fired by Trigger.
  static TTaskDefinition Task(const std::string& Program, const std::string& Arguments, TTaskTriggerData Trigger) {
    TTaskDefinition d;
    d.RegistrationInfo.Description = "made by a test";
    d.RegistrationInfo.Author = "tester";
    d.RegistrationInfo.Date = "2026-01-05T10:00:00";
    d.Principal.UserId = "tester";
    TTaskActionData a;
    a.Path = Program;
    a.Arguments = Arguments;
    d.Actions.push_back(a);
    d.Triggers.push_back(Trigger);
    return d;
  }
  // Repeats every day from the given start, 08:30 by default.
  static TTaskTriggerData Daily(const std::string& Start = "2026-01-05T08:30:00") {
    TTaskTriggerData t;
    t.Type = TriggerTypeToPlatform(ttDaily);
    t.StartBoundary = Start;
    t.DaysInterval = 1;
    return t;
  }
  void Put(const std::string& Name, const TTaskDefinition& Def) {
    Backend->Put(Name, Def);
    // Refreshing makes the scheduler read the backend again, so the new task shows in its folder.
    Scheduler->Refresh();
  }
  TWinTaskFolder& Folder() { return *Scheduler->TaskFolder(); }
};
