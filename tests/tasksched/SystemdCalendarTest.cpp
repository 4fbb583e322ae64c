// The timer's calendar against systemd's own reading of it: every
// OnCalendar expression is accepted by systemd-analyze, and the starts it
// prints are the model's next run times, with the runner skipping what the
// calendar cannot express (every n days or weeks).
#include "tasksched/SystemdUnits.h"
#include "tasksched/TaskSchedule.h"

#include "TaskTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

namespace {
// Number of starts asked of systemd-analyze for each expression; when an expression returns
// exactly this many, the list is cut off, so its last start limits how far the comparison can go.
constexpr int Iterations = 40;

// Standard output and error of a shell command.
std::string Shell(const std::string& command, int& status) {
  std::string out;
  // Standard error is merged into the captured text, so a parse error from systemd-analyze appears
  // in the failure message and can be found by the "Failed" check.
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  // If the process cannot be started, an empty string comes back and status keeps whatever value
  // the caller gave it.
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // pclose returns the wait status, so zero means the command exited with code 0.
  status = pclose(p);
  return out;
}

// Single quotes make the shell pass an expression with spaces and '*' as one argument; the
// expression must not itself contain a single quote.
std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// The starts systemd-analyze prints for Expression after Base (UTC).
std::vector<TDateTime> SystemdElapses(const std::string& expression, TDateTime base) {
  int status = 0;
  // TZ=UTC makes systemd print its times in UTC, to match the model running under
  // ScopedTimeZone("UTC"); the base is passed as whole Unix seconds after '@'.
  const std::string out = Shell("TZ=UTC systemd-analyze calendar --iterations=" + std::to_string(Iterations) +
                                    " --base-time=@" + std::to_string(DateTimeToUnixTime(base)) + " " +
                                    Quoted(expression),
                                status);
  // A nonzero exit status and a "Failed" line both mean that systemd rejected the expression.
  EXPECT_EQ(status, 0) << expression << "\n" << out;
  EXPECT_EQ(out.find("Failed"), std::string::npos) << out;
  std::vector<TDateTime> times;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    // Only the "Next elapse:" line and the "Iter. #" lines carry start times; every other line of
    // the output is skipped.
    if (line.find("Next elapse:") == std::string::npos && line.find("Iter. #") == std::string::npos) continue;
    int y, mo, d, h, mi, s;
    char day[8];
    // The timestamp follows the first ": " on the line: the weekday fills day, then six numbers
    // are read, and the zone name after them is ignored.
    const size_t colon = line.find(": ");
    // A line is used only when all seven fields parse.
    if (std::sscanf(line.c_str() + colon + 2, "%3s %d-%d-%d %d:%d:%d", day, &y, &mo, &d, &h, &mi, &s) == 7)
      times.push_back(EncodeDateTime(y, mo, d, h, mi, s));
  }
  return times;
}

// Both values are converted to whole Unix seconds, so a floating-point difference smaller than one
// second does not count.
bool Same(TDateTime a, TDateTime b) { return std::llabs(DateTimeToUnixTime(a) - DateTimeToUnixTime(b)) == 0; }

// One scenario: the trigger, whether systemd's starts must equal the model's exactly, and the
// expected first start.
struct CalendarCase {
  const char* Name;
  TTaskTriggerData Trigger;
  bool Exact;  // systemd fires exactly the model's starts
  TDateTime First;  // the first start after the base time, by the calendar
};

// MakeTrigger supplies the type and start; only the day interval is set here.
TTaskTriggerData Daily(int interval, TDateTime start) {
  TTaskTriggerData t = MakeTrigger(ttDaily, start);
  t.DaysInterval = interval;
  return t;
}
// From the cases below, bit 2 is Monday, 8 Wednesday and 32 Friday.
TTaskTriggerData Weekly(int mask, int interval, TDateTime start) {
  TTaskTriggerData t = MakeTrigger(ttWeekly, start);
  t.DaysOfWeek = mask;
  t.WeeksInterval = interval;
  return t;
}
// Bit n-1 of days is day n (1u << 14 is the 15th) and 0x80000000 is the last day; months 4095 sets
// all twelve month bits, and 1 | 32 is January and June.
TTaskTriggerData Monthly(uint32_t days, int months, TDateTime start) {
  TTaskTriggerData t = MakeTrigger(ttMonthly, start);
  t.DaysOfMonth = days;
  t.MonthsOfYear = months;
  return t;
}
// The weeks mask (2 is the second week) and the last-week flag are separate inputs.
TTaskTriggerData MonthlyDow(int weeks, bool last, int days, int months, TDateTime start) {
  TTaskTriggerData t = MakeTrigger(ttMonthlyDow, start);
  t.WeeksOfMonth = weeks;
  t.RunOnLastWeekOfMonth = last;
  t.DaysOfWeek = days;
  t.MonthsOfYear = months;
  return t;
}
TTaskTriggerData WithRandomDelay(TTaskTriggerData t) {
  // ISO 8601 duration of two hours; TimerSettingsOfTheTask expects it as RandomizedDelaySec=7200.
  t.RandomDelay = "PT2H";
  return t;
}
}  // namespace

