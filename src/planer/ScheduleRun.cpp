/*
 * Carries out one run of a schedule: CheckSchedule finds the schedule named on the command line
 * and hands it to RunSchedule, which picks the step due today, starts the main program through
 * Run.Start and reports through TReporter. TReporter uses the event log or messages, depending on
 * the schedule's Silent flag and batch mode. Day numbers count whole days from 1899-12-30, and
 * weekly schedules take their weekdays from them. The schedule is changed in place in Schedules,
 * and its counters are saved only after a successful start.
 */
#include "planer/ScheduleRun.h"
#include "common/CommandLineText.h"
#include "common/MainProgram.h"
#include "common/base/IniFileUtils.h"
#include "common/base/SafeFormat.h"
#include "common/base/StrUtils.h"
#include "common/fs/FileTimes.h"
#include "common/fs/WinError.h"
#include "planer/PlanerSettings.h"
#include "planer/PlanerTranslate.h"
#include "planer/Weekdays.h"
#include "platform/EventLog.h"
#include "platform/Process.h"
#include <cmath>
#include <filesystem>
#include <system_error>

namespace {
// Only marked for the catalogue here; RunSchedule translates it when it is used.
const char* const DoneTodayText = N_("Backup already done for this day!\r\nSchedule: %s\r\nBackup task: %s");

// Event log for unattended and silent runs, messages otherwise.
class TReporter {
public:
  // Quietness is fixed at construction: silent schedules and batch runs never get a dialog.
  TReporter(const TPlanerRun& Run, const TSchedTask& S, TPlanerQuery& Query)
      : FRun(Run), FQuiet(S.Silent || Run.IsBatch), FQuery(Query) {}
  bool Quiet() const { return FQuiet; }
  void Event(TEventType Type, uint32_t Id, const std::vector<std::string>& Strings) const {
    // Even quiet reports are dropped when the event log is disabled for this run.
    if (FRun.EventLogEnabled) ReportEvent(EventSource, Type, EventCategory, Strings, Id);
  }
  void Info(uint32_t Id, const std::vector<std::string>& Strings, const std::string& Text) const {
    if (FQuiet)
      Event(etInformation, Id, Strings);
    else
      FQuery.ShowInfo(Text, FRun.Wait);
  }
  void Error(TEventType Type, uint32_t Id, const std::vector<std::string>& Strings, const std::string& Text) const {
    if (FQuiet)
      Event(Type, Id, Strings);
    else
      FQuery.ShowError(Text);
  }

private:
  const TPlanerRun& FRun;
  bool FQuiet;
  TPlanerQuery& FQuery;
};

// Options is appended as is, so it must begin with a blank. Example: Task "a.buj", full mode, Dir
// "BuMoF", Options " /hide" gives "a.buj /startapp:avplaner /mode:full /backupdir:BuMoF /force
// /hide".
std::string MainProgramArguments(const TSchedTask& S, TStepMode Mode, const std::string& Dir,
                                 const std::string& Options) {
  return QuoteIfContains(S.Task, " ") + " /startapp:avplaner /mode:" + ModeSwitchValue(Mode) + " " +
         QuoteIfContains("/backupdir:" + Dir, " ") + " /force" + Options;
}

// Starts the main program for one step and reports the result; Step is the
// number shown. True when it started (and, when waited for, ended with 0).
bool StartStep(const TPlanerRun& Run, const TSchedTask& S, const TReporter& Report, TStepMode Mode,
               const std::string& Dir, const std::string& Options, bool Wait, int Step) {
  const uint32_t code = Run.Start(Run.AvPath, MainProgramArguments(S, Mode, Dir, Options), Wait);
  // A set flag bit marks an exit code returned after waiting; only its low byte is shown, and it
  // is reported with information type.
  if (code & ProgramCodeFlag) {
    const unsigned exitCode = code & 0xFF;
    Report.Error(etInformation, evStartFailed, {"ExitCode = " + std::to_string(exitCode), S.SName, S.Task},
                 SafeFormat(TrPlaner("\"%s\" returned exit code: %u\r\nSchedule: %s\r\nBackup task: %s"),
                            {MainProgramFileName, exitCode, S.SName, S.Task}));
  } else if (code != 0) {
    // Any other nonzero value is the error code of a failed start, shown as system text.
    const std::string sysText = WinErrorText(static_cast<int>(code));
    Report.Error(etError, evStartFailed, {sysText, S.SName, S.Task},
                 SafeFormat(TrPlaner("Error %s on starting \"%s\"!\r\nSchedule: %s\r\nBackup task: %s"),
                            {sysText, MainProgramFileName, S.SName, S.Task}));
  } else {
    const std::string step = std::to_string(Step);
    Report.Info(evStarted, {S.SName, S.Task, ModeText(Mode), step},
                SafeFormat(TrPlaner("Backup started for schedule: %s\r\nBackup task: %s\r\nMode: %s / Step: %s"),
                           {S.SName, S.Task, ModeText(Mode), step}));
  }
  return code == 0;
}
}  // namespace

