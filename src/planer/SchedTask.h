#pragma once
// One alternating schedule and the way its steps map to backup directories.
#include <string>
#include <vector>

struct TSchedTask {
  std::string SName;     // unique in the list, compared without regard to case
  std::string Task;      // full path of the main program's task file
  int Cycles = 2;        // 1..499
  int Steps = 7;         // 2..999; 7 selects the weekly layout
  int FirstDay = 1;      // ISO weekday of the weekly full backup; 0 when not weekly
  int NextCyc = 0;       // step the next run performs; 0 = waiting for the first full backup
  int LastFull = 0;      // weekly layout: step of the last full backup; 0 = none
  int LastDay = 0;       // day number of the last successful start; 0 = never
  bool Diff = true;      // non-full steps differential (else incremental)
  bool Silent = false;   // report through the event log only
  bool Active = false;   // derived: a scheduled task exists for it
};
using TSchedules = std::vector<TSchedTask>;

enum TStepMode { smFull, smDifferential, smIncremental };

// "full", "differential", "incremental": the value of the main program's
// /mode switch.
const char* ModeSwitchValue(TStepMode Mode);
// 'F', 'D', 'I': the last letter of a step's directory.
char ModeLetter(TStepMode Mode);
// "Full", "Differential", "Incremental", translated.
std::string ModeText(TStepMode Mode);

inline constexpr int WeeklySteps = 7;
inline bool IsWeekly(const TSchedTask& S) { return S.Steps == WeeklySteps; }
inline int TotalSteps(const TSchedTask& S) { return S.Cycles * S.Steps; }
// Largest Cycles x Steps: 693 (99 weeks) in the weekly layout, else 999.
int MaxTotalSteps(int Steps);
inline constexpr int MaxSavedSchedules = 99;

// Fixed, untranslated two-letter code of an ISO weekday: "Mo" .. "Su".
std::string WeekdayCode(int IsoWeekday);

// Ordinary layout: step N is full when it opens a cycle.
TStepMode OrdinaryStepMode(const TSchedTask& S, int Step);
// Ordinary layout: "Bu" + Step with 2 digits, 3 when the rotation has more
// than 99 steps (no mode letter).
std::string OrdinaryBaseName(const TSchedTask& S, int Step);
// Weekly layout: cycle of a step, 1-based.
inline int WeeklyCycle(int Step) { return (Step - 1) / WeeklySteps + 1; }
// Weekly layout: "Bu" + code of the weekday + cycle (no mode letter).
std::string WeeklyBaseName(int IsoWeekday, int Cycle);
// The step after Step; the rotation starts again at 1 after the last step.
int NextStep(const TSchedTask& S, int Step);
// The step before Step; before step 1 comes the last step.
int PreviousStep(const TSchedTask& S, int Step);
