#pragma once
// How the schedule dialogs show seconds and minutes: a value with a unit
// chosen so that the number stays small and exact, and the masks of the
// day and week lists.
#include <cstdint>
#include <string>

// Units of the delay fields, in the order of their lists.
enum TDelayUnit { duSeconds, duMinutes, duHours };
// Units of the advanced settings, in the order of their lists.
enum TSpanUnit { suMinutes, suHours, suDays };

struct TUnitValue {
  int Unit = 0;   // TDelayUnit or TSpanUnit
  int Value = 0;
};

// A delay in seconds as shown: hours when a multiple of 3600 or at least
// 43200, seconds when not a multiple of 60 and below 1800, else minutes;
// clamped into the unit's range. 0 (no delay) shows 30 seconds.
TUnitValue ShowDelay(int Seconds);
// Seconds of a shown delay.
int DelaySeconds(TUnitValue Shown);
// Range of a delay unit and the value a newly chosen unit starts with.
int DelayMax(int Unit);
int DelayResetValue(int Unit);
// The unit's name as shown in the unit list and the field hint, translated.
std::string DelayUnitText(int Unit);

// The repetition's interval or duration (minutes): hours when they divide
// evenly, else minutes. Hours run up to 167, minutes up to 1439.
TUnitValue ShowRepetitionMinutes(int Minutes);
// The execution time limit (minutes): days when divisible by 1440 or at
// least 10080, minutes when not divisible by 60 and below 1440, else hours.
TUnitValue ShowLimitMinutes(int Minutes);
int SpanMinutes(TUnitValue Shown);
int SpanMax(int Unit);
// The limit a newly chosen unit starts with: 30 minutes, 6 hours, 3 days.
int LimitResetValue(int Unit);

// Day masks: the trigger's (bit 0 Sunday .. bit 6 Saturday) and the lists'
// (bit 0 Monday .. bit 6 Sunday).
uint32_t MondayFirstDays(uint32_t SundayFirst);
uint32_t SundayFirstDays(uint32_t MondayFirst);

// "1st ", "2nd ", "3rd ", "4th ", ...: the ordinal before "Schedule".
std::string TriggerOrdinal(int Number);

// The characters no file name may hold, and the list shown in the message
// about them ("* ? < > : " / \ |").
inline constexpr const char* InvalidFileNameChars = "*?<>:\"/\\|";
std::string InvalidFileNameCharList();
bool HasInvalidFileNameChar(const std::string& Name);
