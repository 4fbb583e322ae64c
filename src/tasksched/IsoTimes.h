#pragma once
// ISO 8601 durations and date-times as the Task Scheduler schema writes
// them ("PT1H30M", "2026-12-13T08:30:00" with an optional zone suffix).
#include "common/fs/FileTimes.h"

#include <string>

// "P1D" -> 86400, "PT1H30M" -> 5400; days followed by hours count the days
// only; text not starting with "P" is 0. Each number is taken modulo 65536.
int IsoDurationToSeconds(const std::string& text);
// 0 -> "", below a day "PT" + non-zero hours, minutes, seconds, else whole
// days ("P1D"; the rest is dropped).
std::string SecondsToIsoDuration(int seconds);

// The first six numbers as year, month, day, hour, minute, second (local
// date-time); 0 when they do not form a valid date. HasZone tells whether
// text follows the sixth number.
TDateTime IsoToDateTime(const std::string& text, bool* HasZone = nullptr);
// "" below 1, else "yyyy-mm-ddThh:nn:ss" and with WithZone the local UTC
// offset of that moment ("Z", "+01:00").
std::string DateTimeToIso(TDateTime dt, bool WithZone = false);

// Calendar helpers on local TDateTime values (days since 1899-12-30).
TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& minute, int& second);
// 0 = Sunday .. 6 = Saturday.
int DayOfWeek(TDateTime dt);
int DaysInMonth(int year, int month);
