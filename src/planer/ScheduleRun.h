#pragma once
// One run of a schedule: decide the step due today, start the main program
// for it, report, and save the counters after a successful start.
#include "planer/PlanerQuery.h"
#include "planer/SchedTask.h"
#include <cstdint>
#include <functional>
#include <string>

// Starts Path with Arguments; waits for the end when Wait is set. 0 on
// success, the error code of a failed start, or (after waiting) the exit
// code or'ed with ProgramCodeFlag (0x20000000).
using TProcessStarter = std::function<uint32_t(const std::string& Path, const std::string& Arguments, bool Wait)>;

inline constexpr const char* EventSource = "Arcavo";
inline constexpr uint16_t EventCategory = 2;
inline constexpr uint32_t evStarted = 0x40000017;
inline constexpr uint32_t evDoneToday = 0x40000018;
inline constexpr uint32_t evWaitFirstFull = 0x40000019;
inline constexpr uint32_t evStartFailed = 0xC0000015;
inline constexpr uint32_t evMainProgramMissing = 0xC0000016;
inline constexpr uint32_t evScheduleMissing = 0xC000001A;

struct TPlanerRun {
  std::string AvPath;         // the main program, empty when not found
  std::string IniName;
  std::string SchedName;      // from the command line
  std::string DefOptions;
  std::string OtherOptions;
  int Wait = 5;
  bool IntAct = false;
  bool IsBatch = false;
  bool EventLogEnabled = false;
  int Today = 0;              // local day number (days since 1899-12-30)
  TProcessStarter Start;
};

// Local day number of today, and the ISO weekday of a day number.
int TodayNumber();
int IsoWeekday(int DayNumber);

// True: the command line asked for a run and it is done (the window is not
// shown); false: the window opens.
bool CheckSchedule(TPlanerRun& Run, TSchedules& Schedules, TPlanerQuery& Query);
// One step of schedule Index with Options appended to the main program's
// command line.
void RunSchedule(TPlanerRun& Run, TSchedules& Schedules, int Index, const std::string& Options,
                 TPlanerQuery& Query);
