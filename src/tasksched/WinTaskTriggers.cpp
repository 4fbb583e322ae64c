/*
 * Gives typed access to one trigger element of a task definition, found by index like the actions,
 * and describes it in the user's language. Each property checks the trigger's platform type
 * through Is. A property that does not belong to that type reads as 0 or empty and ignores writes,
 * and setters also drop values out of range. TriggerString builds its sentence from the same
 * getters with locale day and month names. TWinTaskTriggers keeps wrapper indices in step as
 * elements are added or removed.
 */
#include "tasksched/WinTaskTriggers.h"

#include "common/LocaleFormats.h"
#include "common/base/SafeFormat.h"
#include "common/base/Translate.h"
#include "tasksched/IsoTimes.h"

#include <cstdio>

#include <langinfo.h>

TWinTaskTrigger::TWinTaskTrigger(TTaskDefinition& def, int index) : FDef(&def), FIndex(index) {
  // Only the time zone of the existing start boundary is taken, once. Later start and end writes
  // reuse it, so they keep the zone suffix the trigger was loaded with.
  IsoToDateTime(TaskTrigger().StartBoundary, &FTimeZone);
}

// at() throws std::out_of_range if the index no longer fits the definition's triggers.
TTaskTriggerData& TWinTaskTrigger::TaskTrigger() const { return FDef->Triggers.at(static_cast<size_t>(FIndex)); }
TWinTaskTriggerType TWinTaskTrigger::TriggerType() const { return TriggerTypeFromPlatform(TaskTrigger().Type); }
std::string TWinTaskTrigger::TriggerTypeAsString() const { return TriggerTypeText(TriggerType()); }

// True when the current platform type is one of kinds; an empty list gives false.
bool TWinTaskTrigger::Is(std::initializer_list<TWinTaskTriggerType> kinds) const {
  const TWinTaskTriggerType t = TriggerType();
  for (TWinTaskTriggerType k : kinds)
    if (k == t) return true;
  return false;
}

std::string TWinTaskTrigger::Id() const { return TaskTrigger().Id; }
void TWinTaskTrigger::SetId(const std::string& id) { TaskTrigger().Id = id; }
bool TWinTaskTrigger::Enabled() const { return TaskTrigger().Enabled; }
void TWinTaskTrigger::SetEnabled(bool v) { TaskTrigger().Enabled = v; }

TDateTime TWinTaskTrigger::StartTime() const { return IsoToDateTime(TaskTrigger().StartBoundary); }
void TWinTaskTrigger::SetStartTime(TDateTime dt) { TaskTrigger().StartBoundary = DateTimeToIso(dt, FTimeZone); }
TDateTime TWinTaskTrigger::EndTime() const { return IsoToDateTime(TaskTrigger().EndBoundary); }
void TWinTaskTrigger::SetEndTime(TDateTime dt) { TaskTrigger().EndBoundary = DateTimeToIso(dt, FTimeZone); }

int TWinTaskTrigger::ExecutionTimeLimit() const { return IsoDurationToSeconds(TaskTrigger().ExecutionTimeLimit); }
void TWinTaskTrigger::SetExecutionTimeLimit(int seconds) {
  TaskTrigger().ExecutionTimeLimit = SecondsToIsoDuration(seconds);
}
int TWinTaskTrigger::Interval() const { return IsoDurationToSeconds(TaskTrigger().RepetitionInterval); }
void TWinTaskTrigger::SetInterval(int seconds) { TaskTrigger().RepetitionInterval = SecondsToIsoDuration(seconds); }
int TWinTaskTrigger::Duration() const { return IsoDurationToSeconds(TaskTrigger().RepetitionDuration); }
void TWinTaskTrigger::SetDuration(int seconds) { TaskTrigger().RepetitionDuration = SecondsToIsoDuration(seconds); }
bool TWinTaskTrigger::StopAtDurationEnd() const { return TaskTrigger().StopAtDurationEnd; }
void TWinTaskTrigger::SetStopAtDurationEnd(bool v) { TaskTrigger().StopAtDurationEnd = v; }

