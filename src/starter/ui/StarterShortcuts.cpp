/*
 * Creates desktop shortcuts and Windows scheduled tasks that run the starter. Each path first
 * composes the arguments in TShortcutDialog, starting from the ini and log-mode options. It then
 * either writes a desktop launcher or hands the arguments and name to the task-schedule wizard.
 * The task paths first check that the scheduler has a task folder, and an empty Program means the
 * running executable.
 */
#include "starter/ui/StarterShortcuts.h"

#include "common/CommandLineText.h"
#include "common/ProcessValues.h"
#include "common/base/SafeFormat.h"
#include "starter/ui/StarterText.h"
#include "common/ui/ShowMessageDlg.h"
#include "platform/DesktopLauncher.h"
#include "platform/SpecialFolders.h"
#include "starter/ui/ShortcutDialog.h"
#include "tasksched/WinTaskScheduler.h"
#include "tasksched/ui/QtText.h"
#include "tasksched/ui/TaskScheduleDialog.h"

#include <QFileInfo>

#include <cstring>

namespace {
QString InitialCommandLine(const QString& IniPath) {
  std::string s;
  if (!IniPath.isEmpty()) s = OptionValueText("ini", S(IniPath));
  // The log-mode option is always added; the ini option only when a path is given.
  s += OptionValueText("logmode", 1);
  return Q(s);
}

QString SettingsPathShown(const QString& IniPath) { return IniPath.isEmpty() ? Q(SettingsDir) : IniPath; }

std::string ProgramOf(const QString& Program) { return Program.isEmpty() ? ExecutablePath() : S(Program); }

bool SchedulerUsable(TWinTaskScheduler* Scheduler, uint32_t InitStatus) {
  if (Scheduler && Scheduler->TaskFolder()) return true;
  // An InitStatus of 0 reports no failure, so the text for a service that is not running is shown
  // instead.
  ShowErrorText(Q(SchedulerStatusText(InitStatus ? InitStatus : TaskErrServiceNotRunning)));
  return false;
}

// The wizard for a new starter task, again while the account is refused.
void NewTask(QWidget* Parent, TWinTaskScheduler& Scheduler, const QStringList& Groups, const QString& IniPath,
             const std::string& Program) {
  QString commandLine = InitialCommandLine(IniPath), name;
  TShortcutDialog shortcut(Parent);
  if (!shortcut.Execute(Q(TrS("Create Windows Scheduled Task")), Q(TrS("Name of task:")), Q(TrS("Next")), commandLine, name,
                        Groups, false, SettingsPathShown(IniPath)))
    return;
  TTaskScheduleDialog wizard(Parent);
  wizard.InitTaskScheduler(&Scheduler);
  wizard.ProgramPath = Program;
  while (wizard.Execute(-1, aaStarter, S(commandLine), S(name), JobDir) == srLogonError) {
  }
}
}  // namespace

void CreateDesktopShortcut(QWidget* Parent, const QStringList& Groups, const QString& IniPath, const QString& Program) {
  QString commandLine = InitialCommandLine(IniPath), name;
  TShortcutDialog dialog(Parent);
  if (!dialog.Execute(Q(TrS("Create Desktop shortcut")), Q(TrS("Name of shortcut:")), Q(TrS("OK")), commandLine, name,
                      Groups, true, SettingsPathShown(IniPath)))
    return;
  const std::string file = DesktopLauncherPath(S(name));
  // An existing file of that name is replaced only after the user confirms.
  if (QFileInfo::exists(Q(file)) &&
      !ConfirmText(Q(SafeFormat(TrS("Replace existing desktop shortcut \"%s\"?"), {S(name)}))))
    return;
  TDesktopLauncher launcher;
  launcher.Name = S(name);
  launcher.Program = ProgramOf(Program);
  launcher.Arguments = SplitCommandLine(S(commandLine));
  launcher.Icon = "arcavo-avstarter";
  launcher.WorkDir = ProgramDir;
  launcher.Comment = S(name);
  // An empty launcher path is reported as ENOENT without writing anything. The error text is the
  // system message followed by the code in hex, for example (0x0000000d) for rc 13.
  const int rc = file.empty() ? ENOENT : WriteDesktopLauncher(file, launcher);
  if (rc != 0)
    ShowErrorText(Q(TrS("Error creating desktop shortcut!") + "\r\n" + std::strerror(rc) + SafeFormat(" (0x%.8x)", {rc})));
}

void CreateStarterTask(QWidget* Parent, TWinTaskScheduler* Scheduler, uint32_t InitStatus, const QStringList& Groups,
                       const QString& IniPath, const QString& Program) {
  if (!SchedulerUsable(Scheduler, InitStatus)) return;
  NewTask(Parent, *Scheduler, Groups, IniPath, ProgramOf(Program));
}

void EditStarterTask(QWidget* Parent, TWinTaskScheduler* Scheduler, uint32_t InitStatus, const QStringList& Groups,
                     const QString& IniPath, const QString& Program) {
  if (!SchedulerUsable(Scheduler, InitStatus)) return;
  TTaskScheduleDialog wizard(Parent);
  wizard.InitTaskScheduler(Scheduler);
  wizard.ProgramPath = ProgramOf(Program);
  // Handed to the wizard for editing the arguments and the task name. Returning false means the
  // shortcut dialog was cancelled and leaves both unchanged. Groups and IniPath are captured by
  // reference while the wizard lives in this call.
  wizard.EditStarterArguments = [Parent, &Groups, &IniPath](std::string& Arguments, std::string& TaskName) {
    QString commandLine = Q(Arguments), name = Q(TaskName);
    TShortcutDialog shortcut(Parent);
    if (!shortcut.Execute(Q(TrS("Edit Windows Scheduled Task")), Q(TrS("Name of task:")), Q(TrS("Next")), commandLine, name,
                          Groups, false, SettingsPathShown(IniPath)))
      return false;
    Arguments = S(commandLine);
    TaskName = S(name);
    return true;
  };
  const int result = wizard.Execute(0, aaStarter, std::string(), S(Groups.join(",")), JobDir);
  // When the wizard finds no starter task, the user may create one through the same path that
  // CreateStarterTask uses.
  if (result == srNoTask &&
      ConfirmText(Q(SafeFormat(TrS("No scheduled tasks using %s found!\r\nCreate new task?"), {"AvStarter"}))))
    NewTask(Parent, *Scheduler, Groups, IniPath, ProgramOf(Program));
}
