#pragma once
// Calendar days as whole numbers of days since 1899-12-30, the form the
// restore settings keep their dates in (the integer part of a TDateTime).
#include <string>

// Day number of a calendar date (proleptic Gregorian, no range check).
int DayNumberFromDate(int year, int month, int day);
// Calendar fields of a day number.
void DateFromDayNumber(int dayNumber, int& year, int& month, int& day);
// Today's local date.
int TodayDayNumber();
// "YYYY-MM-DD" with a real calendar date (1601..9999) to its day number;
// false for anything else.
bool ParseIsoDate(const std::string& text, int& dayNumber);
// "YYYY-MM-DD" of a day number.
std::string IsoDateText(int dayNumber);
// "YYYY-MM-DD hh:mm:ss" of a TDateTime (days since 1899-12-30 with the
// time of day as fraction), rounded to the second.
std::string IsoDateTimeText(double dateTime);
