#include "starter/ShortcutCommandLine.h"

#include "common/CommandLine.h"
#include "common/CommandLineText.h"
#include "common/base/StrUtils.h"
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
  if (EndActionCanTerminate(o.EndAction) && o.Terminate) s += OptionText("term");
  return s;
}

TShortcutOptions ShortcutOptionsFrom(const std::string& CommandLine, const std::vector<std::string>& GroupNames) {
  TShortcutOptions o;
  std::vector<bool> selected(GroupNames.size(), false);
  for (const std::string& arg : SplitCommandLine(CommandLine)) {
    if (!IsSwitch(arg)) {
      for (size_t i = 0; i < GroupNames.size(); ++i)
        if (SameText(GroupNames[i], arg)) selected[i] = true;
      continue;
    }
    // The starter's own order: the first keyword that matches wins.
    const std::string word = arg.substr(1);
    std::string v = word;
    if (OptionMatches(word, "force")) {
    } else if (OptionMatches(word, "term")) {
      o.Terminate = true;
    } else if (ReadOptionValue(v, "logmode")) {
      o.WriteLog = Trim(v) != "0";
    } else if (OptionMatches(word, "prompt")) {
      o.EndAction = sePrompt;
    } else if (OptionMatches(word, "lockscreen")) {
      o.LockScreen = true;
    } else if (v = word; ReadOptionValue(v, "end")) {
      if (v.empty()) continue;
      if (OptionMatches(v, "shutdown") || OptionMatches(v, "poweroff")) o.EndAction = seShutdown;
      else if (OptionMatches(v, "lockdown")) {
        o.EndAction = seShutdown;
        o.LockScreen = true;
      } else if (OptionMatches(v, "logoff")) o.EndAction = seLogoff;
      else if (OptionMatches(v, "restart")) o.EndAction = seRestart;
    } else if (v = word; ReadOptionValue(v, "suspend")) {
      if (v.empty()) continue;
      if (OptionMatches(v, "standby")) o.EndAction = seStandby;
      else if (OptionMatches(v, "hibernate")) o.EndAction = seHibernate;
    } else if (v = word; ReadOptionValue(v, "ini")) {
      o.IniPath = v;
    }
  }
  for (size_t i = 0; i < GroupNames.size(); ++i)
    if (selected[i]) o.Groups.push_back(GroupNames[i]);
  if (!EndActionCanTerminate(o.EndAction)) o.Terminate = false;
  return o;
}

TShortcutProblem CheckShortcut(const TShortcutOptions& o, const std::string& Name) {
  if (o.Groups.empty()) return spNoGroup;
  if (Trim(Name).empty()) return spNoName;
  if (HasInvalidFileNameChar(Name)) return spInvalidName;
  return spNone;
}