TEST(SystemdCalendar, ExpressionsAgreeWithTheModel) {
  ScopedTimeZone tz("UTC");
  const TDateTime base = EncodeDateTime(2026, 12, 13, 7, 0, 0);  // a Sunday
  // The start lies before the base, so intervals are counted from 1 December: every 5 days gives
  // 1, 6, 11, 16, hence 16 December.
  const TDateTime start = EncodeDateTime(2026, 12, 1, 8, 30, 0);
  auto at = [](int y, int m, int d, int h = 8, int mi = 30, int sec = 0) { return EncodeDateTime(y, m, d, h, mi, sec); };
  // Cases that are not exact make systemd fire more often than the model, and the runner drops the
  // extra firings: "daily, starting later" fires at 06:15:30 on 14 December, before its start on
  // the 20th.
  const CalendarCase cases[] = {
      {"daily", Daily(1, start), true, at(2026, 12, 13)},
      {"every 2 days", Daily(2, start), false, at(2026, 12, 13)},
      {"every 5 days, random delay", WithRandomDelay(Daily(5, start)), false, at(2026, 12, 16)},
      {"weekly Mon Wed Fri", Weekly(2 | 8 | 32, 1, start), true, at(2026, 12, 14)},
      {"every 2 weeks on Monday", Weekly(2, 2, start), false, at(2026, 12, 14)},
      {"every 2 weeks on Wednesday", Weekly(8, 2, start), false, at(2026, 12, 16)},
      {"monthly 1st and 15th", Monthly(1u | (1u << 14), 4095, start), true, at(2026, 12, 15)},
      {"monthly last day", Monthly(0x80000000u, 4095, start), true, at(2026, 12, 31)},
      {"monthly 1st and last, Jan and Jun", Monthly(1u | 0x80000000u, 1 | 32, start), true, at(2027, 1, 1)},
      {"second Tuesday", MonthlyDow(2, false, 4, 4095, start), true, at(2027, 1, 12)},
      {"first and last Friday, random delay", WithRandomDelay(MonthlyDow(1, true, 32, 4095, start)), true,
       at(2026, 12, 25)},
      {"one time", MakeTrigger(ttTime, at(2026, 12, 24, 18, 0)), true, at(2026, 12, 24, 18, 0)},
      {"one time, random delay", WithRandomDelay(MakeTrigger(ttTime, at(2026, 12, 24, 18, 0))), true,
       at(2026, 12, 24, 18, 0)},
      {"daily, starting later", Daily(1, at(2026, 12, 20, 6, 15, 30)), false, at(2026, 12, 20, 6, 15, 30)},
  };
  for (const CalendarCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A trigger can give several OnCalendar expressions, and their starts are pooled.
    const TTimerLines lines = TimerLinesOf(c.Trigger);
    ASSERT_FALSE(lines.OnCalendar.empty());
    // All expressions together, up to where each still has starts.
    std::set<int64_t> fired;
    // A far-future day number, so the window stays open unless some expression fills all
    // Iterations.
    TDateTime horizon = 1e9;
    for (const std::string& e : lines.OnCalendar) {
      const std::vector<TDateTime> times = SystemdElapses(e, base);
      ASSERT_FALSE(times.empty()) << e;
      // A shorter list means the expression has no starts after its last one (a one-time trigger
      // gives one), so only full lists narrow the window.
      if (times.size() == static_cast<size_t>(Iterations)) horizon = std::min(horizon, times.back());
      for (TDateTime t : times) fired.insert(DateTimeToUnixTime(t));
    }
    TTaskDefinition def;
    def.Triggers.push_back(c.Trigger);
    std::set<int64_t> model;
    // Each model start is found after the previous one, until NextRunTime returns 0 for no more
    // runs or the start passes the horizon.
    for (TDateTime t = NextRunTime(def, base); t > 0 && t <= horizon; t = NextRunTime(def, t))
      model.insert(DateTimeToUnixTime(t));
    ASSERT_FALSE(model.empty());
    EXPECT_EQ(DateTimeToIso(NextRunTime(def, base)), DateTimeToIso(c.First));
    // systemd may fire more often than the model, but never at fewer of the model's starts.
    for (int64_t t : model) EXPECT_TRUE(fired.count(t)) << "systemd does not fire at " << DateTimeToIso(UnixTimeToDateTime(t));
    for (int64_t f : fired) {
      // fired is sorted, so the loop can stop at the first firing past the horizon.
      if (f > DateTimeToUnixTime(horizon)) break;
      // The runner starts the action exactly at the model's starts.
      const TDateTime at = UnixTimeToDateTime(static_cast<uint32_t>(f));
      // The runner is asked whether a run is due in the one-second window that ends at the firing
      // time.
      const TDateTime due = DueRunTime(def, at - 1.0 / 86400, at);
      // A run must be due exactly when the model has that start; for "every 2 days" the firings on
      // the other days give 0.
      EXPECT_EQ(due != 0, model.count(f) == 1) << DateTimeToIso(at);
      if (due != 0) EXPECT_TRUE(Same(due, at));
    }
    // upper_bound keeps a firing at the horizon itself, so both sets cover the same window.
    if (c.Exact) EXPECT_EQ(std::set<int64_t>(fired.begin(), fired.upper_bound(DateTimeToUnixTime(horizon))), model);
  }
}