// Floors the fractional day count, so any time of day gives the same number.
int TodayNumber() { return static_cast<int>(std::floor(NowDateTime())); }

// 1899-12-30, day 0, was a Saturday.
int IsoWeekday(int DayNumber) { return ((DayNumber % 7 + 7 + 5) % 7) + 1; }

// Batch runs always return true, found or not, so no window opens; interactive runs return false
// when the file or schedule is missing, so the window opens.
bool CheckSchedule(TPlanerRun& Run, TSchedules& Schedules, TPlanerQuery& Query) {
  auto batchEvent = [&](uint32_t Id, const std::vector<std::string>& Strings) {
    if (Run.EventLogEnabled) ReportEvent(EventSource, etError, EventCategory, Strings, Id);
  };
  // A missing main program is only reported; the checks go on.
  if (Run.AvPath.empty()) {
    if (Run.IsBatch)
      batchEvent(evMainProgramMissing, {});
    else
      Query.ShowError(NotFoundOnSystemMessage(MainProgramFileName));
  }
  std::error_code ec;
  const bool iniExists = std::filesystem::exists(Run.IniName, ec);
  if (!Run.IsBatch && !iniExists)
    Query.ShowError("Arcavo\r\n" + SafeFormat(TrPlaner("File\r\n\"%s\"\r\nnot found!"), {Run.IniName}));
  // A batch run with nothing to run still counts as done; the event log entry is its only trace.
  if (!iniExists || Run.SchedName.empty()) {
    if (!Run.IsBatch) return false;
    batchEvent(evScheduleMissing, {Run.SchedName, Run.IniName});
    return true;
  }
  for (size_t i = 0; i < Schedules.size(); ++i) {
    if (SameText(Schedules[i].SName, Run.SchedName)) {
      // With no switches of its own, the run takes the default options and stores them back into
      // Run.
      if (Run.OtherOptions.empty()) Run.OtherOptions = Run.DefOptions;
      RunSchedule(Run, Schedules, static_cast<int>(i), Run.OtherOptions, Query);
      return true;
    }
  }
  if (Run.IsBatch) {
    batchEvent(evScheduleMissing, {Run.SchedName, Run.IniName});
    return true;
  }
  Query.ShowError(SafeFormat(TrPlaner("Schedule \"%s\" not found!"), {Run.SchedName}));
  return false;
}

