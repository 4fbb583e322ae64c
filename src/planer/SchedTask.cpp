/*
 * Maps a schedule's step numbers to modes and directory names; a fixed table gives each mode its
 * switch value, letter and text, and RunSchedule appends the letter to the base names built here.
 */
#include "planer/SchedTask.h"
#include "planer/PlanerTranslate.h"
#include <cstdio>

namespace {
struct TModeInfo {
  const char* Switch;
  char Letter;
  const char* Text;
};
// Indexed by TStepMode, so the rows must stay in the enum's order; Mode must be one of its three
// values.
constexpr TModeInfo Modes[] = {
    {"full", 'F', N_("Full")},
    {"differential", 'D', N_("Differential")},
    {"incremental", 'I', N_("Incremental")},
};
}  // namespace

const char* ModeSwitchValue(TStepMode Mode) { return Modes[Mode].Switch; }
char ModeLetter(TStepMode Mode) { return Modes[Mode].Letter; }
std::string ModeText(TStepMode Mode) { return TrPlaner(Modes[Mode].Text); }

int MaxTotalSteps(int Steps) { return Steps == WeeklySteps ? 693 : 999; }

std::string WeekdayCode(int IsoWeekday) {
  static const char* const Codes[] = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
  return IsoWeekday >= 1 && IsoWeekday <= 7 ? Codes[IsoWeekday - 1] : "";
}

TStepMode OrdinaryStepMode(const TSchedTask& S, int Step) {
  // Example: Steps 7, step 8 gives (8-1)%7 == 0, so step 8 opens cycle 2 and is full; Steps 0 or
  // below makes every step full.
  if (S.Steps <= 0 || (Step - 1) % S.Steps == 0) return smFull;
  return S.Diff ? smDifferential : smIncremental;
}

std::string OrdinaryBaseName(const TSchedTask& S, int Step) {
  char buf[32];
  // Example: 3 cycles x 50 steps = 150 in total, so step 7 becomes "Bu007"; with 2 x 7 it is
  // "Bu07".
  std::snprintf(buf, sizeof buf, "Bu%0*d", TotalSteps(S) > 99 ? 3 : 2, Step);
  return buf;
}

std::string WeeklyBaseName(int IsoWeekday, int Cycle) {
  return "Bu" + WeekdayCode(IsoWeekday) + std::to_string(Cycle);
}

int NextStep(const TSchedTask& S, int Step) { return Step + 1 > TotalSteps(S) ? 1 : Step + 1; }

int PreviousStep(const TSchedTask& S, int Step) { return Step == 1 ? TotalSteps(S) : Step - 1; }
