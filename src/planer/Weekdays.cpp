/*
 * Looks up weekday names in two tables indexed by ISO weekday minus one; the names are only marked
 * with N_ and are translated through the planner domain when asked for.
 */
#include "planer/Weekdays.h"
#include "planer/PlanerTranslate.h"

namespace {
const char* const LongNames[] = {N_("Monday"), N_("Tuesday"),  N_("Wednesday"), N_("Thursday"),
                                 N_("Friday"), N_("Saturday"), N_("Sunday")};
const char* const ShortNames[] = {N_("Mon"), N_("Tue"), N_("Wed"), N_("Thu"), N_("Fri"), N_("Sat"), N_("Sun")};
}  // namespace

std::string WeekdayLongName(int IsoWeekday) {
  return IsoWeekday >= 1 && IsoWeekday <= 7 ? TrPlaner(LongNames[IsoWeekday - 1]) : std::string();
}

std::string WeekdayShortName(int IsoWeekday) {
  return IsoWeekday >= 1 && IsoWeekday <= 7 ? TrPlaner(ShortNames[IsoWeekday - 1]) : std::string();
}