TEST(SystemdCalendar, TimerSettingsOfTheTask) {
  ScopedTimeZone tz("UTC");
  TTaskDefinition def = MakeTask("/usr/bin/AvStarter", "", WithRandomDelay(Daily(1, EncodeDateTime(2026, 12, 1, 8, 30))));
  // A boot trigger needs no start time; its Delay of PT1M becomes OnBootSec=60s.
  TTaskTriggerData boot = MakeTrigger(ttBoot, 0);
  boot.Delay = "PT1M";
  def.Triggers.push_back(boot);
  // StartWhenAvailable must appear as Persistent=true and WakeToRun as WakeSystem=true.
  def.Settings.StartWhenAvailable = true;
  def.Settings.WakeToRun = true;
  // The leading backslash is dropped from the unit name, '-' is escaped as \x2d and the space as
  // \x20.
  const TUnitFiles u = UnitFilesOf("\\Starter-Daily Job", def, "/usr/lib/arcavo/arcavo-taskrun", "/home/a/tasks");
  for (const char* line : {"OnCalendar=*-*-* 08:30:00\n", "RandomizedDelaySec=7200\n", "Persistent=true\n",
                           "WakeSystem=true\n", "OnBootSec=60s\n", "Unit=arcavo-task-Starter\\x2dDaily\\x20Job.service\n"})
    EXPECT_NE(u.Timer.find(line), std::string::npos) << line << u.Timer;
  // ConditionACPower comes from the default settings; with DisallowStartIfOnBatteries cleared
  // below, it is absent.
  EXPECT_NE(u.Service.find("ConditionACPower=true\n"), std::string::npos) << u.Service;
  // The runner receives --timer, the tasks directory and the task path, each in double quotes,
  // with the path's backslash doubled.
  EXPECT_NE(u.Service.find("ExecStart=\"/usr/lib/arcavo/arcavo-taskrun\" --timer \"/home/a/tasks\" \"\\\\Starter-Daily Job\"\n"),
            std::string::npos)
      << u.Service;
  // A task with a calendar trigger is started at once.
  EXPECT_TRUE(u.StartNow);

  def.Settings = {};
  def.Settings.DisallowStartIfOnBatteries = false;
  def.Triggers = {boot};
  const TUnitFiles b = UnitFilesOf("\\Boot", def, "/x", "/y");
  EXPECT_TRUE(b.HasTimer);
  EXPECT_FALSE(b.StartNow);  // started at the next boot, not now
  // A boot-only task gets none of the lines that belong to calendar triggers.
  for (const char* absent : {"Persistent", "WakeSystem", "RandomizedDelaySec", "OnCalendar"})
    EXPECT_EQ(b.Timer.find(absent), std::string::npos) << absent;
  EXPECT_EQ(b.Service.find("ConditionACPower"), std::string::npos);

  def.Triggers = {MakeTrigger(ttIdle, 0)};
  // An idle trigger cannot be expressed by a timer, so no timer unit is made.
  EXPECT_FALSE(UnitFilesOf("\\Idle", def, "/x", "/y").HasTimer);
  // An inner backslash becomes '-', '/' is escaped as \x2f, and '.' is kept.
  EXPECT_EQ(TaskUnitName("\\Sub\\.x/y"), "arcavo-task-Sub-.x\\x2fy");
}
