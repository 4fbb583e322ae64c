#pragma once
// The advanced options of one schedule: end date, repetition, time limit,
// power, wake and network conditions. Times are minutes.
#include "common/fs/FileTimes.h"

#include <cstdint>

struct TAdvancedSettings {
  bool UseEndDate = false;
  bool RepeatTask = false;
  bool StopEndDuration = false;
  bool UseLimit = false;
  bool ReRun = false;
  bool PowerOnly = true;
  bool StopBattery = true;
  bool WakeUp = false;
  bool NetworkOnly = false;
  TDateTime EndDate = 0;
  int32_t MinutesLimit = 4320;
  int32_t MinutesInterval = 60;
  int32_t MinutesDuration = 480;
};
