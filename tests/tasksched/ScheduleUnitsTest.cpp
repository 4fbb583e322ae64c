/*
 * Checks how delays, repetition intervals and limits are shown as unit and value. It also covers
 * weekday masks between Sunday-first and Monday-first order, and helpers for ordinals, file names
 * and the wake-up event query.
 */
#include "tasksched/EventQuery.h"
#include "tasksched/ScheduleUnits.h"

#include <gtest/gtest.h>

TEST(ScheduleUnits, DelayShownInTheUnitThatKeepsItExact) {
  struct Case {
    int Seconds, Unit, Value;
  } cases[] = {
      {7200, duHours, 2},    {90, duSeconds, 90},  {300, duMinutes, 5},   {0, duSeconds, 30},
      {30, duSeconds, 30},   {1830, duMinutes, 30}, {43260, duHours, 12}, {172800, duHours, 24},
      {3000, duMinutes, 50}, {60, duMinutes, 1},    {599, duSeconds, 599}, {1799, duSeconds, 599},
  };
  // The table includes inexact and out-of-range inputs. 0 gives the reset value of 30 seconds,
  // 1830 s shows as 30 minutes, 43260 s shows as 12 hours, and 1799 s shows as 599 seconds.
  for (const Case& c : cases) {
    const TUnitValue v = ShowDelay(c.Seconds);
    EXPECT_EQ(v.Unit, c.Unit) << c.Seconds;
    EXPECT_EQ(v.Value, c.Value) << c.Seconds;
  }
  EXPECT_EQ(DelaySeconds({duHours, 2}), 7200);
  EXPECT_EQ(DelaySeconds({duMinutes, 5}), 300);
  EXPECT_EQ(DelaySeconds({duSeconds, 90}), 90);
  EXPECT_EQ(DelayResetValue(duSeconds), 30);
  EXPECT_EQ(DelayResetValue(duHours), 1);
}

TEST(ScheduleUnits, RepetitionAndLimitUnits) {
  struct Case {
    int Minutes, Unit, Value;
  } repetition[] = {{60, suHours, 1}, {480, suHours, 8}, {90, suMinutes, 90}, {15, suMinutes, 15}},
    limit[] = {{4320, suDays, 3}, {10080 + 60, suDays, 7}, {90, suMinutes, 90}, {1500, suHours, 25},
               {360, suHours, 6}, {1440, suDays, 1}};
  for (const Case& c : repetition) {
    const TUnitValue v = ShowRepetitionMinutes(c.Minutes);
    EXPECT_EQ(v.Unit, c.Unit) << c.Minutes;
    EXPECT_EQ(v.Value, c.Value) << c.Minutes;
  }
  // 1500 minutes stays at 25 hours rather than days, while 10140 minutes, seven days and an hour,
  // shows as 7 days.
  for (const Case& c : limit) {
    const TUnitValue v = ShowLimitMinutes(c.Minutes);
    EXPECT_EQ(v.Unit, c.Unit) << c.Minutes;
    EXPECT_EQ(v.Value, c.Value) << c.Minutes;
  }
  EXPECT_EQ(SpanMinutes({suDays, 3}), 4320);
  EXPECT_EQ(SpanMinutes({suHours, 6}), 360);
  EXPECT_EQ(LimitResetValue(suMinutes), 30);
}

TEST(ScheduleUnits, DayMasksRotateBetweenSundayAndMondayFirst) {
  // Monday is bit 0 in the Monday-first mask and bit 1 in the Sunday-first one, where Sunday moves
  // from bit 6 to bit 0.
  EXPECT_EQ(SundayFirstDays(1), 2u);           // Monday
  EXPECT_EQ(SundayFirstDays(1u << 6), 1u);     // Sunday
  EXPECT_EQ(MondayFirstDays(2 | 8 | 32), 1u | 4 | 16);  // Mon, Wed, Fri
  // Every 7-bit mask survives the round trip.
  for (uint32_t m = 0; m < 128; ++m) EXPECT_EQ(MondayFirstDays(SundayFirstDays(m)), m);
}

TEST(ScheduleUnits, OrdinalsAndInvalidNames) {
  EXPECT_EQ(TriggerOrdinal(1), "1st ");
  EXPECT_EQ(TriggerOrdinal(3), "3rd ");
  EXPECT_EQ(TriggerOrdinal(11), "11th ");
  EXPECT_EQ(InvalidFileNameCharList(), "* ? < > : \" / \\ |");
  EXPECT_TRUE(HasInvalidFileNameChar("Daily: all"));
  EXPECT_FALSE(HasInvalidFileNameChar("Daily all (2)"));
}

TEST(ScheduleUnits, WakeUpQueryEditedOneElementPerLine) {
  const std::string q = DefaultWakeUpQuery();
  const std::string shown = QueryWithLineBreaks(q);
  EXPECT_EQ(shown.substr(0, 29), "<QueryList>\n<Query Id=\"0\" Pat");
  EXPECT_EQ(QueryWithoutLineBreaks(shown), q);
  // Whitespace and line breaks between elements are removed, while text inside an element is kept.
  EXPECT_EQ(QueryWithoutLineBreaks("<a>  \r\n   <b>x</b>\n</a>"), "<a><b>x</b></a>");
}
