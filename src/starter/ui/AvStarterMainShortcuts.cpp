// The starter window's shortcut menu: desktop launchers and scheduled
// tasks that run groups unattended.
#include "starter/ui/AvStarterMain.h"

#include "starter/ui/AvStarterState.h"
#include "starter/ui/StarterShortcuts.h"
#include "tasksched/WinTaskScheduler.h"

QStringList TAvStarterMain::GroupNames() const {
  QStringList names;
  for (const TTaskProperties& g : S->Settings.Groups) names << QString::fromStdString(g.Desc);
  return names;
}

QString TAvStarterMain::CommandLineIni() const {
  return S->CommandLine.IniGiven ? QString::fromStdString(S->CommandLine.IniSwitch) : QString();
}

// Made on first use, so that a window that never schedules anything never
// asks the user's service manager.
TWinTaskScheduler* TAvStarterMain::TaskScheduler() {
  if (!FScheduler) FSchedulerStatus = InitTaskScheduler(FScheduler, TaskBackend ? TaskBackend() : nullptr);
  return FSchedulerStatus == 0 ? FScheduler.get() : nullptr;
}

void TAvStarterMain::DesktopShortcutClicked() {
  StoreGroup();
  CreateDesktopShortcut(this, GroupNames(), CommandLineIni());
}

void TAvStarterMain::CreateScheduledTaskClicked() {
  StoreGroup();
  TWinTaskScheduler* scheduler = TaskScheduler();
  CreateStarterTask(this, scheduler, FSchedulerStatus, GroupNames(), CommandLineIni());
}

void TAvStarterMain::EditScheduledTaskClicked() {
  StoreGroup();
  TWinTaskScheduler* scheduler = TaskScheduler();
  EditStarterTask(this, scheduler, FSchedulerStatus, GroupNames(), CommandLineIni());
}