// Order matters: done-today check, wait for the first full backup, choice of step, advancing
// NextCyc, start, and only then LastDay and the save.
void RunSchedule(TPlanerRun& Run, TSchedules& Schedules, int Index, const std::string& Options,
                 TPlanerQuery& Query) {
  TSchedTask& s = Schedules[Index];
  const TReporter report(Run, s, Query);
  const int wd = IsoWeekday(Run.Today);

  bool again = false;
  // A second start on the same day: quiet runs only log it, non-interactive runs show it, and
  // interactive runs may confirm a repeat, which later steps NextCyc back so the last step is
  // redone.
  if (s.LastDay == Run.Today) {
    const std::string done = SafeFormat(TrPlaner(DoneTodayText), {s.SName, s.Task});
    if (report.Quiet()) {
      report.Event(etInformation, evDoneToday, {s.SName, s.Task});
      return;
    }
    if (!Run.IntAct) {
      Query.ShowInfo(done, Run.Wait);
      return;
    }
    if (!Query.AskYesNo(done + "\r\n" + TrPlaner("Run again?"))) return;
    again = true;
  }

  // NextCyc 0 means waiting for the first full backup: an ordinary schedule starts at step 1 at
  // once, a weekly one only on its FirstDay. A repeat is cancelled because there is no earlier
  // step to redo.
  if (s.NextCyc == 0) {
    if (!IsWeekly(s) || wd == s.FirstDay) s.NextCyc = 1;
    again = false;
  }
  // Still 0 here only for a weekly schedule on a day other than its start day.
  if (s.NextCyc < 1) {
    const std::string day = WeekdayLongName(s.FirstDay);
    report.Info(evWaitFirstFull, {day, s.SName, s.Task},
                SafeFormat(TrPlaner("First full backup on next \"%s\"!\r\nSchedule: %s\r\nBackup task: %s"),
                           {day, s.SName, s.Task}));
    return;
  }
  // Example: NextCyc 1 with 2 x 7 steps becomes 14, the step run last.
  if (again) s.NextCyc = PreviousStep(s, s.NextCyc);

  TStepMode mode;
  std::string base;
  if (IsWeekly(s)) {
    const int c = WeeklyCycle(s.NextCyc);
    base = WeeklyBaseName(wd, c);
    // With no full backup recorded, the current cycle counts as having one, so no catch-up runs.
    const int fullCycle = s.LastFull >= 1 ? WeeklyCycle(s.LastFull) : c;
    // On the start weekday the regular step is itself the cycle's full
    // backup, so a catch-up into the same directory would only repeat it.
    if (fullCycle != c && wd != s.FirstDay) {
      // LastFull becomes the first step of the current cycle; example: NextCyc 10 gives 9/7*7+1 =
      // 8.
      s.LastFull = (s.NextCyc - 1) / WeeklySteps * WeeklySteps + 1;
      // Waits, so the catch-up full backup ends before the regular step starts; its result does
      // not stop the regular step.
      StartStep(Run, s, report, smFull, WeeklyBaseName(s.FirstDay, c) + ModeLetter(smFull), Options, true,
                s.NextCyc);
    }
    if (wd == s.FirstDay) {
      mode = smFull;
      s.LastFull = s.NextCyc;
    } else {
      mode = s.Diff ? smDifferential : smIncremental;
    }
  } else {
    base = OrdinaryBaseName(s, s.NextCyc);
    mode = OrdinaryStepMode(s, s.NextCyc);
  }
  // Example: weekly, Tuesday, cycle 2, differential gives "BuTu2D"; ordinary step 3 of 2 x 5 gives
  // "Bu03D".
  const std::string dir = base + ModeLetter(mode);

  // Advanced before the start; a failed start returns before LastDay is set and before the
  // counters are saved.
  s.NextCyc = NextStep(s, s.NextCyc);
  if (!StartStep(Run, s, report, mode, dir, Options, false, s.NextCyc)) return;

  // Set only after a successful start, so from then on the done-today check catches a second run.
  s.LastDay = Run.Today;
  // A save failure is reported and not rethrown; the backup has already started.
  try {
    SaveScheduleCounters(Run.IniName, Index, s);
  } catch (const EIniWriteError& e) {
    // A person may not be there to read it; the journal keeps it then.
    if (report.Quiet())
      report.Event(etError, evStartFailed, {e.what(), s.SName, s.Task});
    else
      Query.ShowError(e.what());
  }
}
