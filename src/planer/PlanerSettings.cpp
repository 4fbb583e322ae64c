/*
 * Reads and writes the planner's INI file. [Config] holds the window position, the job folder and
 * Count, and each schedule i lives in section ScheduleSection(i). WriteCounters supplies the three
 * counter keys to both the full save and the counter-only save, so both write exactly the keys
 * that the load reads back.
 */
#include "planer/PlanerSettings.h"
#include "common/ProcessValues.h"
#include "common/base/IniFileUtils.h"
#include <algorithm>
#include <cstdio>

namespace {
constexpr const char* ConfigSection = "Config";
constexpr const char* BuiltInName = "AvPlaner";

void WriteCounters(TMemIniFile& Ini, const std::string& Section, const TSchedTask& S) {
  Ini.WriteInteger(Section, "NextCycle", S.NextCyc);
  Ini.WriteInteger(Section, "LastFull", S.LastFull);
  Ini.WriteInteger(Section, "LastDay", S.LastDay);
}
}  // namespace

std::string ScheduleSection(int Index) {
  char buf[24];
  // 24 bytes hold "Sched" plus any int, including its sign, and the terminator, which is at most
  // 17 characters.
  std::snprintf(buf, sizeof buf, "Sched%02d", Index);
  return buf;
}

TPlanerSettings LoadPlanerSettings(const std::string& IniName, const TPlanerSettings& Defaults) {
  auto ini = TUnicodeIniFile::CreateForRead(IniName);
  TPlanerSettings s;
  s.Top = ini->ReadInteger(ConfigSection, "Top", Defaults.Top);
  s.Left = ini->ReadInteger(ConfigSection, "Left", Defaults.Left);
  s.JobDir = ini->ReadString(ConfigSection, "JobDir", Defaults.JobDir);
  // A missing or non-positive Count gives an empty schedule list, and sections numbered at or
  // above Count are not read.
  const int count = ini->ReadInteger(ConfigSection, "Count", 0);
  for (int i = 0; i < count; ++i) {
    const std::string sec = ScheduleSection(i);
    TSchedTask t;
    // A schedule without a name takes its section's name, for example "Sched03".
    t.SName = ini->ReadString(sec, "Name", sec);
    t.Task = ini->ReadString(sec, "Task", "");
    // Defaults for keys missing from a section: 2 cycles, 7 steps, first day 1, differential on,
    // counters 0, not silent.
    t.Cycles = ini->ReadInteger(sec, "Cycles", 2);
    t.Steps = ini->ReadInteger(sec, "Steps", 7);
    t.FirstDay = ini->ReadInteger(sec, "FirstDay", 1);
    t.Diff = ini->ReadBool(sec, "Differential", true);
    t.NextCyc = ini->ReadInteger(sec, "NextCycle", 0);
    t.LastFull = ini->ReadInteger(sec, "LastFull", 0);
    t.LastDay = ini->ReadInteger(sec, "LastDay", 0);
    t.Silent = ini->ReadBool(sec, "Silent", false);
    s.Schedules.push_back(std::move(t));
  }
  return s;
}

void SavePlanerSettings(const std::string& IniName, const TPlanerSettings& Settings) {
  // This call passes true while SaveScheduleCounters passes false. In line with their contracts,
  // this write replaces the whole file, and the other keeps what it does not write.
  auto ini = TUnicodeIniFile::CreateForWrite(IniName, true);
  const std::string& name = ProgramVersionInfo.InternalName;
  ini->WriteProgramInfo("Program", name.empty() ? BuiltInName : name);
  ini->WriteProgramInfo("Version", ProgramVersionInfo.Version);
  ini->WriteInteger(ConfigSection, "Top", Settings.Top);
  ini->WriteInteger(ConfigSection, "Left", Settings.Left);
  ini->WriteString(ConfigSection, "JobDir", Settings.JobDir);
  // Count is the smaller of the list size and MaxSavedSchedules, so schedules past that limit are
  // not written.
  const int count = std::min<int>(Settings.Schedules.size(), MaxSavedSchedules);
  ini->WriteInteger(ConfigSection, "Count", count);
  for (int i = 0; i < count; ++i) {
    const TSchedTask& t = Settings.Schedules[i];
    const std::string sec = ScheduleSection(i);
    ini->WriteString(sec, "Name", t.SName);
    ini->WriteString(sec, "Task", t.Task);
    ini->WriteInteger(sec, "Cycles", t.Cycles);
    ini->WriteInteger(sec, "Steps", t.Steps);
    ini->WriteInteger(sec, "FirstDay", t.FirstDay);
    ini->WriteBool(sec, "Differential", t.Diff);
    WriteCounters(*ini, sec, t);
    ini->WriteBool(sec, "Silent", t.Silent);
  }
  ini->Save();
}

void SaveScheduleCounters(const std::string& IniName, int Index, const TSchedTask& S) {
  auto ini = TUnicodeIniFile::CreateForWrite(IniName, false);
  WriteCounters(*ini, ScheduleSection(Index), S);
  ini->Save();
}
