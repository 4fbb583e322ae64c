/*
 * Converts model date-times (whole days since the zero date plus a day fraction) to and from Qt
 * local date-times; 1.5 is the next day at noon.
 */
#include "tasksched/ui/DateTimeQt.h"

#include <cmath>

namespace {
const QDate DayZero(1899, 12, 30);
}

QDateTime ToQDateTime(TDateTime Value) {
  const double days = std::floor(Value);
  const qint64 ms = std::llround((Value - days) * 86400000.0);
  return QDateTime(DayZero.addDays(qint64(days)), QTime(0, 0)).addMSecs(ms);
}

TDateTime FromQDateTime(const QDateTime& Value) {
  const QDateTime local = Value.toLocalTime();
  return double(DayZero.daysTo(local.date())) + local.time().msecsSinceStartOfDay() / 1000 / 86400.0;
}
