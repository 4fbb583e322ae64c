/*
 * Checks the step arithmetic of a rotation: the directory name and mode letter of each step,
 * wrapping at either end, the weekday names and limits of seven-step schedules, and the weekday of
 * serial day numbers.
 */
#include "planer/SchedTask.h"
#include "planer/ScheduleRun.h"
#include <gtest/gtest.h>

namespace {
TSchedTask Ordinary(int Cycles, int Steps, bool Diff = true) {
  TSchedTask s;
  s.Cycles = Cycles;
  s.Steps = Steps;
  s.Diff = Diff;
  return s;
}

std::string Dir(const TSchedTask& S, int Step) {
  return OrdinaryBaseName(S, Step) + ModeLetter(OrdinaryStepMode(S, Step));
}
}  // namespace

TEST(SchedTask, OrdinaryDirectoriesFollowTheStepNumber) {
  // 3 cycles of 5 steps give 15 steps. Steps 1, 6 and 11 open a cycle and are full (F); the rest
  // are differential (D).
  const TSchedTask s = Ordinary(3, 5);
  const char* expected[] = {"Bu01F", "Bu02D", "Bu03D", "Bu04D", "Bu05D", "Bu06F", "Bu07D", "Bu08D",
                            "Bu09D", "Bu10D", "Bu11F", "Bu12D", "Bu13D", "Bu14D", "Bu15D"};
  for (int n = 1; n <= 15; ++n) EXPECT_EQ(Dir(s, n), expected[n - 1]) << n;
  // More than 99 steps: three digits.
  const TSchedTask big = Ordinary(30, 5);
  EXPECT_EQ(Dir(big, 1), "Bu001F");
  EXPECT_EQ(Dir(big, 150), "Bu150D");
  EXPECT_EQ(Dir(Ordinary(33, 3), 99), "Bu99D");  // exactly 99: still two
  EXPECT_EQ(Dir(Ordinary(2, 3, false), 2), "Bu02I");
}

TEST(SchedTask, RotationWrapsBothWays) {
  const TSchedTask s = Ordinary(2, 3);
  // 2 x 3 = 6 steps: after step 6 comes 1, and before 1 comes 6.
  EXPECT_EQ(NextStep(s, 5), 6);
  EXPECT_EQ(NextStep(s, 6), 1);
  EXPECT_EQ(PreviousStep(s, 1), 6);
  EXPECT_EQ(PreviousStep(s, 4), 3);
}

TEST(SchedTask, WeeklyNamesAndLimits) {
  EXPECT_EQ(WeeklyBaseName(3, 2) + ModeLetter(smIncremental), "BuWe2I");
  EXPECT_EQ(WeeklyBaseName(7, 12) + ModeLetter(smFull), "BuSu12F");
  EXPECT_EQ(WeeklyCycle(7), 1);
  EXPECT_EQ(WeeklyCycle(8), 2);
  EXPECT_EQ(MaxTotalSteps(7), 693);
  EXPECT_EQ(MaxTotalSteps(6), 999);
}

TEST(SchedTask, IsoWeekdayOfDayNumbers) {
  EXPECT_EQ(IsoWeekday(0), 6);       // 1899-12-30, a Saturday
  EXPECT_EQ(IsoWeekday(46369), 7);   // 2026-12-13, a Sunday
  EXPECT_EQ(IsoWeekday(46370), 1);
  EXPECT_EQ(IsoWeekday(-1), 5);
}
