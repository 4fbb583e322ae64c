#pragma once
// What the AvStarter window keeps of the engine: the command line, the
// settings file and the groups, the environment of a run and the job that
// runs it.
#include "starter/GroupRun.h"
#include "starter/StarterJob.h"
#include "starter/StarterStart.h"

#include <memory>

struct TAvStarterMain::TState : TStarterStart {
  explicit TState(TStarterStart Start) : TStarterStart(std::move(Start)) {}
  // The run of the job in progress (or last ended); lives until the next.
  std::unique_ptr<TGroupRun> Run;
  TStarterJob Job;

  TGroupList& Groups() { return Settings.Groups; }
  TTaskProperties& Group(int I) { return Settings.Groups[size_t(I)]; }
};
