#pragma once
// Weekday names in the program's language, by ISO number (1 = Monday ..
// 7 = Sunday); empty outside that range. They come from the catalogue, so
// they follow the language chosen for the program, not the system locale.
#include <string>

std::string WeekdayLongName(int IsoWeekday);
std::string WeekdayShortName(int IsoWeekday);
