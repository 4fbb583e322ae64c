/*
 * Checks a schedule's edit fields in a fixed order (name, uniqueness, task file, step total) and
 * returns the first failure, with the field concerned and a translated message.
 */
#include "planer/ScheduleValidation.h"
#include "common/base/SafeFormat.h"
#include "common/base/StrUtils.h"
#include "planer/PlanerTranslate.h"
#include <filesystem>
#include <system_error>

int FindScheduleName(const TSchedules& Schedules, const std::string& Name) {
  for (size_t i = 0; i < Schedules.size(); ++i)
    if (SameText(Schedules[i].SName, Name)) return static_cast<int>(i);
  return -1;
}

TValidationResult ValidateSchedule(const TSchedTask& Fields, const TSchedules& Schedules, int Row) {
  if (Fields.SName.empty()) return {vaName, TrPlaner("Please specify a name for this schedule!")};
  const int found = FindScheduleName(Schedules, Fields.SName);
  // The row being replaced may keep its own name; a new schedule has Row -1, so any match fails.
  if (found >= 0 && found != Row) return {vaName, TrPlaner("Please select a unique name for this schedule!")};
  std::error_code ec;
  if (Fields.Task.empty() || !std::filesystem::is_regular_file(Fields.Task, ec))
    return {vaTask, TrPlaner("Please select a valid backup task!")};
  // Multiplied in 64 bits. Example: 7 steps x 100 cycles = 700 exceeds 693 in the weekly layout,
  // while 8 x 100 = 800 passes under 999.
  const long long total = static_cast<long long>(Fields.Steps) * Fields.Cycles;
  const int limit = MaxTotalSteps(Fields.Steps);
  if (total > limit)
    return {IsWeekly(Fields) ? vaWeeklySteps : vaSteps,
            SafeFormat(TrPlaner("The total number of steps exceeds the maximum of %u!"), {limit})};
  return {};
}