int TWinTaskTrigger::DaysInterval() const { return Is({ttDaily}) ? TaskTrigger().DaysInterval : 0; }
void TWinTaskTrigger::SetDaysInterval(int v) {
  // Values outside 1..65535 are dropped, leaving the stored interval as it was.
  if (Is({ttDaily}) && v > 0 && v <= 0xFFFF) TaskTrigger().DaysInterval = v;
}
int TWinTaskTrigger::DaysOfWeek() const { return Is({ttWeekly, ttMonthlyDow}) ? TaskTrigger().DaysOfWeek : 0; }
void TWinTaskTrigger::SetDaysOfWeek(int mask) {
  // Seven day bits, 1..127. In DayNames bit 0 is DAY_1 (Sunday), so a mask of 3 names Sunday and
  // Monday.
  if (Is({ttWeekly, ttMonthlyDow}) && mask >= 1 && mask <= 127) TaskTrigger().DaysOfWeek = mask;
}
int TWinTaskTrigger::WeeksInterval() const { return Is({ttWeekly}) ? TaskTrigger().WeeksInterval : 0; }
void TWinTaskTrigger::SetWeeksInterval(int v) {
  if (Is({ttWeekly}) && v > 0 && v <= 0xFFFF) TaskTrigger().WeeksInterval = v;
}
int TWinTaskTrigger::WeeksOfMonth() const {
  if (!Is({ttMonthlyDow})) return 0;
  // Bits 0-3 come from WeeksOfMonth and bit 4 from the last-week flag; e.g. stored weeks 2 with
  // the flag set reads 18.
  return (TaskTrigger().WeeksOfMonth & 15) | (TaskTrigger().RunOnLastWeekOfMonth ? 16 : 0);
}
void TWinTaskTrigger::SetWeeksOfMonth(int mask) {
  if (!Is({ttMonthlyDow}) || mask < 1 || mask > 31) return;
  // Both fields are written, so a mask without bit 4 also clears the last-week flag: 18 stores
  // weeks 2 and sets it, while 2 stores weeks 2 and clears it.
  TaskTrigger().WeeksOfMonth = mask & 15;
  TaskTrigger().RunOnLastWeekOfMonth = (mask & 16) != 0;
}
uint32_t TWinTaskTrigger::DaysOfMonth() const { return Is({ttMonthly}) ? TaskTrigger().DaysOfMonth : 0; }
void TWinTaskTrigger::SetDaysOfMonth(uint32_t mask) {
  if (Is({ttMonthly}) && mask > 0) TaskTrigger().DaysOfMonth = mask;
}
int TWinTaskTrigger::MonthsOfYear() const { return Is({ttMonthly, ttMonthlyDow}) ? TaskTrigger().MonthsOfYear : 0; }
void TWinTaskTrigger::SetMonthsOfYear(int mask) {
  // Twelve month bits, 1..4095; in MonthNames bit 0 is MON_1 (January).
  if (Is({ttMonthly, ttMonthlyDow}) && mask >= 1 && mask <= 4095) TaskTrigger().MonthsOfYear = mask;
}
// The last day is bit 31 of the day mask; one place holds it.
bool TWinTaskTrigger::RunOnLastDayOfMonth() const { return (DaysOfMonth() & 0x80000000u) != 0; }
void TWinTaskTrigger::SetRunOnLastDayOfMonth(bool v) {
  if (!Is({ttMonthly})) return;
  // Only bit 31 changes, so the chosen day numbers stay.
  if (v) TaskTrigger().DaysOfMonth |= 0x80000000u;
  else TaskTrigger().DaysOfMonth &= ~0x80000000u;
}
bool TWinTaskTrigger::RunOnLastWeekOfMonth() const { return Is({ttMonthlyDow}) && TaskTrigger().RunOnLastWeekOfMonth; }
void TWinTaskTrigger::SetRunOnLastWeekOfMonth(bool v) {
  if (Is({ttMonthlyDow})) TaskTrigger().RunOnLastWeekOfMonth = v;
}
int TWinTaskTrigger::RandomDelay() const {
  // One-time and calendar kinds use a random delay, while event, boot and logon use Delay instead.
  // Each property reads 0 for the other group and for the remaining kinds.
  return Is({ttTime, ttDaily, ttWeekly, ttMonthly, ttMonthlyDow}) ? IsoDurationToSeconds(TaskTrigger().RandomDelay) : 0;
}
void TWinTaskTrigger::SetRandomDelay(int seconds) {
  if (Is({ttTime, ttDaily, ttWeekly, ttMonthly, ttMonthlyDow})) TaskTrigger().RandomDelay = SecondsToIsoDuration(seconds);
}
int TWinTaskTrigger::Delay() const {
  return Is({ttEvent, ttBoot, ttLogon}) ? IsoDurationToSeconds(TaskTrigger().Delay) : 0;
}
void TWinTaskTrigger::SetDelay(int seconds) {
  if (Is({ttEvent, ttBoot, ttLogon})) TaskTrigger().Delay = SecondsToIsoDuration(seconds);
}
std::string TWinTaskTrigger::LogonUserId() const { return Is({ttLogon}) ? TaskTrigger().UserId : std::string(); }
void TWinTaskTrigger::SetLogonUserId(const std::string& user) {
  if (Is({ttLogon})) TaskTrigger().UserId = user;
}
std::string TWinTaskTrigger::Subscription() const {
  return Is({ttEvent}) ? TaskTrigger().Subscription : std::string();
}
void TWinTaskTrigger::SetSubscription(const std::string& query) {
  if (Is({ttEvent})) TaskTrigger().Subscription = query;
}

