#pragma once
// The planner's settings file: [Config] and one section SchedNN per
// schedule. Values are read without range checks.
#include "planer/SchedTask.h"
#include <string>

struct TPlanerSettings {
  int Top = 0, Left = 0;       // window position; read with these as defaults
  std::string JobDir;          // folder offered when selecting a task file
  TSchedules Schedules;
};

// "Sched" + Index with at least two digits: Sched00, Sched07, Sched120.
std::string ScheduleSection(int Index);

// Reads every schedule [Config] Count names (also more than are ever
// written). Defaults is the caller's state: its Top, Left and JobDir stay
// where the file has no value.
TPlanerSettings LoadPlanerSettings(const std::string& IniName, const TPlanerSettings& Defaults);
// Writes the file anew: sections of removed schedules disappear, at most
// MaxSavedSchedules schedules are kept. Throws EIniWriteError.
void SavePlanerSettings(const std::string& IniName, const TPlanerSettings& Settings);
// After a successful step: NextCycle, LastFull and LastDay of schedule
// Index, the rest of the file untouched. Throws EIniWriteError.
void SaveScheduleCounters(const std::string& IniName, int Index, const TSchedTask& S);
