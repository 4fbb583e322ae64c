/*
 * Edits one schedule's advanced settings. Execute copies a TAdvancedSettings into the widgets with
 * Load, runs the dialog modally and, only on OK, copies every widget back with Store. Each time
 * span is a range edit plus a unit combo, and the combo's item position is the unit index passed
 * to SpanMax and SpanMinutes. The Expire, Repeat and Limit boxes enable their dependent widgets
 * through UpdateEnabled, and the battery stop box follows the AC power box.
 */
#include "tasksched/ui/AdvancedScheduleDialog.h"

#include "common/base/Translate.h"
#include "common/ui/FormHelpers.h"
#include "common/ui/RangeEdit.h"
#include "common/ui/ShowHelp.h"
#include "common/ui/WindowPlacement.h"
#include "tasksched/ScheduleUnits.h"
#include "tasksched/ui/DateTimeQt.h"
#include "tasksched/ui/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
// Item position is the unit index: 0 minutes, 1 hours and, only when Days is set, 2 days. Show and
// Minutes rely on this order.
QComboBox* UnitCombo(QWidget* Parent, const char* Name, bool Days) {
  auto* c = new QComboBox(Parent);
  c->setObjectName(Name);
  c->addItem(Q(TrDialogs("minute(s)")));
  c->addItem(Q(TrDialogs("hour(s)")));
  if (Days) c->addItem(Q(TrDialogs("day(s)")));
  return c;
}

// Accepts at least 1. The maximum starts at the minute unit's span limit and is replaced whenever
// a unit is shown or chosen.
TRangeEdit* Value(QWidget* Parent, const char* Name) {
  auto* e = new TRangeEdit(Parent);
  e->setObjectName(Name);
  e->SetMinValue(1);
  e->SetMaxValue(SpanMax(suMinutes));
  return e;
}

// Selects the unit, then sets that unit's maximum, then the value, so the value is placed under
// its own unit's limit rather than that of the unit shown before.
void Show(TRangeEdit* Edit, QComboBox* Unit, TUnitValue v) {
  Unit->setCurrentIndex(v.Unit);
  Edit->SetMaxValue(SpanMax(v.Unit));
  Edit->SetValue(v.Value);
}

// Reads the span back through the combo position. For example, 3 with hour(s) selected passes unit
// 1 and value 3 to SpanMinutes.
int Minutes(const TRangeEdit* Edit, const QComboBox* Unit) {
  return SpanMinutes({Unit->currentIndex(), Edit->Value()});
}

QCheckBox* Box(QWidget* Parent, const char* Name, const std::string& Text) {
  auto* b = new QCheckBox(Q(Text), Parent);
  b->setObjectName(Name);
  return b;
}
}  // namespace

TAdvancedScheduleDialog::TAdvancedScheduleDialog(QWidget* Parent) : QDialog(Parent) {
  setObjectName("AdvancedScheduleDialog");
  setWindowTitle(Q(TrDialogs("Advanced Schedule Options")));
  cbExpire = Box(this, "cbExpire", TrDialogs("Expire:"));
  dtExpire = new QDateTimeEdit(this);
  dtExpire->setObjectName("dtExpire");
  dtExpire->setCalendarPopup(true);
  cbRepeat = Box(this, "cbRepeat", TrDialogs("Repeat task:"));
  reInterval = Value(this, "reInterval");
  cbIntervalUnit = UnitCombo(this, "cbIntervalUnit", false);
  reDuration = Value(this, "reDuration");
  cbDurationUnit = UnitCombo(this, "cbDurationUnit", false);
  cbStopAtEnd = Box(this, "cbStopAtEnd", TrDialogs("Stop all running tasks at end of repetition duration"));
  cbLimit = Box(this, "cbLimit", TrDialogs("Stop task if it runs longer than:"));
  reLimit = Value(this, "reLimit");
  cbLimitUnit = UnitCombo(this, "cbLimitUnit", true);
  cbReRun = Box(this, "cbReRun", TrDialogs("Run task as soon as possible after a scheduled start is missed"));
  cbPowerOnly = Box(this, "cbPowerOnly", TrDialogs("Start the task only if the computer is on AC power"));
  cbStopBattery = Box(this, "cbStopBattery", TrDialogs("Stop if the computer switches to battery power"));
  cbWakeUp = Box(this, "cbWakeUp", TrDialogs("Wake the computer to run this task"));
  cbNetwork = Box(this, "cbNetwork", TrDialogs("Start the task only if a network connection is available"));

  auto* grid = new QGridLayout;
  grid->addWidget(cbExpire, 0, 0);
  grid->addWidget(dtExpire, 0, 1, 1, 2);
  grid->addWidget(cbRepeat, 1, 0, 1, 3);
  auto* every = new QLabel(Q(TrDialogs("Every:")), this);
  every->setBuddy(reInterval);
  grid->addWidget(every, 2, 0, Qt::AlignRight);
  grid->addWidget(reInterval, 2, 1);
  grid->addWidget(cbIntervalUnit, 2, 2);
  auto* duration = new QLabel(Q(TrDialogs("for a duration of:")), this);
  duration->setBuddy(reDuration);
  grid->addWidget(duration, 3, 0, Qt::AlignRight);
  grid->addWidget(reDuration, 3, 1);
  grid->addWidget(cbDurationUnit, 3, 2);
  grid->addWidget(cbStopAtEnd, 4, 0, 1, 3);
  grid->addWidget(cbLimit, 5, 0);
  grid->addWidget(reLimit, 5, 1);
  grid->addWidget(cbLimitUnit, 5, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  for (QCheckBox* b : {cbReRun, cbPowerOnly, cbStopBattery, cbWakeUp, cbNetwork}) layout->addWidget(b);
  layout->addLayout(NewOkCancelRow(this));

  // Any toggle of the three gating boxes recomputes which dependent widgets are enabled.
  for (QCheckBox* b : {cbExpire, cbRepeat, cbLimit})
    connect(b, &QCheckBox::toggled, this, &TAdvancedScheduleDialog::UpdateEnabled);
  // Battery stop goes with the AC condition.
  connect(cbPowerOnly, &QCheckBox::toggled, this, [this](bool on) {
    // Unticking AC power also unticks and locks the battery stop, and ticking it ticks the stop
    // again.
    cbStopBattery->setChecked(on);
    cbStopBattery->setEnabled(on);
  });
  // A unit the user picks resets its value to 1 under the new unit's maximum. Qt emits activated
  // only on a user choice, so the setCurrentIndex calls in Show keep the loaded values.
  for (auto [edit, unit] : {std::pair{reInterval, cbIntervalUnit}, std::pair{reDuration, cbDurationUnit}})
    connect(unit, &QComboBox::activated, this, [edit, unit] {
      edit->SetMaxValue(SpanMax(unit->currentIndex()));
      edit->SetValue(1);
    });
  connect(cbLimitUnit, &QComboBox::activated, this, [this](int unit) {
    reLimit->SetMaxValue(SpanMax(unit));
    // The limit resets to the LimitResetValue of the new unit instead of 1.
    reLimit->SetValue(LimitResetValue(unit));
  });
  connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
          [] { ShowHelp("av-sched.html#advanced"); });
  PrepareForm(this);
}

