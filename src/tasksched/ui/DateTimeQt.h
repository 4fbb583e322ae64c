#pragma once
// Local date-times of the task model (days since 1899-12-30) as Qt values.
#include "common/fs/FileTimes.h"

#include <QDateTime>

QDateTime ToQDateTime(TDateTime Value);
// Whole seconds.
TDateTime FromQDateTime(const QDateTime& Value);
