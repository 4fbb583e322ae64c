#pragma once
// Placeholders in task files, destinations, log names and command-line
// paths. Matching ignores case; every occurrence is replaced. Day and month
// names come from the current LC_TIME locale with every '.' removed.
//
// The overloads taking Now (a local broken-down time; only year, month, day,
// hour, minute and second are used) make results independent of the clock.
#include <ctime>
#include <string>

// %date% %yaw% %dow% %ldow% %dnw% %day% %week% %dom% %wom% %month% %lmonth%
// %year% %user% %computer%; with Counter > 0 the first %d#n% %w#n% %m#n%
// %v#n% each; then %time% %hour% %minute% %username% %computername%; and
// removes %d#?% %w#?% %m#?% %v#?% %volume% %mode%.
std::string ExpandDatePlaceholders(const std::string& Text, int Counter);
std::string ExpandDatePlaceholders(const std::string& Text, int Counter, const std::tm& Now);

// %volume% := Volume, then %evar(NAME)% pieces from the environment, then
// the date placeholders.
std::string ExpandVolumePlaceholders(const std::string& Text, const std::string& Volume, int Counter);
std::string ExpandVolumePlaceholders(const std::string& Text, const std::string& Volume, int Counter,
                                     const std::tm& Now);

// %date% %time% %yaw% %yam% %year% %username% %computername% %dest% %drive%
// %volume%, the last two taken from Dest: %drive% is the mount point of the
// file system that holds Dest (empty for the root file system), %volume% the
// label named by a volume path (":Label:/rest") or the label of a local or
// removable file system that holds Dest.
std::string ExpandDestPlaceholders(const std::string& Text, const std::string& Dest);
std::string ExpandDestPlaceholders(const std::string& Text, const std::string& Dest, const std::tm& Now);

// Folders of the user and the system for paths given on the command line,
// each without a trailing '/': %perspath% %apppath% %appdata% %localappdata%
// %profile% %userprofile% %desktop% %favorites% %progfiles% %progpath%
// %username% %user% %computername% %computer% %allusersprofile% %programdata%
// %public% %programfiles% %commonprogramfiles% %programfiles(x86)%
// %commonprogramfiles(x86)%.
std::string ExpandPathPlaceholders(const std::string& Text);

// Calendar facts used by the placeholders (exposed for their tests).
struct TCalendarDay {
  int Year, Month, Day;  // Month 1..12
  int DayOfWeek;         // Monday = 1 ... Sunday = 7
  int DayOfYear;         // 1..366
  int IsoWeek, IsoYear;  // ISO 8601 week and the year it belongs to
  int WeekOfMonth;       // week of the month holding the week's Thursday
};
TCalendarDay CalendarDay(int Year, int Month, int Day);
