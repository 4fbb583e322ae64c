/*
 * Builds the text of a task's systemd timer and service units from its definition. TimerLinesOf
 * turns one trigger into OnCalendar expressions, or a boot or startup offset. TaskUnitName escapes
 * the task path into the unit name stem. UnitFilesOf runs TimerLinesOf over each enabled trigger
 * and collects the results into one timer. It also writes a service whose ExecStart passes the
 * store directory and task path to the runner. The helpers in the anonymous namespace format clock
 * fields and escape values for unit file syntax.
 */
#include "tasksched/SystemdUnits.h"

#include "tasksched/IsoTimes.h"
#include "tasksched/TaskEnums.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {
const char* const DayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

std::string Two(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

std::string Clock(TDateTime start) {
  int y, mo, d, h, mi, s;
  DecodeDateTime(start, y, mo, d, h, mi, s);
  return Two(h) + ":" + Two(mi) + ":" + Two(s);
}

// Bit d selects DayNames[d], so mask 0b0100010 (bits 1 and 5) gives "Mon,Fri".
std::string Days(int mask) {
  std::string s;
  for (int d = 0; d < 7; ++d)
    if (mask & (1 << d)) s += (s.empty() ? "" : ",") + std::string(DayNames[d]);
  return s;
}

std::string Months(int mask) {
  // No months or all twelve both mean every month; otherwise mask 0b101 gives "01,03".
  if (mask == 0 || (mask & 0xFFF) == 0xFFF) return "*";
  std::string s;
  for (int m = 0; m < 12; ++m)
    if (mask & (1 << m)) s += (s.empty() ? "" : ",") + Two(m + 1);
  return s;
}

// A unit file value: specifiers (%) doubled, no line breaks.
std::string UnitValue(const std::string& v) {
  std::string out;
  for (char c : v) {
    if (c == '%') out += "%%";
    else if (c == '\n' || c == '\r') out += ' ';
    else out += c;
  }
  return out;
}

// One ExecStart argument, double-quoted with C escapes; % and $ doubled.
std::string ExecArg(const std::string& v) {
  std::string out = "\"";
  for (char c : v) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '%': out += "%%"; break;
      case '$': out += "$$"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  return out + "\"";
}
}  // namespace

TTimerLines TimerLinesOf(const TTaskTriggerData& t) {
  TTimerLines lines;
  const TDateTime start = IsoToDateTime(t.StartBoundary);
  const TWinTaskTriggerType type = TriggerTypeFromPlatform(t.Type);
  const int delay = IsoDurationToSeconds(t.Delay);
  // Boot and logon lines are set before the start check, so they are kept even when the trigger
  // has no start boundary.
  if (type == ttBoot) lines.Other = "OnBootSec=" + std::to_string(delay) + "s";
  if (type == ttLogon) lines.Other = "OnStartupSec=" + std::to_string(delay) + "s";
  // Every calendar kind needs a start time for its clock, so without one only the boot or logon
  // line can come back.
  if (start <= 0) return lines;
  const std::string clock = Clock(start);
  switch (type) {
    case ttTime: {
      int y, mo, d, h, mi, s;
      DecodeDateTime(start, y, mo, d, h, mi, s);
      // A one-time trigger fires once, on the full date of its start boundary.
      lines.OnCalendar.push_back(std::to_string(y) + "-" + Two(mo) + "-" + Two(d) + " " + clock);
      break;
    }
    // Every n days or weeks fire on each matching day; the runner skips
    // the days between.
    case ttDaily: lines.OnCalendar.push_back("*-*-* " + clock); break;
    case ttWeekly:
      // A weekly trigger with no day bits yields no expression.
      if (t.DaysOfWeek & 127) lines.OnCalendar.push_back(Days(t.DaysOfWeek) + " *-*-* " + clock);
      break;
    case ttMonthly: {
      const std::string months = Months(t.MonthsOfYear);
      std::string days;
      // Bits 0..30 stand for days 1..31; a mask with bits 0 and 14 gives "01,15".
      for (int d = 0; d < 31; ++d)
        if (t.DaysOfMonth & (1u << d)) days += (days.empty() ? "" : ",") + Two(d + 1);
      if (!days.empty()) lines.OnCalendar.push_back("*-" + months + "-" + days + " " + clock);
      // Bit 31 (last day) becomes a separate "~01" expression, the first day counted back from the
      // month end.
      if (t.DaysOfMonth & 0x80000000u) lines.OnCalendar.push_back("*-" + months + "~01 " + clock);
      break;
    }
    case ttMonthlyDow: {
      if (!(t.DaysOfWeek & 127)) break;
      const std::string prefix = Days(t.DaysOfWeek) + " *-" + Months(t.MonthsOfYear);
      std::string ranges;
      for (int w = 0; w < 4; ++w)
        if (t.WeeksOfMonth & (1 << w)) ranges += (ranges.empty() ? "" : ",") + Two(w * 7 + 1) + ".." + Two(w * 7 + 7);
      if (!ranges.empty()) lines.OnCalendar.push_back(prefix + "-" + ranges + " " + clock);
      // "~07/1" is each of the last seven days; with the weekday prefix, that picks the last such
      // weekday of the month.
      if (t.RunOnLastWeekOfMonth) lines.OnCalendar.push_back(prefix + "~07/1 " + clock);
      break;
    }
    default: break;
  }
  return lines;
}