void TAdvancedScheduleDialog::Load(const TAdvancedSettings& s, TDateTime Now) {
  cbExpire->setChecked(s.UseEndDate);
  // An end date that is in use and positive is shown as stored. Otherwise the field proposes noon
  // one year after today: 366 days ahead when today's year is a leap year, and 365 otherwise.
  if (s.UseEndDate && s.EndDate > 0) {
    dtExpire->setDateTime(ToQDateTime(s.EndDate));
  } else {
    const QDate today = ToQDateTime(Now).date();
    dtExpire->setDateTime(QDateTime(today.addDays(QDate::isLeapYear(today.year()) ? 366 : 365), QTime(12, 0)));
  }
  cbRepeat->setChecked(s.RepeatTask);
  Show(reInterval, cbIntervalUnit, ShowRepetitionMinutes(s.MinutesInterval));
  Show(reDuration, cbDurationUnit, ShowRepetitionMinutes(s.MinutesDuration));
  cbStopAtEnd->setChecked(s.StopEndDuration);
  cbLimit->setChecked(s.UseLimit);
  Show(reLimit, cbLimitUnit, ShowLimitMinutes(s.MinutesLimit));
  cbReRun->setChecked(s.ReRun);
  // PowerOnly is set before StopBattery because checking it may fire the toggled handler, which
  // would overwrite the battery stop with the AC state.
  cbPowerOnly->setChecked(s.PowerOnly);
  cbStopBattery->setChecked(s.StopBattery);
  cbStopBattery->setEnabled(s.PowerOnly);
  cbWakeUp->setChecked(s.WakeUp);
  cbNetwork->setChecked(s.NetworkOnly);
  // Called directly because toggled fires only when a box changes, so loading unchanged states
  // would leave the enabled states stale.
  UpdateEnabled();
}

// Writes every field whatever the state of its gating box, so the end date and the spans survive
// while unticked.
void TAdvancedScheduleDialog::Store(TAdvancedSettings& s) const {
  s.UseEndDate = cbExpire->isChecked();
  QDateTime end = dtExpire->dateTime();
  // Keeps hour and minute only; seconds and milliseconds from the editor are dropped.
  end.setTime(QTime(end.time().hour(), end.time().minute()));
  s.EndDate = FromQDateTime(end);
  s.RepeatTask = cbRepeat->isChecked();
  s.MinutesInterval = Minutes(reInterval, cbIntervalUnit);
  s.MinutesDuration = Minutes(reDuration, cbDurationUnit);
  s.StopEndDuration = cbStopAtEnd->isChecked();
  s.UseLimit = cbLimit->isChecked();
  s.MinutesLimit = Minutes(reLimit, cbLimitUnit);
  s.ReRun = cbReRun->isChecked();
  s.PowerOnly = cbPowerOnly->isChecked();
  s.StopBattery = cbStopBattery->isChecked();
  s.WakeUp = cbWakeUp->isChecked();
  s.NetworkOnly = cbNetwork->isChecked();
}

void TAdvancedScheduleDialog::UpdateEnabled() {
  dtExpire->setEnabled(cbExpire->isChecked());
  for (QWidget* w : std::initializer_list<QWidget*>{reInterval, cbIntervalUnit, reDuration, cbDurationUnit, cbStopAtEnd})
    w->setEnabled(cbRepeat->isChecked());
  reLimit->setEnabled(cbLimit->isChecked());
  cbLimitUnit->setEnabled(cbLimit->isChecked());
}

// Settings changes only on OK; on Cancel it is left as passed in.
bool TAdvancedScheduleDialog::Execute(TAdvancedSettings& Settings, TDateTime Now) {
  Load(Settings, Now);
  PlaceWindow(this, QPoint(-1, -1));
  if (exec() != QDialog::Accepted) return false;
  Store(Settings);
  return true;
}