namespace {
// Joins items with a comma and a space; an empty list gives an empty text.
std::string Join(const std::vector<std::string>& items) {
  std::string s;
  for (const std::string& i : items) s += (s.empty() ? "" : ", ") + i;
  return s;
}

std::string DayNames(int mask) {
  std::vector<std::string> names;
  for (int d = 0; d < 7; ++d)
    if (mask & (1 << d)) names.push_back(nl_langinfo(static_cast<nl_item>(DAY_1 + d)));
  return Join(names);
}

std::string MonthNames(int mask) {
  std::vector<std::string> names;
  for (int m = 0; m < 12; ++m)
    if (mask & (1 << m)) names.push_back(nl_langinfo(static_cast<nl_item>(MON_1 + m)));
  return Join(names);
}

std::string DayNumbers(uint32_t mask) {
  std::vector<std::string> days;
  for (int d = 0; d < 31; ++d)
    if (mask & (1u << d)) days.push_back(std::to_string(d + 1));
  // Bits 0-30 are days 1-31, and bit 31 appends the translated Last; e.g. 0x80000001 gives 1,
  // Last.
  if (mask & 0x80000000u) days.push_back(TrUnits("Last"));
  return Join(days);
}

std::string WeekNames(int mask) {
  std::vector<std::string> weeks;
  // Five week bits; WeekOfMonthText gets the bit position, 0-4.
  for (int w = 0; w < 5; ++w)
    if (mask & (1 << w)) weeks.push_back(WeekOfMonthText(w));
  return Join(weeks);
}

std::string ClockText(TDateTime dt) {
  int y, mo, d, h, mi, s;
  DecodeDateTime(dt, y, mo, d, h, mi, s);
  char buf[16];
  // Hours and minutes are zero-padded and seconds dropped: 7:05:30 gives 07:05.
  std::snprintf(buf, sizeof buf, "%02d:%02d", h, mi);
  return buf;
}

// Negatives become 0, so %u never receives a wrapped value.
unsigned long long U(int v) { return static_cast<unsigned long long>(v < 0 ? 0 : v); }
}  // namespace

// Picks the largest whole unit and drops the remainder: 5400 seconds gives every hour, 90000 gives
// every day and 0 gives every 0 seconds.
std::string EveryText(int seconds) {
  if (seconds >= 86400) {
    const int days = seconds / 86400;
    return days == 1 ? TrUnits("every day") : SafeFormat(TrUnits("every %u days"), {U(days)});
  }
  if (const int h = seconds / 3600)
    return h == 1 ? TrUnits("every hour") : SafeFormat(TrUnits("every %u hours"), {U(h)});
  if (const int m = seconds / 60)
    return m == 1 ? TrUnits("every minute") : SafeFormat(TrUnits("every %u minutes"), {U(m)});
  return seconds == 1 ? TrUnits("every second") : SafeFormat(TrUnits("every %u seconds"), {U(seconds)});
}