std::string TaskUnitName(const std::string& taskPath) {
  std::string path = taskPath;
  while (!path.empty() && path.front() == '\\') path.erase(0, 1);
  std::string out = "arcavo-task-";
  for (size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (c == '\\') {
      out += '-';
    } else if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
               (c == '.' && i > 0)) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  // Unit names end at 255 bytes: a long name keeps its start and a hash
  // of the whole path (FNV-1a), which stays unique.
  constexpr size_t MaxStem = 240;
  if (out.size() > MaxStem) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : taskPath) h = (h ^ c) * 1099511628211ull;
    char hash[24];
    std::snprintf(hash, sizeof hash, "-%016llx", static_cast<unsigned long long>(h));
    // 223 kept characters plus "-" and 16 hex digits make exactly MaxStem (240). The hash covers
    // the unstripped path.
    out = out.substr(0, MaxStem - 17) + hash;
  }
  return out;
}

TUnitFiles UnitFilesOf(const std::string& taskPath, const TTaskDefinition& def, const std::string& runner,
                       const std::string& storeDir) {
  TUnitFiles u;
  const std::string stem = TaskUnitName(taskPath);
  const std::string description = "Description=Arcavo scheduled task " + UnitValue(taskPath) + "\n";
  std::string timer = "[Unit]\n" + description + "\n[Timer]\n";
  int randomDelay = 0;
  for (const TTaskTriggerData& t : def.Triggers) {
    // Disabled triggers add nothing, so a task with only disabled triggers gets HasTimer false.
    if (!t.Enabled) continue;
    const TTimerLines lines = TimerLinesOf(t);
    for (const std::string& c : lines.OnCalendar) timer += "OnCalendar=" + c + "\n";
    if (!lines.Other.empty()) timer += lines.Other + "\n";
    u.HasTimer = u.HasTimer || lines.Calendar() || !lines.Other.empty();
    // Only calendar lines set StartNow; boot and logon offsets just make the timer exist.
    u.StartNow = u.StartNow || lines.Calendar();
    // The timer has a single RandomizedDelaySec, so the largest delay among calendar triggers is
    // used for all of them.
    if (lines.Calendar()) randomDelay = std::max(randomDelay, IsoDurationToSeconds(t.RandomDelay));
  }
  if (randomDelay > 0) timer += "RandomizedDelaySec=" + std::to_string(randomDelay) + "\n";
  timer += "AccuracySec=1s\n";
  if (def.Settings.StartWhenAvailable) timer += "Persistent=true\n";
  if (def.Settings.WakeToRun) timer += "WakeSystem=true\n";
  timer += "Unit=" + stem + ".service\n\n[Install]\nWantedBy=timers.target\n";
  u.Timer = timer;

  std::string service = "[Unit]\n" + description;
  if (def.Settings.DisallowStartIfOnBatteries) service += "ConditionACPower=true\n";
  service += "\n[Service]\nType=simple\nExecStart=" + ExecArg(runner) + " --timer " + ExecArg(storeDir) + " " +
             ExecArg(taskPath) + "\n";
  const int limit = IsoDurationToSeconds(def.Settings.ExecutionTimeLimit);
  // A zero or unparsed limit writes no RuntimeMaxSec; the default "PT72H" gives 259200.
  if (limit > 0) service += "RuntimeMaxSec=" + std::to_string(limit) + "\n";
  u.Service = service;
  return u;
}
