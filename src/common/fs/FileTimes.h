#pragma once
// Time formats that meet in backups and their conversions:
// - FILETIME: 100-ns intervals since 1601-01-01, UTC when it comes from or
//   goes to the file system;
// - TDateTime: days since 1899-12-30, the fraction is the time of day; local
//   unless a function says UTC. Before 1899-12-30 the fraction counts
//   forwards from the (negative) day: -1.25 is 1899-12-29 06:00;
// - Unix time: seconds since 1970-01-01 UTC;
// - FAT date/time: date in the high, time in the low 16 bits, local time,
//   two-second resolution (zip headers).
// Zone conversions use the C library's rules for the date concerned.
#include <cstdint>

using FILETIME = uint64_t;
using TDateTime = double;

inline constexpr FILETIME FileTimeUnixEpoch = 116444736000000000ull;  // 1970-01-01
inline constexpr FILETIME FileTimeTicksPerSecond = 10000000ull;
inline constexpr TDateTime UnixDateDelta = 25569.0;  // TDateTime of 1970-01-01
inline constexpr TDateTime FatEpochDateTime = 29221.0;  // 1980-01-01 00:00

struct TFileTimestamps {
  bool Valid = false;  // false: no times are known
  FILETIME CreationTime = 0;
  FILETIME LastAccessTime = 0;
  FILETIME LastWriteTime = 0;
};

void ResetTimestamps(TFileTimestamps& ts);

// Current time as a UTC FILETIME and as a local TDateTime.
FILETIME NowFileTime();
TDateTime NowDateTime();

// No zone conversion; millisecond resolution. On failure (beyond year 9999)
// dt is the current local date-time and the result false.
bool FileTimeToDateTime(FILETIME ft, TDateTime& dt);
// UTC FILETIME to a local TDateTime.
bool FileTimeToLocalDateTime(FILETIME ft, TDateTime& dt);
// No zone conversion; 0 for a value before 1601 or not a number.
FILETIME DateTimeToFileTime(TDateTime dt);
// The same; false when the value cannot be converted.
bool TryDateTimeToFileTime(TDateTime dt, FILETIME& ft);
// Local TDateTime to a UTC FILETIME; 0 if it cannot be converted.
FILETIME LocalDateTimeToFileTime(TDateTime dt);
// UTC FILETIME to the local FILETIME of the same moment and back; false if
// the zone rules cannot be applied.
bool FileTimeToLocalFileTime(FILETIME utc, FILETIME& local);
bool LocalFileTimeToFileTime(FILETIME local, FILETIME& utc);

// (dt - 25569) * 86400 rounded to the nearest second, halves to even.
int64_t DateTimeToUnixTime(TDateTime dt);
TDateTime UnixTimeToDateTime(uint32_t t);
// Whole seconds, halves to even; the current time if ft is beyond year 9999.
int64_t FileTimeToUnixTime(FILETIME ft);
FILETIME UnixTimeToFileTime(uint32_t t);

// FAT date/time to a FILETIME of the same calendar fields (no zone
// conversion); false for impossible fields (month 0, 31 February, ...).
bool DosTimeToFileTime(uint32_t dosTime, FILETIME& ft);
// FAT (local) to Unix time; 0 if a conversion fails.
int64_t DosTimeToUnixTime(uint32_t dosTime);
// FAT to TDateTime; 1980-01-01 00:00 for impossible fields.
TDateTime DosTimeToDateTime(uint32_t dosTime);
// TDateTime (local) to FAT date/time, even seconds rounded down; 0 outside
// 1980..2107.
uint32_t DateTimeToDosTime(TDateTime dt);