std::string TWinTaskTrigger::TriggerString() const {
  const TDateTime start = StartTime();
  const std::string time = ClockText(start), date = LocaleDateText(start);
  // The starting clause is built only for a start after time 0, and only the event, boot and logon
  // kinds append it.
  const std::string starting =
      start > 0 ? SafeFormat(TrUnits(", starting at %0:s on %1:s"), {time, date}) : std::string();
  switch (TriggerType()) {
    case ttEvent: return TrUnits("On an event") + starting;
    // One-time and calendar wordings show time and date whatever the start value is.
    case ttTime: return SafeFormat(TrUnits("At %0:s on %1:s"), {time, date});
    case ttDaily: {
      const int n = DaysInterval();
      // An interval of 0 or 1 is worded as every day.
      if (n < 2) return SafeFormat(TrUnits("At %s every day"), {time});
      std::string s = SafeFormat(TrUnits("At %0:s every %1:u days"), {time, U(n)});
      if (Interval() > 0)
        s += SafeFormat(TrUnits(" - After triggered, repeat every %0:s for a duration of %1:s"),
                        {EveryText(Interval()), EveryText(Duration())});
      return s;
    }
    case ttWeekly: {
      const int n = WeeksInterval();
      // As for daily, 0 or 1 weeks is worded as every week.
      if (n < 2)
        return SafeFormat(TrUnits("At %0:s every %1:s of every week, starting %2:s"), {time, DayNames(DaysOfWeek()), date});
      return SafeFormat(TrUnits("At %0:s every %1:s of every %2:u weeks, starting %3:s"),
                        {time, DayNames(DaysOfWeek()), U(n), date});
    }
    case ttMonthly:
      return SafeFormat(TrUnits("At %0:s on %1:s of %2:s, starting %3:s"),
                        {time, DayNumbers(DaysOfMonth()), MonthNames(MonthsOfYear()), date});
    case ttMonthlyDow:
      // This wording carries no clock time.
      return SafeFormat(TrUnits("Runs on the %0:s %1:s, each %2:s starting %3:s"),
                        {WeekNames(WeeksOfMonth()), DayNames(DaysOfWeek()), MonthNames(MonthsOfYear()), date});
    case ttIdle: return TrUnits("When computer is idle");
    case ttRegistration: return TrUnits("When task is created or modified");
    case ttBoot: return TrUnits("At system startup") + starting;
    case ttLogon: {
      const std::string user = LogonUserId();
      return (user.empty() ? TrUnits("At logon of any user") : SafeFormat(TrUnits("At logon of %s"), {user})) + starting;
    }
    default: return TrUnits("Unknown");
  }
}

TWinTaskTrigger& TWinTaskTriggers::New(TWinTaskTriggerType type) {
  TTaskTriggerData t;
  t.Type = TriggerTypeToPlatform(type);
  // New calendar triggers repeat every day or week, as the platform makes them.
  if (type == ttDaily) t.DaysInterval = 1;
  if (type == ttWeekly) t.WeeksInterval = 1;
  FDef->Triggers.push_back(t);
  // The new element is last, so its wrapper takes index size-1.
  return Add(static_cast<int>(FDef->Triggers.size()) - 1);
}

TWinTaskTrigger& TWinTaskTriggers::Add(int platformIndex) {
  FItems.push_back(std::make_unique<TWinTaskTrigger>(*FDef, platformIndex));
  return *FItems.back();
}

void TWinTaskTriggers::ClearAll() {
  // Both lists are emptied together, so no wrapper keeps a stale index.
  FDef->Triggers.clear();
  FItems.clear();
}

void TWinTaskTriggers::Remove(int i) {
  if (i < 0 || i >= Count()) return;
  // Wrapper position and platform index can differ, so the element is found through the wrapper's
  // own index.
  const int platformIndex = FItems[static_cast<size_t>(i)]->FIndex;
  FDef->Triggers.erase(FDef->Triggers.begin() + platformIndex);
  FItems.erase(FItems.begin() + i);
  // Wrappers after the erased element shift down one so they keep pointing at the same elements.
  // With platform indices 0, 1 and 2, removing 1 leaves 0 and 1 (formerly 2).
  for (auto& t : FItems)
    if (t->FIndex > platformIndex) --t->FIndex;
}
