/*
 * Converts between the shortcut dialog's options and an AvStarter command line.
 * BuildShortcutCommandLine writes groups and switches; ShortcutOptionsFrom reads a line back with
 * the starter's own parser and keeps only groups found in the supplied list. CheckShortcut decides
 * whether the options and name may be accepted.
 */
#include "starter/ShortcutCommandLine.h"

#include "common/CommandLineText.h"
#include "common/base/StrUtils.h"
#include "starter/StarterCommandLine.h"
#include "tasksched/ScheduleUnits.h"

#include <algorithm>

bool EndActionCanTerminate(int EndAction) {
  return EndAction == seLogoff || EndAction == seShutdown || EndAction == seRestart;
}

std::string BuildShortcutCommandLine(const TShortcutOptions& o, bool ShowLock) {
  std::string s;
  for (const std::string& g : o.Groups) s += QuoteIfBlank(g) + " ";
  s += "/force";
  if (!o.IniPath.empty()) s += OptionValueText("ini", o.IniPath);
  if (o.WriteLog) s += OptionValueText("logmode", 1);
  // The lock switch is written only when the dialog shows the lock box, so a hidden box cannot add
  // it.
  if (ShowLock && o.LockScreen) s += OptionText("lockscreen");
  switch (o.EndAction) {
    case sePrompt: s += OptionText("prompt"); break;
    case seStandby: s += OptionText("suspend") + ":standby"; break;
    case seHibernate: s += OptionText("suspend") + ":hibernate"; break;
    case seLogoff: s += OptionText("end") + ":logoff"; break;
    case seShutdown: s += OptionText("end") + ":shutdown"; break;
    case seRestart: s += OptionText("end") + ":restart"; break;
    default: break;
  }
  // term is dropped for end actions it does not apply to, even when Terminate is set.
  if (EndActionCanTerminate(o.EndAction) && o.Terminate) s += OptionText("term");
  return s;
}

TShortcutOptions ShortcutOptionsFrom(const std::string& CommandLine, const std::vector<std::string>& GroupNames) {
  // Read as the starter reads its own command line.
  const TStarterCommandLine c = ParseStarterCommandLine(SplitCommandLine(CommandLine));
  TShortcutOptions o;
  // Later assignments win: a suspend mode overrides the prompt, and the log-off modes below
  // override both.
  if (c.ActPrompt) o.EndAction = sePrompt;
  if (c.SuspendMode == smStandby) o.EndAction = seStandby;
  if (c.SuspendMode == smHibernate) o.EndAction = seHibernate;
  // Log-off modes win over suspending, as in the run.
  switch (c.LogOffMode) {
    case dmLogOff: o.EndAction = seLogoff; break;
    case dmRestart: o.EndAction = seRestart; break;
    case dmShutdown:
    // Power-off has no list item of its own and is shown as shut down.
    case dmPowerOff: o.EndAction = seShutdown; break;
    default: break;
  }
  o.Terminate = c.TermProgs && EndActionCanTerminate(o.EndAction);
  o.WriteLog = c.WriteLog;
  o.LockScreen = c.FLockScreen;
  if (c.IniGiven) o.IniPath = c.IniSwitch;
  const std::vector<std::string> named = ConfigGroupNames(c.ConfigList);
  // The result keeps the order and spelling of GroupNames, not of the command line; names missing
  // from the list are dropped.
  for (const std::string& g : GroupNames)
    if (std::any_of(named.begin(), named.end(), [&](const std::string& n) { return SameText(n, g); }))
      o.Groups.push_back(g);
  return o;
}

TShortcutProblem CheckShortcut(const TShortcutOptions& o, const std::string& Name) {
  // Checks run in this order, so a missing group is reported before a bad name.
  if (o.Groups.empty()) return spNoGroup;
  if (Trim(Name).empty()) return spNoName;
  if (HasInvalidFileNameChar(Name)) return spInvalidName;
  return spNone;
}
