/*
 * Turns stored seconds and minutes into a unit and value for the schedule dialogs and back,
 * clamped to each unit's range. It also converts day masks between Sunday-first and Monday-first
 * bit order.
 */
#include "tasksched/ScheduleUnits.h"

#include "common/base/SafeFormat.h"
#include "common/base/Translate.h"

#include <algorithm>
#include <cstring>

TUnitValue ShowDelay(int Seconds) {
  if (Seconds <= 0) return {duSeconds, 30};
  // 45000 seconds gives 12 hours, dropping the leftover 30 minutes; 7200 gives 2 hours.
  if (Seconds % 3600 == 0 || Seconds >= 43200) return {duHours, std::clamp(Seconds / 3600, 1, DelayMax(duHours))};
  // 90 gives 90 seconds. 1830 is past 1800, so it shows as 30 minutes and drops 30 seconds.
  if (Seconds % 60 != 0 && Seconds < 1800) return {duSeconds, std::min(Seconds, DelayMax(duSeconds))};
  // 5400 gives 90 minutes.
  return {duMinutes, std::clamp(Seconds / 60, 1, DelayMax(duMinutes))};
}

int DelaySeconds(TUnitValue Shown) {
  switch (Shown.Unit) {
    case duHours: return Shown.Value * 3600;
    case duMinutes: return Shown.Value * 60;
    default: return Shown.Value;
  }
}

int DelayMax(int Unit) {
  switch (Unit) {
    case duHours: return 24;
    case duMinutes: return 719;
    default: return 599;
  }
}

int DelayResetValue(int Unit) { return Unit == duSeconds ? 30 : 1; }

std::string DelayUnitText(int Unit) {
  switch (Unit) {
    case duHours: return TrUnits("hours");
    case duMinutes: return TrUnits("minutes");
    default: return TrUnits("seconds");
  }
}

TUnitValue ShowRepetitionMinutes(int Minutes) {
  // 120 gives 2 hours. 10080 would be 168 hours and is capped at 167. 0 shows as 1 minute.
  if (Minutes > 0 && Minutes % 60 == 0) return {suHours, std::min(Minutes / 60, SpanMax(suHours))};
  return {suMinutes, std::clamp(Minutes, 1, SpanMax(suMinutes))};
}

TUnitValue ShowLimitMinutes(int Minutes) {
  if (Minutes <= 0) return {suDays, 3};
  // 4320 gives 3 days. 10100 is at least a week, so it shows 7 days and drops 20 minutes.
  if (Minutes % 1440 == 0 || Minutes >= 10080) return {suDays, std::min(Minutes / 1440, SpanMax(suDays))};
  // 90 gives 90 minutes; 1500 gives 25 hours.
  if (Minutes % 60 != 0 && Minutes < 1440) return {suMinutes, Minutes};
  return {suHours, std::clamp(Minutes / 60, 1, SpanMax(suHours))};
}

int SpanMinutes(TUnitValue Shown) {
  switch (Shown.Unit) {
    case suDays: return Shown.Value * 1440;
    case suHours: return Shown.Value * 60;
    default: return Shown.Value;
  }
}

int SpanMax(int Unit) {
  switch (Unit) {
    case suDays: return 365;
    case suHours: return 167;
    default: return 1439;
  }
}

int LimitResetValue(int Unit) {
  switch (Unit) {
    case suDays: return 3;
    case suHours: return 6;
    default: return 30;
  }
}

uint32_t MondayFirstDays(uint32_t SundayFirst) {
  SundayFirst &= 0x7f;
  // Sunday's bit 0 moves to bit 6 and the other bits shift down, so 0x03 (Sunday, Monday) becomes
  // 0x41.
  return (SundayFirst >> 1) | ((SundayFirst & 1) << 6);
}

uint32_t SundayFirstDays(uint32_t MondayFirst) {
  MondayFirst &= 0x7f;
  // The inverse turns 0x41 back into 0x03.
  return ((MondayFirst << 1) & 0x7f) | (MondayFirst >> 6);
}

std::string TriggerOrdinal(int Number) {
  switch (Number) {
    case 1: return TrUnits("1st ");
    case 2: return TrUnits("2nd ");
    case 3: return TrUnits("3rd ");
    // Every number above 3 takes the "th" form.
    default: return SafeFormat(TrUnits("%dth "), {Number});
  }
}

std::string InvalidFileNameCharList() {
  std::string list;
  for (const char* p = InvalidFileNameChars; *p; ++p) {
    if (!list.empty()) list += ' ';
    list += *p;
  }
  return list;
}

bool HasInvalidFileNameChar(const std::string& Name) {
  return Name.find_first_of(InvalidFileNameChars) != std::string::npos;
}
