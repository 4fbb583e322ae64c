#pragma once
// "Advanced Schedule Options": end date, repetition, time limit and the
// power, wake and network conditions of one schedule.
#include "tasksched/AdvancedSettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class TRangeEdit;

class TAdvancedScheduleDialog : public QDialog {
  Q_OBJECT
public:
  explicit TAdvancedScheduleDialog(QWidget* Parent = nullptr);
  // True with OK; Settings then holds every field (the end rounded to
  // whole minutes). Today is the date-time an unused end is shown from.
  bool Execute(TAdvancedSettings& Settings, TDateTime Now);

private:
  void Load(const TAdvancedSettings& s, TDateTime Now);
  void Store(TAdvancedSettings& s) const;
  void UpdateEnabled();

  QCheckBox *cbExpire, *cbRepeat, *cbStopAtEnd, *cbLimit, *cbReRun, *cbPowerOnly, *cbStopBattery, *cbWakeUp,
      *cbNetwork;
  QDateTimeEdit* dtExpire;
  TRangeEdit *reInterval, *reDuration, *reLimit;
  QComboBox *cbIntervalUnit, *cbDurationUnit, *cbLimitUnit;
};
