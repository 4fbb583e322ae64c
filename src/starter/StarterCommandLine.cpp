/*
 * Parses AvStarter's arguments: bare words are collected as group names, and switches set flags or
 * values. Switches are tried in a fixed order, so the earliest keyword an abbreviation matches
 * decides it; ConfigGroupNames splits the collected names again.
 */
#include "starter/StarterCommandLine.h"

#include "common/CommandLine.h"

#include <cstdlib>

namespace {
// n up to the first blank; empty or not a number counts as 1.
bool LogModeOn(const std::string& value) {
  // Examples: "0" is off, "2 extra" reads "2" and is on, "abc" and "" are on.
  const std::string n = value.substr(0, value.find(' '));
  char* end = nullptr;
  const long v = std::strtol(n.c_str(), &end, 10);
  if (n.empty() || *end != '\0') return true;
  return v != 0;
}

// An empty value would match every keyword; it changes nothing rather than
// shutting the machine down.
void ReadEndValue(const std::string& v, TStarterCommandLine& c) {
  if (v.empty()) return;
  if (OptionMatches(v, "shutdown")) {
    c.LogOffMode = dmShutdown;
  } else if (OptionMatches(v, "lockdown")) {
    // lockdown is a shutdown that also sets the screen lock.
    c.LogOffMode = dmShutdown;
    c.FLockScreen = true;
  } else if (OptionMatches(v, "logoff")) {
    c.LogOffMode = dmLogOff;
  } else if (OptionMatches(v, "restart")) {
    c.LogOffMode = dmRestart;
  } else if (OptionMatches(v, "poweroff")) {
    c.LogOffMode = dmPowerOff;
  }
}
}  // namespace

TStarterCommandLine ParseStarterCommandLine(const std::vector<std::string>& Params) {
  TStarterCommandLine c;
  for (const std::string& p : Params) {
    if (!IsSwitch(p)) {
      if (p.empty()) continue;
      // LastTask keeps the first name while later names are only appended to ConfigList.
      if (c.ConfigList.empty()) c.LastTask = p;
      c.ConfigList += (c.ConfigList.empty() ? "" : ",") + p;
      continue;
    }
    // The switch character is dropped; the value branches then read the switch's value from s.
    std::string s = p.substr(1);
    if (OptionMatches(s, "force")) c.Force = true;
    else if (OptionMatches(s, "term")) c.TermProgs = true;
    else if (ReadOptionValue(s, "logmode")) c.WriteLog = LogModeOn(s);
    else if (OptionMatches(s, "prompt")) c.ActPrompt = true;
    else if (OptionMatches(s, "lockscreen")) c.FLockScreen = true;
    else if (OptionMatches(s, "dark")) c.UseDarkMode = true;
    else if (ReadOptionValue(s, "end")) ReadEndValue(s, c);
    else if (ReadOptionValue(s, "suspend")) {
      // An empty suspend value is ignored, as with end.
      if (s.empty()) continue;
      if (OptionMatches(s, "standby")) c.SuspendMode = smStandby;
      else if (OptionMatches(s, "hibernate")) c.SuspendMode = smHibernate;
    } else if (ReadOptionValue(s, "ini")) {
      c.IniGiven = true;
      c.IniSwitch = s;
    }
  }
  return c;
}

// Example: "a,,b," gives "a" and "b"; an empty list gives no names.
std::vector<std::string> ConfigGroupNames(const std::string& ConfigList) {
  std::vector<std::string> names;
  size_t start = 0;
  for (;;) {
    const size_t comma = ConfigList.find(',', start);
    const std::string name = ConfigList.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!name.empty()) names.push_back(name);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return names;
}
