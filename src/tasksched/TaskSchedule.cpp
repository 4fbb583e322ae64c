/*
 * Computes trigger start times on a local time scale of days since 1899-12-30, working in whole
 * seconds so that repeated steps do not drift. NextTriggerTime gives one trigger's next start
 * after a moment, NextRunTime the earliest start over a task's triggers, and DueRunTime the latest
 * start between the last check and now. A result of 0 means no start.
 */
#include "tasksched/TaskSchedule.h"

#include "tasksched/IsoTimes.h"
#include "tasksched/TaskEnums.h"

#include <algorithm>
#include <cmath>

namespace {
// Local wall-clock seconds since 1899-12-30; whole days keep the clock time.
int64_t Secs(TDateTime dt) { return std::llround(dt * 86400.0); }
TDateTime Dt(int64_t secs) { return static_cast<double>(secs) / 86400.0; }
// Rounds toward minus infinity, unlike C++ division: FloorDiv(-1, 7) is 0 - 1 = -1, so moments
// before the epoch still fall in the right day or week.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The calendar kinds: does a day (days since 1899-12-30) match the rule?
bool DayMatches(const TTaskTriggerData& t, TWinTaskTriggerType type, int64_t day, int64_t startDay) {
  int y, m, d, h, mi, s;
  DecodeDateTime(static_cast<double>(day), y, m, d, h, mi, s);
  const int dow = DayOfWeek(static_cast<double>(day));
  // An empty month mask means all twelve months.
  const int months = t.MonthsOfYear ? t.MonthsOfYear : 0xFFF;
  switch (type) {
    case ttWeekly: {
      const int64_t n = std::max(1, t.WeeksInterval);
      // Weeks run from Sunday; the week of the start is week 0.
      const int64_t week = FloorDiv(day - DayOfWeek(static_cast<double>(day)), 7);
      const int64_t startWeek = FloorDiv(startDay - DayOfWeek(static_cast<double>(startDay)), 7);
      return (t.DaysOfWeek & (1 << dow)) && (week - startWeek) % n == 0;
    }
    case ttMonthly:
      if (!(months & (1 << (m - 1)))) return false;
      // Bit 31 matches the last day of the month, for example day 28 of a 28-day February.
      return (t.DaysOfMonth & (1u << (d - 1))) || ((t.DaysOfMonth & 0x80000000u) && d == DaysInMonth(y, m));
    case ttMonthlyDow: {
      if (!(months & (1 << (m - 1))) || !(t.DaysOfWeek & (1 << dow))) return false;
      // Days 1 to 7 are week 0 and days 29 to 31 are week 4, which only the last-week flag
      // reaches; that flag covers the final seven days, such as 24 to 30 in a 30-day month.
      const int week = (d - 1) / 7;
      return (week < 4 && (t.WeeksOfMonth & (1 << week))) || (t.RunOnLastWeekOfMonth && d + 7 > DaysInMonth(y, m));
    }
    default: return false;
  }
}
}  // namespace

TDateTime NextTriggerTime(const TTaskTriggerData& t, TDateTime after) {
  if (!t.Enabled) return 0;
  const TDateTime startDt = IsoToDateTime(t.StartBoundary);
  if (startDt <= 0) return 0;
  const TDateTime endDt = IsoToDateTime(t.EndBoundary);
  const int64_t start = Secs(startDt), end = endDt > 0 ? Secs(endDt) : INT64_MAX, from = Secs(after);
  const TWinTaskTriggerType type = TriggerTypeFromPlatform(t.Type);
  int64_t next = -1;
  switch (type) {
    case ttTime:
      if (start > from) next = start;
      break;
    case ttDaily: {
      const int64_t step = std::max(1, t.DaysInterval) * int64_t{86400};
      // With interval 2 and after three days past the start, FloorDiv(3 days, 2 days) is 1, so the
      // next start is the start plus 4 days.
      next = start > from ? start : start + (FloorDiv(from - start, step) + 1) * step;
      break;
    }
    case ttWeekly:
    case ttMonthly:
    case ttMonthlyDow: {
      const int64_t startDay = FloorDiv(start, 86400), clock = start - startDay * 86400;
      // The scan starts at the later of the start's day and after's day, uses the start's clock
      // time, and takes the first matching moment strictly after after.
      int64_t day = std::max(startDay, FloorDiv(from, 86400));
      // Long enough for any interval of weeks and for a 29 February.
      const int64_t limit = day + std::max<int64_t>(3000, 7 * (int64_t{std::max(1, t.WeeksInterval)} + 1));
      for (; day <= limit; ++day) {
        const int64_t at = day * 86400 + clock;
        if (at > from && DayMatches(t, type, day, startDay)) {
          next = at;
          break;
        }
      }
      break;
    }
    // Event, idle, boot, logon and the other kinds have no computed time.
    default: break;
  }
  return next >= 0 && next <= end ? Dt(next) : 0;
}

TDateTime NextRunTime(const TTaskDefinition& def, TDateTime after) {
  if (!def.Settings.Enabled) return 0;
  TDateTime best = 0;
  for (const TTaskTriggerData& t : def.Triggers) {
    const TDateTime next = NextTriggerTime(t, after);
    if (next > 0 && (best == 0 || next < best)) best = next;
  }
  return best;
}

TDateTime DueRunTime(const TTaskDefinition& def, TDateTime lastCheck, TDateTime now) {
  TDateTime due = 0;
  for (const TTaskTriggerData& t : def.Triggers) {
    // Walk the starts after the last check up to now; the latest counts.
    TDateTime at = NextTriggerTime(t, lastCheck);
    // Comparing whole seconds avoids float noise at now, and the guard bounds the walk when the
    // last check is very old.
    for (int guard = 0; at > 0 && Secs(at) <= Secs(now) && guard < 100000; ++guard) {
      due = std::max(due, at);
      at = NextTriggerTime(t, at);
    }
  }
  return due;
}
