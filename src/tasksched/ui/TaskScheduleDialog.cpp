/*
 * A three-page wizard (program settings, schedule, account) that creates or edits a Windows
 * scheduled task whose exec action starts the running program. Execute checks that a task folder
 * exists, adapts the pages to the action and calls Run. Run finds or makes the task definition:
 * chosen in the selection dialog, taken by folder index, created new, or read from an exported XML
 * file. It then loads the definition into the fields with TaskToFields and TriggerToFields, shows
 * the dialog modally, and on "Done" FieldsToTask writes the fields back and registers the task.
 * FTask points either into the folder's registered task or at the owned FNewTask, and is cleared
 * after each run; FLoading keeps the checkbox guards quiet while fields are being filled, and
 * AdvSet holds the advanced settings edited in a separate dialog.
 */
#include "tasksched/ui/TaskScheduleDialog.h"

#include "common/base/SafeFormat.h"
#include "common/base/StrUtils.h"
#include "common/base/Translate.h"
#include "common/CommandLineText.h"
#include "common/ui/NamedWidget.h"
#include "common/fs/PathUtils.h"
#include "common/ui/FileChooser.h"
#include "common/ui/FormHelpers.h"
#include "common/ui/RangeEdit.h"
#include "common/ui/SharedDialogs.h"
#include "common/ui/ShowHelp.h"
#include "common/ui/ShowMessageDlg.h"
#include "common/ui/WindowPlacement.h"
#include "platform/SpecialFolders.h"
#include "platform/SystemInfo.h"
#include "tasksched/EventQuery.h"
#include "tasksched/ScheduleUnits.h"
#include "tasksched/WinTaskScheduler.h"
#include "tasksched/ui/AdvancedScheduleDialog.h"
#include "tasksched/ui/CheckComboBox.h"
#include "tasksched/ui/DateTimeQt.h"
#include "tasksched/ui/ErrorActionDialog.h"
#include "tasksched/ui/MemoDialog.h"
#include "tasksched/ui/QtText.h"
#include "tasksched/ui/SelectSchedTaskDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// Indices of the three pages in FPages; they must match the order of addWidget in the constructor
// and of the F1 help topics.
enum { pgSettings, pgSchedule, pgAccount };
// Pages of FKinds. The first four equal the first four cbPerform items, so those indices pass
// straight through; logon and wake-up share the event page.
enum { kpDaily, kpWeekly, kpMonthly, kpOnce, kpEvent };

// Items are added in the given order, and other code stores or compares the item index (status
// window, subsequent action, priority), so that order is part of the meaning.
QComboBox* List(QWidget* Parent, const char* Name, std::initializer_list<std::string> Items) {
  auto* c = Named(new QComboBox(Parent), Name);
  for (const std::string& i : Items) c->addItem(Q(i));
  return c;
}

// Creates a range edit with its bounds; the bounds are set here once, except for delay edits,
// whose maximum is changed again per unit.
TRangeEdit* Range(QWidget* Parent, const char* Name, int Min, int Max) {
  auto* e = Named(new TRangeEdit(Parent), Name);
  e->SetMinValue(Min);
  e->SetMaxValue(Max);
  return e;
}

// Seconds, minutes, hours in that order; the combo index is the unit value handed to DelayMax,
// DelayResetValue, DelayUnitText and DelaySeconds.
QComboBox* DelayUnits(QWidget* Parent, const char* Name) {
  return List(Parent, Name, {DelayUnitText(duSeconds), DelayUnitText(duMinutes), DelayUnitText(duHours)});
}

// Splits a second count into value and unit via ShowDelay. The maximum for the new unit is set
// before the value, because a spin box clamps a value to its current range.
void ShowDelayIn(TRangeEdit* Edit, QComboBox* Unit, int Seconds) {
  const TUnitValue v = ShowDelay(Seconds);
  Unit->setCurrentIndex(v.Unit);
  Edit->SetMaxValue(DelayMax(v.Unit));
  Edit->SetValue(v.Value);
  Edit->setToolTip(Q(TrDialogs("Number of ") + DelayUnitText(v.Unit)));
}

// An unchecked box gives 0, which the trigger setters store as "no delay"; otherwise unit index
// and value are turned back into seconds.
int DelayOf(const QCheckBox* On, const TRangeEdit* Edit, const QComboBox* Unit) {
  return On->isChecked() ? DelaySeconds({Unit->currentIndex(), Edit->Value()}) : 0;
}

// Minutes of a TDateTime rounded down.
TDateTime WholeMinutes(TDateTime dt) { return std::floor(dt * 1440.0 + 1e-7) / 1440.0; }

// Only the low 16 bits are compared, so a code matches whatever its upper word holds: 0x80070057
// has low word 0x0057 = 87 and counts. FieldsToTask maps a match to -4, which Run reports as
// srLogonError.
bool IsLogonError(uint32_t Code) {
  const uint32_t low = Code & 0xFFFF;
  return (low >= 1326 && low <= 1332) || low == 87;
}
}  // namespace

// Builds the pages in pgSettings, pgSchedule, pgAccount order. ProgramPath is the running
// executable; it serves as the selection filter, the exec path of new tasks and the target when a
// task's program has moved. FScheduler is not set here; Execute refuses to run without it.
TTaskScheduleDialog::TTaskScheduleDialog(QWidget* Parent) : QDialog(Parent) {
  setObjectName("TaskScheduleDialog");
  ProgramPath = ExecutablePath();
  FPages = new QStackedWidget(this);
  auto* settings = new QWidget(FPages);
  auto* schedule = new QWidget(FPages);
  auto* account = new QWidget(FPages);
  BuildSettingsPage(settings);
  BuildSchedulePage(schedule);
  BuildAccountPage(account);
  FPages->addWidget(settings);
  FPages->addWidget(schedule);
  FPages->addWidget(account);

  btBack = Named(new QPushButton(Q(TrDialogs("< Back")), this), "btBack");
  btNext = Named(new QPushButton(Q(TrDialogs("Next >")), this), "btNext");
  btCancel = Named(new QPushButton(Q(TrDialogs("Cancel")), this), "btCancel");
  // Next is the default button, so Enter goes through Next, and accept() is overridden to move on
  // rather than close early.
  btNext->setDefault(true);
  connect(btBack, &QPushButton::clicked, this, &TTaskScheduleDialog::Back);
  connect(btNext, &QPushButton::clicked, this, &TTaskScheduleDialog::Next);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btBack);
  buttons->addWidget(btNext);
  buttons->addWidget(btCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FPages, 1);
  layout->addLayout(buttons);
  // Help on the page shown.
  connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, [this] {
    // Indexed by the current page, so it needs exactly one topic per page in page order.
    static constexpr const char* topics[] = {"av-sched.html#settings", "av-sched.html#schedule", "av-sched.html#account"};
    ShowHelp(topics[FPages->currentIndex()]);
  });
  PrepareForm(this);
}

TTaskScheduleDialog::~TTaskScheduleDialog() = default;

// Every option widget here feeds UpdateOptionText, which rebuilds the read-only command line
// preview from OptionFields whenever any of them changes.
void TTaskScheduleDialog::BuildSettingsPage(QWidget* p) {
  lbTasks = new QLabel(p);
  edTasks = Named(new QLineEdit(p), "edTasks");
  lbTasks->setBuddy(edTasks);
  btAddTask = Named(new QPushButton(Q(TrDialogs("Add task")), p), "btAddTask");
  // Read-only: its text comes only from UpdateOptionText.
  edCmdParams = Named(new QLineEdit(p), "edCmdParams");
  edCmdParams->setReadOnly(true);
  edUserParams = Named(new QLineEdit(p), "edUserParams");
  edStartIn = Named(new QLineEdit(p), "edStartIn");
  btStartIn = Named(new QPushButton("...", p), "btStartIn");
  edIniFile = Named(new QLineEdit(p), "edIniFile");
  // The index is stored as StatusWindow and compared with the sw constants in UpdateEnabled, so
  // the item order must follow those constants.
  cbStatusWindow = List(p, "cbStatusWindow",
                        {TrDialogs("Wait for prompt"), TrDialogs("Close automatically"), TrDialogs("Not visible"), TrDialogs("Wait only on errors"),
                         TrDialogs("Not visible except on errors")});
  reCloseAfter = Range(p, "reCloseAfter", 1, 99);
  cbNoSplash = Named(new QCheckBox(Q(TrDialogs("No splash screen")), p), "cbNoSplash");
  // The index is stored as SubsequentAction; saNone disables the error handling button and drops
  // ActErr from the options.
  cbSubsequent = List(p, "cbSubsequent",
                      {TrDialogs("None"), TrDialogs("Standby"), TrDialogs("Hibernate"), TrDialogs("Logoff"), TrDialogs("Shutdown"), TrDialogs("Restart")});
  btErrorHandling = Named(new QPushButton(Q(TrDialogs("Error handling")), p), "btErrorHandling");
  cbLogMode = List(p, "cbLogMode", {TrDialogs("As in task"), TrDialogs("Short"), TrDialogs("Long"), TrDialogs("Verbose")});
  cbParallel = Named(new QCheckBox(Q(TrDialogs("Parallel processing of tasks")), p), "cbParallel");
  // The index is stored as Priority and reset to prNormal, so the items follow the pr constants.
  cbPriority = List(p, "cbPriority", {TrDialogs("Normal"), TrDialogs("Low"), TrDialogs("High")});

  auto* g = new QGridLayout(p);
  int r = 0;
  g->addWidget(lbTasks, r, 0);
  g->addWidget(edTasks, r, 1, 1, 2);
  g->addWidget(btAddTask, r++, 3);
  g->addWidget(new QLabel(Q(TrDialogs("Command line parameters")), p), r, 0);
  g->addWidget(edCmdParams, r++, 1, 1, 3);
  g->addWidget(new QLabel(Q(TrDialogs("User defined parameters:")), p), r, 0);
  g->addWidget(edUserParams, r++, 1, 1, 3);
  g->addWidget(new QLabel(Q(TrDialogs("Start in (optional):")), p), r, 0);
  g->addWidget(edStartIn, r, 1, 1, 2);
  g->addWidget(btStartIn, r++, 3);
  g->addWidget(new QLabel(Q(TrDialogs("Ini file:")), p), r, 0);
  g->addWidget(edIniFile, r++, 1, 1, 3);
  g->addWidget(new QLabel(Q(TrDialogs("Status window")), p), r, 0);
  g->addWidget(cbStatusWindow, r, 1);
  g->addWidget(new QLabel(Q(TrDialogs("Close after:")), p), r, 2);
  auto* close = new QHBoxLayout;
  close->addWidget(reCloseAfter);
  close->addWidget(new QLabel(Q(TrDialogs("seconds")), p));
  g->addLayout(close, r++, 3);
  g->addWidget(cbNoSplash, r++, 1, 1, 3);
  g->addWidget(new QLabel(Q(TrDialogs("Subsequent action")), p), r, 0);
  g->addWidget(cbSubsequent, r, 1);
  g->addWidget(btErrorHandling, r++, 2);
  g->addWidget(new QLabel(Q(TrDialogs("Log mode")), p), r, 0);
  g->addWidget(cbLogMode, r++, 1);
  g->addWidget(cbParallel, r++, 1, 1, 3);
  g->addWidget(new QLabel(Q(TrDialogs("Process priority")), p), r, 0);
  g->addWidget(cbPriority, r++, 1);
  g->setRowStretch(r, 1);
  g->setColumnStretch(1, 1);

  // These signals also fire while ResetFields and TaskToFields fill the widgets; FLoading does not
  // stop them, so the preview is rebuilt repeatedly during loading and once more at the end.
  for (QLineEdit* e : {edTasks, edUserParams, edIniFile})
    connect(e, &QLineEdit::textChanged, this, &TTaskScheduleDialog::UpdateOptionText);
  for (QComboBox* c : {cbStatusWindow, cbSubsequent, cbLogMode, cbPriority})
    connect(c, &QComboBox::currentIndexChanged, this, &TTaskScheduleDialog::UpdateOptionText);
  for (QCheckBox* c : {cbNoSplash, cbParallel}) connect(c, &QCheckBox::toggled, this, &TTaskScheduleDialog::UpdateOptionText);
  connect(reCloseAfter, &QSpinBox::valueChanged, this, &TTaskScheduleDialog::UpdateOptionText);
  connect(btAddTask, &QPushButton::clicked, this, &TTaskScheduleDialog::AddTasks);
  // Browsing starts in the current start-in text, or in the program's folder when that is empty;
  // the field changes only if a directory is confirmed.
  connect(btStartIn, &QPushButton::clicked, this, [this] {
    QString dir = edStartIn->text().isEmpty() ? QFileInfo(Q(ProgramPath)).absolutePath() : edStartIn->text();
    if (SelectDirectory(this, Q(TrDialogs("Select backup directory")), dir)) edStartIn->setText(dir);
  });
  // The dialog edits ActErr in place, given the subsequent action's text; the preview is rebuilt
  // only when it reports a change.
  connect(btErrorHandling, &QPushButton::clicked, this, [this] {
    TErrorActionDialog d(this);
    if (d.Execute(cbSubsequent->currentText(), ActErr)) UpdateOptionText();
  });
}

// cbPerform picks one of five FKinds pages; shared start date and time, Enabled and the advanced
// button sit above and below the stack.
void TTaskScheduleDialog::BuildSchedulePage(QWidget* p) {
  lbScheduleCaption = Named(new QLabel(p), "lbScheduleCaption");
  cbPerform = List(p, "cbPerform",
                   {TrDialogs("Daily"), TrDialogs("Weekly"), TrDialogs("Monthly"), TrDialogs("One time only"), TrDialogs("On logon"),
                    TrDialogs("On waking up the computer")});
  cbEnabled = Named(new QCheckBox(Q(TrDialogs("Schedule enabled")), p), "cbEnabled");
  dtStartDate = Named(new QDateEdit(p), "dtStartDate");
  dtStartDate->setCalendarPopup(true);
  dtStartTime = Named(new QTimeEdit(p), "dtStartTime");
  dtStartTime->setDisplayFormat("HH:mm");
  btAdvanced = Named(new QPushButton(Q(TrDialogs("Advanced settings ...")), p), "btAdvanced");
  FKinds = Named(new QStackedWidget(p), "FKinds");

  // Daily.
  auto* daily = new QWidget(FKinds);
  rbEveryDay = Named(new QRadioButton(Q(TrDialogs("Every day")), daily), "rbEveryDay");
  rbEveryNDays = Named(new QRadioButton(Q(TrDialogs("Every")), daily), "rbEveryNDays");
  // Starts at 2 because "Every day" already covers an interval of 1.
  reDays = Range(daily, "reDays", 2, 99);
  auto* dl = new QGridLayout(daily);
  dl->addWidget(rbEveryDay, 0, 0, 1, 3);
  dl->addWidget(rbEveryNDays, 1, 0);
  dl->addWidget(reDays, 1, 1);
  dl->addWidget(new QLabel(Q(TrDialogs("days")), daily), 1, 2);
  dl->setRowStretch(2, 1);
  dl->setColumnStretch(3, 1);
  // Weekly.
  auto* weekly = new QWidget(FKinds);
  reWeeks = Range(weekly, "reWeeks", 1, 99);
  auto* wl = new QGridLayout(weekly);
  wl->addWidget(new QLabel(Q(TrDialogs("Every")), weekly), 0, 0);
  wl->addWidget(reWeeks, 0, 1);
  wl->addWidget(new QLabel(Q(TrDialogs("weeks")), weekly), 0, 2);
  const std::string days[] = {TrDialogs("Monday"), TrDialogs("Tuesday"), TrDialogs("Wednesday"), TrDialogs("Thursday"),
                              TrDialogs("Friday"), TrDialogs("Saturday"), TrDialogs("Sunday")};
  // Row 1 holds Monday to Thursday and row 2 Friday to Sunday (i / 4, i % 4); the box index is the
  // bit index of the Monday-first day mask used in StoreTrigger and TriggerToFields.
  for (int i = 0; i < 7; ++i) {
    cbWeekDays[i] = new QCheckBox(Q(days[i]), weekly);
    cbWeekDays[i]->setObjectName(QString("cbWeekDay%1").arg(i));
    wl->addWidget(cbWeekDays[i], 1 + i / 4, i % 4);
    // The last day unchecked brings Monday back.
    connect(cbWeekDays[i], &QCheckBox::toggled, this, [this](bool on) {
      // Skipped while loading: TriggerToFields sets the boxes one at a time, so for a Friday-only
      // trigger Monday is unchecked before Friday is checked, and without the guard Monday would
      // be forced back.
      if (on || FLoading) return;
      for (QCheckBox* b : cbWeekDays)
        if (b->isChecked()) return;
      cbWeekDays[0]->setChecked(true);
    });
  }
  wl->setRowStretch(3, 1);
  // Monthly.
  auto* monthly = new QWidget(FKinds);
  rbDays = Named(new QRadioButton(Q(TrDialogs("Days:")), monthly), "rbDays");
  rbOn = Named(new QRadioButton(Q(TrDialogs("On:")), monthly), "rbOn");
  ccDays = Named(new TCheckComboBox(monthly), "ccDays");
  QStringList dayItems;
  // Items 1 to 31 are days of the month and the 32nd is "Last"; TriggerToFields and StoreTrigger
  // treat bit 31 (0x80000000) of the selection as the last day.
  for (int d = 1; d <= 31; ++d) dayItems << QString::number(d);
  dayItems << Q(TrDialogs("Last"));
  ccDays->SetItems(dayItems);
  ccWeeks = Named(new TCheckComboBox(monthly), "ccWeeks");
  // Five items; StoreTrigger reads the fifth, bit value 16, as the last week of the month.
  ccWeeks->SetItems({Q(TrDialogs("First|1st")), Q(TrDialogs("Second|2nd")), Q(TrDialogs("Third|3rd")), Q(TrDialogs("Fourth|4th")), Q(TrDialogs("Last"))});
  ccWeekdays = Named(new TCheckComboBox(monthly), "ccWeekdays");
  ccWeekdays->SetItems({Q(TrDialogs("Monday|Mo")), Q(TrDialogs("Tuesday|Tu")), Q(TrDialogs("Wednesday|We")), Q(TrDialogs("Thursday|Th")),
                        Q(TrDialogs("Friday|Fr")), Q(TrDialogs("Saturday|Sa")), Q(TrDialogs("Sunday|Su"))});
  auto* ml = new QGridLayout(monthly);
  ml->addWidget(rbDays, 0, 0);
  ml->addWidget(ccDays, 0, 1, 1, 2);
  ml->addWidget(rbOn, 1, 0);
  ml->addWidget(ccWeeks, 1, 1);
  ml->addWidget(ccWeekdays, 1, 2);
  const std::string months[] = {TrDialogs("Jan"), TrDialogs("Feb"), TrDialogs("Mar"), TrDialogs("Apr"), TrDialogs("May"), TrDialogs("Jun"),
                                TrDialogs("Jul"), TrDialogs("Aug"), TrDialogs("Sep"), TrDialogs("Oct"), TrDialogs("Nov"), TrDialogs("Dec")};
  auto* monthBox = new QGridLayout;
  // Two rows of six; box i is bit i of MonthsOfYear, January being bit 0.
  for (int i = 0; i < 12; ++i) {
    cbMonths[i] = new QCheckBox(Q(months[i]), monthly);
    cbMonths[i]->setObjectName(QString("cbMonth%1").arg(i));
    monthBox->addWidget(cbMonths[i], i / 6, i % 6);
    // Same guard as the week days: unchecking the last month brings January back, except while
    // loading.
    connect(cbMonths[i], &QCheckBox::toggled, this, [this](bool on) {
      if (on || FLoading) return;
      for (QCheckBox* b : cbMonths)
        if (b->isChecked()) return;
      cbMonths[0]->setChecked(true);
    });
  }
  ml->addLayout(monthBox, 2, 0, 1, 3);
  ml->setRowStretch(3, 1);
  // One time.
  auto* once = new QWidget(FKinds);
  cbRandomDelay = Named(new QCheckBox(Q(TrDialogs("Delay task for up to (random delay):")), once), "cbRandomDelay");
  // The 599 here is replaced by ShowDelayIn with the maximum for the shown unit.
  reRandomDelay = Range(once, "reRandomDelay", 1, 599);
  cbRandomUnit = DelayUnits(once, "cbRandomUnit");
  auto* ol = new QGridLayout(once);
  ol->addWidget(cbRandomDelay, 0, 0, 1, 2);
  ol->addWidget(reRandomDelay, 1, 0);
  ol->addWidget(cbRandomUnit, 1, 1);
  ol->setRowStretch(2, 1);
  ol->setColumnStretch(2, 1);
  // Logon and wake-up.
  auto* event = new QWidget(FKinds);
  lbEventTitle = Named(new QLabel(event), "lbEventTitle");
  // Read-only: shows the logon user of a loaded trigger; when empty, StoreTrigger takes the
  // account user instead.
  edLogonUser = Named(new QLineEdit(event), "edLogonUser");
  edLogonUser->setReadOnly(true);
  cbActivate = Named(new QCheckBox(Q(TrDialogs("Activate:")), event), "cbActivate");
  btUserEvent = Named(new QPushButton(Q(TrDialogs("User defined event")), event), "btUserEvent");
  btResetEvent = Named(new QPushButton(Q(TrDialogs("Reset to default event")), event), "btResetEvent");
  cbDelay = Named(new QCheckBox(Q(TrDialogs("Delay task for:")), event), "cbDelay");
  reDelay = Range(event, "reDelay", 1, 599);
  cbDelayUnit = DelayUnits(event, "cbDelayUnit");
  auto* el = new QGridLayout(event);
  el->addWidget(lbEventTitle, 0, 0);
  el->addWidget(edLogonUser, 0, 1, 1, 2);
  el->addWidget(btUserEvent, 1, 0);
  el->addWidget(btResetEvent, 1, 1);
  el->addWidget(cbActivate, 2, 0);
  el->addWidget(cbDelay, 3, 0);
  el->addWidget(reDelay, 3, 1);
  el->addWidget(cbDelayUnit, 3, 2);
  el->setRowStretch(4, 1);
  // Added in daily, weekly, monthly, once, event order, matching the kp enumeration.
  for (QWidget* w : {daily, weekly, monthly, once, event}) FKinds->addWidget(w);

  auto* g = new QGridLayout(p);
  g->addWidget(lbScheduleCaption, 0, 0, 1, 4);
  g->addWidget(new QLabel(Q(TrDialogs("Perform this task:")), p), 1, 0);
  g->addWidget(cbPerform, 1, 1);
  g->addWidget(cbEnabled, 1, 2, 1, 2);
  g->addWidget(new QLabel(Q(TrDialogs("Start time:")), p), 2, 0);
  g->addWidget(dtStartDate, 2, 1);
  g->addWidget(dtStartTime, 2, 2);
  g->addWidget(FKinds, 3, 0, 1, 4);
  g->addWidget(btAdvanced, 4, 3);
  g->setRowStretch(3, 1);

  // Kinds below pkLogon pick the page with the same index; logon and wake-up both show the event
  // page, told apart by the title and by which controls UpdateEnabled shows.
  connect(cbPerform, &QComboBox::currentIndexChanged, this, [this](int kind) {
    FKinds->setCurrentIndex(kind >= pkLogon ? kpEvent : kind);
    lbEventTitle->setText(Q(kind == pkLogon ? TrDialogs("On logon of:") : TrDialogs("On waking up the computer:")));
    UpdateEnabled();
  });
  // Each of these switches an edit on or off, so UpdateEnabled is run again on every toggle.
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{rbEveryNDays, rbDays, cbRandomDelay, cbActivate, cbDelay})
    connect(b, &QAbstractButton::toggled, this, &TTaskScheduleDialog::UpdateEnabled);
  // Connected to activated, which Qt emits only for a user's choice, so the setCurrentIndex in
  // ShowDelayIn while loading does not reset a loaded value; a hand-picked unit gets its own
  // maximum and reset value.
  for (auto [edit, unit] : {std::pair{reRandomDelay, cbRandomUnit}, std::pair{reDelay, cbDelayUnit}})
    connect(unit, &QComboBox::activated, this, [edit, unit](int u) {
      edit->SetMaxValue(DelayMax(u));
      edit->SetValue(DelayResetValue(u));
      edit->setToolTip(Q(TrDialogs("Number of ") + DelayUnitText(u)));
      (void)unit;
    });
  // The query is edited with line breaks and stored without them; cancelling the memo leaves wut
  // unchanged.
  connect(btUserEvent, &QPushButton::clicked, this, [this] {
    TMemoDialog d(this);
    QString text = Q(QueryWithLineBreaks(wut));
    if (d.Execute(lbEventTitle->text(), Q(TrDialogs("Query string to select the event:")), text))
      wut = QueryWithoutLineBreaks(S(text));
  });
  // Restores only the wake-up query; other event fields stay as they are.
  connect(btResetEvent, &QPushButton::clicked, this, [this] { wut = DefaultWakeUpQuery(); });
  // The advanced dialog edits AdvSet in place, given the current time; its result is not needed
  // because StoreTrigger reads AdvSet when saving.
  connect(btAdvanced, &QPushButton::clicked, this, [this] {
    TAdvancedScheduleDialog d(this);
    d.Execute(AdvSet, NowDateTime());
  });
}

// Description, run-as mode, user, password and privilege level; FieldsToTask and RegisterTask read
// these directly.
void TTaskScheduleDialog::BuildAccountPage(QWidget* p) {
  edDescription = Named(new QLineEdit(p), "edDescription");
  rbLoggedOn = Named(new QRadioButton(Q(TrDialogs("As logged-on user")), p), "rbLoggedOn");
  rbWithPassword = Named(new QRadioButton(Q(TrDialogs("As any user with password")), p), "rbWithPassword");
  edUser = Named(new QLineEdit(p), "edUser");
  edPassword = Named(new QLineEdit(p), "edPassword");
  edPassword->setEchoMode(QLineEdit::Password);
  cbHighest = Named(new QCheckBox(Q(TrDialogs("Run with highest privileges")), p), "cbHighest");
  auto* g = new QGridLayout(p);
  g->addWidget(new QLabel(Q(TrDialogs("Description:")), p), 0, 0);
  g->addWidget(edDescription, 0, 1, 1, 2);
  g->addWidget(new QLabel(Q(TrDialogs("Start this task:")), p), 1, 0);
  g->addWidget(rbLoggedOn, 1, 1, 1, 2);
  g->addWidget(rbWithPassword, 2, 1, 1, 2);
  g->addWidget(new QLabel(Q(TrDialogs("User:")), p), 3, 0);
  g->addWidget(edUser, 3, 1, 1, 2);
  g->addWidget(new QLabel(Q(TrDialogs("Password:")), p), 4, 0);
  g->addWidget(edPassword, 4, 1, 1, 2);
  g->addWidget(cbHighest, 5, 1, 1, 2);
  g->setRowStretch(6, 1);
  // Switching to logged-on mode makes UpdateEnabled overwrite the user and clear the password.
  connect(rbWithPassword, &QRadioButton::toggled, this, &TTaskScheduleDialog::UpdateEnabled);
}

int TTaskScheduleDialog::PerformKind() const { return cbPerform->currentIndex(); }

// Recomputes enabled and visible states from the current choices; it is connected to many signals
// and also called after loading. In logged-on mode it rewrites the user name and clears the
// password, so a password typed before switching back is lost.
void TTaskScheduleDialog::UpdateEnabled() {
  const int status = cbStatusWindow->currentIndex();
  reCloseAfter->setEnabled(status == swCloseAuto || status == swWaitOnErrors);
  btErrorHandling->setEnabled(cbSubsequent->currentIndex() != saNone);
  btErrorHandling->setToolTip(Q(SafeFormat(TrDialogs("Disable %s on errors"), {S(cbSubsequent->currentText())})));
  reDays->setEnabled(rbEveryNDays->isChecked());
  ccDays->setEnabled(rbDays->isChecked());
  ccWeeks->setEnabled(!rbDays->isChecked());
  ccWeekdays->setEnabled(!rbDays->isChecked());
  reRandomDelay->setEnabled(cbRandomDelay->isChecked());
  cbRandomUnit->setEnabled(cbRandomDelay->isChecked());
  reDelay->setEnabled(cbDelay->isChecked());
  cbDelayUnit->setEnabled(cbDelay->isChecked());
  // Logon and wake-up are the kinds from pkLogon on; only wake-up uses the query buttons, and only
  // logon shows the user field.
  const bool event = PerformKind() >= pkLogon;
  const bool wake = PerformKind() == pkWakeUp;
  // For event kinds the start date and time are only stored when Activate is checked; otherwise
  // StoreTrigger writes a start time of 0.
  dtStartDate->setEnabled(!event || cbActivate->isChecked());
  dtStartTime->setEnabled(!event || cbActivate->isChecked());
  btUserEvent->setVisible(wake);
  btResetEvent->setVisible(wake);
  edLogonUser->setVisible(!wake);
  const bool password = rbWithPassword->isChecked();
  edUser->setEnabled(password);
  edPassword->setEnabled(password);
  if (!password) {
    edUser->setText(Q(UserName()));
    edPassword->clear();
  }
}

// Snapshot of the settings page used for the preview and for the task arguments. User parameters
// are trimmed; ErrActions is 0 whenever the subsequent action is saNone, even if ActErr holds
// values.
TTaskOptionFields TTaskScheduleDialog::OptionFields() const {
  TTaskOptionFields f;
  f.Tasks = S(edTasks->text());
  f.UserParams = S(edUserParams->text()).empty() ? std::string() : Trim(S(edUserParams->text()));
  f.IniFile = S(edIniFile->text());
  f.StatusWindow = cbStatusWindow->currentIndex();
  f.CloseAfter = reCloseAfter->Value();
  f.NoSplash = cbNoSplash->isChecked();
  f.Parallel = cbParallel->isChecked();
  f.SubsequentAction = cbSubsequent->currentIndex();
  f.ErrActions = f.SubsequentAction != saNone ? ActErr : 0;
  f.LogMode = cbLogMode->currentIndex();
  f.Priority = cbPriority->currentIndex();
  return f;
}

// Rebuilds the preview from the current action and fields, then refreshes enabled states, since
// several option widgets also steer them.
void TTaskScheduleDialog::UpdateOptionText() {
  edCmdParams->setText(Q(Trim(BuildOptions(AvAction, OptionFields(), false))));
  UpdateEnabled();
}

// Defaults for a task: status window closing automatically after 3 seconds, no splash screen
// checked, log mode index 0, normal priority, no subsequent action; then the schedule defaults.
void TTaskScheduleDialog::ResetFields() {
  FLoading = true;
  edTasks->clear();
  edUserParams->clear();
  edIniFile->clear();
  edStartIn->clear();
  cbNoSplash->setChecked(true);
  cbStatusWindow->setCurrentIndex(swCloseAuto);
  reCloseAfter->SetValue(3);
  cbParallel->setChecked(false);
  cbLogMode->setCurrentIndex(0);
  cbPriority->setCurrentIndex(prNormal);
  cbSubsequent->setCurrentIndex(saNone);
  edDescription->clear();
  FLoading = false;
  // Called after clearing FLoading because ResetScheduleFields sets and clears the flag itself.
  ResetScheduleFields(NowDateTime());
}

// Defaults for a schedule: enabled, starting at the given time with seconds dropped, daily every
// day, Monday only, all months, day 1, first week, Monday, logged-on user, 30-second delays shown
// in the unit ShowDelay picks, and the default wake-up query. AdvSet is reset with its end date
// set to Now.
void TTaskScheduleDialog::ResetScheduleFields(TDateTime Now) {
  FLoading = true;
  cbEnabled->setChecked(true);
  const QDateTime now = ToQDateTime(Now);
  dtStartDate->setDate(now.date());
  dtStartTime->setTime(QTime(now.time().hour(), now.time().minute()));
  rbEveryDay->setChecked(true);
  reDays->SetValue(2);
  AdvSet = TAdvancedSettings{};
  AdvSet.EndDate = Now;
  ActErr = 0;
  cbRandomDelay->setChecked(false);
  ShowDelayIn(reRandomDelay, cbRandomUnit, 30);
  cbDelay->setChecked(false);
  ShowDelayIn(reDelay, cbDelayUnit, 30);
  cbActivate->setChecked(true);
  reWeeks->SetValue(1);
  // Monday is set first (i == 0), so no state without a checked day occurs while the others are
  // cleared.
  for (int i = 0; i < 7; ++i) cbWeekDays[i]->setChecked(i == 0);
  rbDays->setChecked(true);
  ccDays->SetSelected(1);
  ccWeeks->SetSelected(1);
  ccWeekdays->SetSelected(1);
  rbLoggedOn->setChecked(true);
  cbHighest->setChecked(false);
  edPassword->clear();
  for (QCheckBox* m : cbMonths) m->setChecked(true);
  wut = DefaultWakeUpQuery();
  edLogonUser->clear();
  FLoading = false;
}

// Short form for callers that need neither the chosen trigger nor the chosen task.
int TTaskScheduleDialog::Execute(int TaskIndex, TAvAction Action, const std::string& Options, const std::string& Name,
                                 const std::string& BaseFolder) {
  int trigger = 0;
  return Execute(TaskIndex, trigger, Action, Options, Name, BaseFolder, nullptr);
}

// Returns an sr code. FTask and FNewTask are cleared before and after Run, so no pointer into a
// task definition outlives the call; FTask may point into the folder or at FNewTask.
int TTaskScheduleDialog::Execute(int TaskIndex, int& TriggerIndex, TAvAction Action, const std::string& Options,
                                 const std::string& Name, const std::string& BaseFolder, int* ChosenTask) {
  if (!FScheduler || !FScheduler->TaskFolder()) {
    ShowErrorText(Q(TrDialogs("Scheduled tasks are not available on this computer!")));
    return srCancelled;
  }
  FPath = WithTrailingDelimiter(BaseFolder);
  AvAction = Action;
  ActErr = 0;
  // Decides whether the settings page is shown and whether the exec arguments are parsed into its
  // fields.
  ShowProgPage = ActionShowsSettings(Action);
  setWindowTitle(Q(TrDialogs("Windows Scheduled Task Wizard") + " (" + ActionText(Action) + ")"));
  lbTasks->setText(Q(ActionTasksLabel(Action)));
  btErrorHandling->setVisible(Action == aaBackup);
  // For these actions the task list comes from the caller: it is read-only and cannot be extended.
  const bool fixedTasks = Action == aaSchedule || Action == aaStarter || Action == aaMailBackup;
  btAddTask->setVisible(!fixedTasks);
  edTasks->setReadOnly(fixedTasks);
  FNewTask.reset();
  FTask = nullptr;
  const int result = Run(TaskIndex, TriggerIndex, Options, Name, ChosenTask);
  FNewTask.reset();
  FTask = nullptr;
  return result;
}

// TaskIndex: 0 lets the user pick in the selection dialog, a positive value is a 1-based folder
// index, a negative one makes a new task, and -2 imports the XML file named by Name. ChosenTask
// receives the 0-based index picked or registered.
int TTaskScheduleDialog::Run(int TaskIndex, int& TriggerIndex, const std::string& Options, const std::string& Name,
                             int* ChosenTask) {
  TWinTaskFolder* folder = FScheduler->TaskFolder();
  std::string options = Options;
  FScheduleName = Name;
  bool isNew = TaskIndex < 0;
  int trigger = TriggerIndex;
  if (TaskIndex == 0) {
    int chosen = -1;
    const std::string filter = ExtractFileName(ProgramPath);
    const int r = SelectSchedTask(this, ActionText(AvAction), *FScheduler, trigger, chosen, filter);
    if (ChosenTask) *ChosenTask = chosen;
    // No matching task: a starter task cannot be created here, any other action offers a new task,
    // which then gets a new trigger (-1).
    if (r == srNoTask) {
      if (AvAction == aaStarter) {
        ShowErrorText(Q(SafeFormat(TrDialogs("No scheduled tasks using %s found!"), {"AvStarter"})));
        return srNoTask;
      }
      const char* program = AvAction == aaSchedule ? "AvPlaner" : "Arcavo";
      if (!ConfirmText(Q(SafeFormat(TrDialogs("No scheduled tasks using %s found!\r\nCreate new task?"), {program}))))
        return srCancelled;
      isNew = true;
      trigger = -1;
    } else if (r == srNoSelection) {
      return srNoSelection;
    } else if (r != QDialog::Accepted || chosen < 0) {
      return srCancelled;
    } else {
      // The selection is 0-based; adding 1 fits the positive TaskIndex convention, so chosen 0
      // becomes TaskIndex 1 and Tasks(0) below.
      TaskIndex = chosen + 1;
    }
  }
  if (!isNew) {
    // The folder is fetched again because the selection dialog reads the folder afresh.
    folder = FScheduler->TaskFolder();
    // An index past the end (for example a task deleted meanwhile) cancels.
    if (TaskIndex - 1 >= folder->TaskCount()) return srCancelled;
    TWinRegisteredTask& reg = folder->Tasks(TaskIndex - 1);
    FTask = &reg.Definition();
    FTaskName = reg.TaskName();
    // With the callback set, starter arguments are edited first: taken from the first exec action,
    // or from Options when there is none, and written back to that action before the wizard opens.
    if (AvAction == aaStarter && EditStarterArguments) {
      const int exec = FTask->IndexOfNextExecAction(0);
      std::string args = exec >= 0 ? FTask->Actions(exec).ExecArguments() : options;
      std::string name = FTaskName;
      if (!EditStarterArguments(args, name)) return srCancelled;
      options = args;
      if (exec >= 0) FTask->Actions(exec).SetExecArguments(args);
    }
    // Out-of-range trigger indices are pulled into range: asking for 5 with 3 triggers edits
    // trigger 2, a negative value edits trigger 0; a task without triggers gets -1, so
    // FieldsToTask adds one.
    FTriggerIndex = FTask->TriggerCount() > 0 ? std::clamp(trigger, 0, FTask->TriggerCount() - 1) : -1;
  } else {
    // The scheduler is refreshed before the name check so a task created elsewhere meanwhile is
    // found.
    const TNewTaskCall call = NewTaskCall(AvAction, Name, options, FPath);
    FTaskName = call.TaskName;
    if (FScheduler->Refresh() != 0 || !FScheduler->TaskFolder()) {
      ShowErrorText(Q(TrDialogs("Scheduled tasks are not available on this computer!")));
      return srCancelled;
    }
    folder = FScheduler->TaskFolder();
    // A task with that name already exists: with consent it is edited instead, starting with its
    // first trigger.
    if (const int existing = folder->IndexOfTask(FTaskName); existing >= 0) {
      if (!ConfirmText(Q(SafeFormat(TrDialogs("Task \"%s\" already exists - edit?"), {FTaskName})))) return srCancelled;
      FTask = &folder->Tasks(existing).Definition();
      FTriggerIndex = FTask->TriggerCount() > 0 ? 0 : -1;
    } else {
      // For task-file actions the user names the task; the prompt repeats until the name has no
      // invalid file name character, and cancelling aborts.
      if (ActionUsesTaskFiles(AvAction)) {
        QString name = Q(FTaskName);
        while (true) {
          if (!InputString(QPoint(-1, -1), Q(TrDialogs("Task Scheduler")), Q(TrDialogs("Name of new scheduled task:")), name))
            return srCancelled;
          if (!HasInvalidFileNameChar(S(name))) break;
          ShowErrorText(Q(TrDialogs("Task Scheduler") + "\r\n" +
                          SafeFormat(TrDialogs("\"%s\" contains invalid characters (%s)!"), {S(name), InvalidFileNameCharList()})));
        }
        FTaskName = S(name);
      }
      FNewTask = FScheduler->NewTask();
      if (!FNewTask) {
        ShowErrorText(Q(TrDialogs("Error creating new scheduled task!") + "\r\n- " + TaskErrorText(TaskErrCannotStart)));
        return srCancelled;
      }
      FTask = FNewTask.get();
      // A read failure is thrown as the same error type, so it and any ETaskSchedulerError from
      // SetXmlText end in the one message below.
      if (TaskIndex == -2) {
        // Name is an exported task's XML file.
        try {
          QFile f(Q(Name));
          if (!f.open(QIODevice::ReadOnly)) throw ETaskSchedulerError(S(f.errorString()), TaskErrMalformedXml);
          FTask->SetXmlText(f.readAll().toStdString());
        } catch (const ETaskSchedulerError& e) {
          ShowErrorText(Q(TrDialogs("Error creating new scheduled task!") + "\r\n- " + e.what()));
          return srCancelled;
        }
        FTriggerIndex = FTask->TriggerCount() > 0 ? 0 : -1;
      } else {
        FTask->SetDescription(TrDialogs("This task was created by Arcavo"));
        FTask->SetAuthor(UserName());
        FTask->SetUserId(UserName());
        FTask->SetDate(NowDateTime());
        TWinTaskAction& a = FTask->NewAction(taExec);
        a.SetExecPath(QuoteIfContains(ProgramPath, " "));
        a.SetExecArguments(call.Arguments);
        FTriggerIndex = -1;
      }
    }
  }
  // TaskToFields resets all fields, so it must run before TriggerToFields; an unsupported trigger
  // type cancels before the dialog is shown.
  if (!TaskToFields(options)) return srCancelled;
  if (!TriggerToFields(FTriggerIndex)) return srCancelled;
  ShowPage(ShowProgPage ? pgSettings : pgSchedule);
  // Never smaller than 560 by 420.
  resize(sizeHint().expandedTo(QSize(560, 420)));
  PlaceWindow(this, QPoint(-1, -1));
  if (exec() != QDialog::Accepted) return srCancelled;
  // Reached only when "Done" closed the dialog; on success the caller learns the registered
  // 0-based folder index and the trigger that was stored, which may differ from the one loaded.
  const int index = FieldsToTask();
  if (index >= 0) {
    if (ChosenTask) *ChosenTask = index;
    TriggerIndex = FTriggerIndex;
    return srRegistered;
  }
  // -4 comes from a logon error in FieldsToTask; any other failure reads as cancelled.
  return index == -4 ? srLogonError : srCancelled;
}

// Loads the task into the fields over fresh defaults, so anything the task lacks keeps its
// default. It makes sure an exec action exists and marks it selected, so FieldsToTask writes to
// the same action.
bool TTaskScheduleDialog::TaskToFields(const std::string& Options) {
  ResetFields();
  FLoading = true;
  edDescription->setText(Q(FTask->Description()));
  // Any logon type other than ltToken shows as "with password".
  rbLoggedOn->setChecked(FTask->LogonType() == ltToken);
  rbWithPassword->setChecked(FTask->LogonType() != ltToken);
  cbHighest->setChecked(FTask->HighestRunLevel());
  int exec = FTask->IndexOfNextExecAction(0);
  if (exec < 0) {
    TWinTaskAction& a = FTask->NewAction(taExec);
    a.SetExecPath(QuoteIfContains(ProgramPath, " "));
    exec = a.Index();
  }
  TWinTaskAction& action = FTask->Actions(exec);
  FTask->SetSelectedAction(exec);
  edStartIn->setText(Q(UnquoteExecPath(action.ExecWorkDir())));
  edUser->setText(Q(FTask->UserId()));
  if (ShowProgPage) {
    TTaskOptionFields f;
    TAvAction a = AvAction;
    // ParseOptions works on a copy, so AvAction stays as Execute set it whatever ParseOptions does
    // with its action argument.
    ParseOptions(action.ExecArguments(), FPath, a, f);
    edTasks->setText(Q(f.Tasks));
    edUserParams->setText(Q(f.UserParams));
    edIniFile->setText(Q(f.IniFile));
    cbStatusWindow->setCurrentIndex(f.StatusWindow);
    reCloseAfter->SetValue(f.CloseAfter);
    cbNoSplash->setChecked(f.NoSplash);
    cbParallel->setChecked(f.Parallel);
    cbSubsequent->setCurrentIndex(f.SubsequentAction);
    ActErr = f.ErrActions;
    cbLogMode->setCurrentIndex(f.LogMode);
    cbPriority->setCurrentIndex(f.Priority);
    // Options stored as given; FieldsToTask hands them to TaskArguments along with the fields.
    FFixedOptions = Options;
  } else {
    // Without the settings page the arguments are not parsed: the given Options, or the task's own
    // arguments when none are given, are kept verbatim, and the task list shows the schedule name.
    FFixedOptions = Options.empty() ? action.ExecArguments() : Options;
    edTasks->setText(Q(FScheduleName));
  }
  TWinTaskSettings& s = FTask->Settings();
  AdvSet.ReRun = s.RunIfMissed();
  AdvSet.PowerOnly = s.DisallowOnBatteries();
  AdvSet.StopBattery = s.StopOnBatteries();
  AdvSet.WakeUp = s.WakeToRun();
  AdvSet.NetworkOnly = s.RunOnlyIfNetwork();
  // A compatibility level below tcVista is raised to the backend's, so the stored task uses at
  // least that level.
  if (s.Compatibility() < tcVista) s.SetCompatibility(FScheduler->Backend().WindowsCompatibility());
  FLoading = false;
  // One final rebuild of the preview and enabled states once FLoading is clear.
  UpdateOptionText();
  return true;
}

// Shows one trigger on the schedule page over the defaults that TaskToFields left; -1 keeps them
// under the caption "New schedule". Returns false for trigger types the page cannot show.
bool TTaskScheduleDialog::TriggerToFields(int TriggerIndex) {
  FLoading = true;
  if (TriggerIndex < 0) {
    lbScheduleCaption->setText(Q(TrDialogs("New schedule")));
    cbPerform->setCurrentIndex(pkDaily);
    FLoading = false;
    UpdateEnabled();
    return true;
  }
  TWinTaskTrigger& t = FTask->Triggers(TriggerIndex);
  lbScheduleCaption->setText(Q(TriggerOrdinal(TriggerIndex + 1) + TrDialogs("Schedule")));
  cbEnabled->setChecked(t.Enabled());
  const TDateTime now = NowDateTime();
  // A start time of 0 means none: the page shows the current time rounded down to the minute
  // (10:37:42 shows as 10:37) and Activate is cleared.
  if (t.StartTime() > 0) {
    const QDateTime start = ToQDateTime(t.StartTime());
    dtStartDate->setDate(start.date());
    dtStartTime->setTime(QTime(start.time().hour(), start.time().minute()));
  } else {
    const QDateTime n = ToQDateTime(WholeMinutes(now));
    dtStartDate->setDate(n.date());
    dtStartTime->setTime(n.time());
    cbActivate->setChecked(false);
  }
  // An end date is used only when it lies in the future, and is moved to the last second of its
  // day (23:59:59). Otherwise the default end is the task date plus 366 days minus one second,
  // that is day 365 after it at 23:59:59 for a date at midnight.
  AdvSet.UseEndDate = t.EndTime() > now;
  AdvSet.EndDate = AdvSet.UseEndDate ? std::floor(t.EndTime()) + (86399.0 / 86400.0)
                                     : FTask->Date() + 366.0 - 1.0 / 86400.0;
  AdvSet.RepeatTask = t.Interval() > 0;
  if (AdvSet.RepeatTask) {
    // Seconds become whole minutes, truncated: an interval of 90 seconds shows as 1 minute.
    AdvSet.MinutesInterval = t.Interval() / 60;
    AdvSet.MinutesDuration = t.Duration() / 60;
  }
  AdvSet.StopEndDuration = t.StopAtDurationEnd();
  AdvSet.UseLimit = t.ExecutionTimeLimit() > 0;
  if (AdvSet.UseLimit) AdvSet.MinutesLimit = t.ExecutionTimeLimit() / 60;
  bool supported = true;
  switch (t.TriggerType()) {
    case ttEvent:
      cbPerform->setCurrentIndex(pkWakeUp);
      // An empty subscription keeps the default query set by ResetScheduleFields.
      if (!t.Subscription().empty()) wut = t.Subscription();
      cbDelay->setChecked(t.Delay() > 0);
      ShowDelayIn(reDelay, cbDelayUnit, t.Delay());
      break;
    case ttTime:
      cbPerform->setCurrentIndex(pkOnce);
      cbRandomDelay->setChecked(t.RandomDelay() > 0);
      ShowDelayIn(reRandomDelay, cbRandomUnit, t.RandomDelay());
      break;
    case ttDaily:
      cbPerform->setCurrentIndex(pkDaily);
      if (t.DaysInterval() <= 1) rbEveryDay->setChecked(true);
      else {
        rbEveryNDays->setChecked(true);
        reDays->SetValue(t.DaysInterval());
      }
      break;
    case ttWeekly: {
      cbPerform->setCurrentIndex(pkWeekly);
      reWeeks->SetValue(std::max(1, t.WeeksInterval()));
      // The stored mask is turned into the Monday-first order of cbWeekDays before bit i is tested
      // for box i.
      const uint32_t days = MondayFirstDays(t.DaysOfWeek());
      for (int i = 0; i < 7; ++i) cbWeekDays[i]->setChecked(days & (1u << i));
      break;
    }
    case ttMonthly:
    case ttMonthlyDow: {
      cbPerform->setCurrentIndex(pkMonthly);
      if (t.TriggerType() == ttMonthly) {
        rbDays->setChecked(true);
        // Bit 31 is added for "Last" so the check combo ticks its 32nd item.
        ccDays->SetSelected(t.DaysOfMonth() | (t.RunOnLastDayOfMonth() ? 0x80000000u : 0));
      } else {
        rbOn->setChecked(true);
        ccWeeks->SetSelected(t.WeeksOfMonth());
        ccWeekdays->SetSelected(MondayFirstDays(t.DaysOfWeek()));
      }
      for (int i = 0; i < 12; ++i) cbMonths[i]->setChecked(t.MonthsOfYear() & (1 << i));
      break;
    }
    case ttLogon:
      // A logon trigger without a user cannot be shown on this page and is treated as unsupported.
      if (t.LogonUserId().empty()) {
        supported = false;
        break;
      }
      cbPerform->setCurrentIndex(pkLogon);
      edLogonUser->setText(Q(t.LogonUserId()));
      cbDelay->setChecked(t.Delay() > 0);
      ShowDelayIn(reDelay, cbDelayUnit, t.Delay());
      break;
    default: supported = false;
  }
  // For event and logon triggers Activate reflects whether a start time is stored, replacing the
  // value set above.
  if (t.TriggerType() == ttEvent || t.TriggerType() == ttLogon) cbActivate->setChecked(t.StartTime() > 0);
  FLoading = false;
  // The fields may be half filled here; Run cancels on false, so they are never saved.
  if (!supported) {
    ShowErrorText(Q(SafeFormat(
        TrDialogs("The trigger mode \"%s\" is not supported by Arcavo.\r\nPlease use the Windows Task Scheduler for editing!"),
        {t.TriggerTypeAsString()})));
    return false;
  }
  UpdateEnabled();
  return true;
}

// Back works on the account page, and on the schedule page only when the settings page exists; on
// the last page Next reads "Done".
void TTaskScheduleDialog::ShowPage(int Page) {
  FPages->setCurrentIndex(Page);
  btBack->setEnabled(Page == pgAccount || (Page == pgSchedule && ShowProgPage));
  btNext->setText(Page == pgAccount ? Q(TrDialogs("Done")) : Q(TrDialogs("Next >")));
}

// The settings page must pass its check before the schedule page is shown; on the account page
// Next closes through accept().
void TTaskScheduleDialog::Next() {
  switch (FPages->currentIndex()) {
    case pgSettings:
      if (CheckSettingsPage()) ShowPage(pgSchedule);
      break;
    case pgSchedule: ShowPage(pgAccount); break;
    default: accept();
  }
}

void TTaskScheduleDialog::Back() {
  if (FPages->currentIndex() == pgAccount) ShowPage(pgSchedule);
  else if (FPages->currentIndex() == pgSchedule && ShowProgPage) ShowPage(pgSettings);
}

void TTaskScheduleDialog::accept() {
  // Enter on an earlier page moves on; only "Done" closes.
  if (FPages->currentIndex() != pgAccount) {
    Next();
    return;
  }
  // Makes exec return Accepted, which Run takes as the signal to save.
  QDialog::accept();
}

// Requires at least one task item; for task-file actions each item, completed against FPath with
// the action's extension minus its first character, must name an existing file.
bool TTaskScheduleDialog::CheckSettingsPage() {
  const std::vector<std::string> items = SplitTaskList(S(edTasks->text()));
  if (items.empty()) {
    ShowErrorText(Q(TrDialogs("No tasks specified!")));
    return false;
  }
  if (ActionUsesTaskFiles(AvAction)) {
    for (const std::string& item : items) {
      const std::string path = CompletePath(FPath, item, ActionExtension(AvAction).substr(1));
      if (!QFileInfo::exists(Q(path))) {
        ShowErrorText(Q(TrDialogs("File not found:") + "\r\n" + path));
        return false;
      }
    }
  }
  return true;
}

// Appends the chosen file, made relative to FPath and quoted, separated by a comma from items
// already present; cancelling leaves the list unchanged.
void TTaskScheduleDialog::AddTasks() {
  TFileRequest r;
  r.Title = Q(TrDialogs("Select tasks to be executed"));
  r.Dir = Q(FPath);
  r.Filters << Q(ActionTaskFilterName(AvAction) + " (*" + ActionExtension(AvAction) + ")");
  QString chosen;
  if (!FileChooser().OpenFile(this, r, chosen)) return;
  const std::string item = QuoteTaskItem(TaskRelativePath(FPath, S(chosen)));
  edTasks->setText(edTasks->text().isEmpty() ? Q(item) : edTasks->text() + "," + Q(item));
}

// Writes the schedule page into a trigger of the kind given. Minutes from AdvSet become seconds
// (15 minutes store 900), and 0 switches repeat, duration and limit off.
void TTaskScheduleDialog::StoreTrigger(TWinTaskTrigger& t, int Kind) {
  t.SetEnabled(cbEnabled->isChecked());
  t.SetStopAtDurationEnd(AdvSet.StopEndDuration);
  t.SetInterval(AdvSet.RepeatTask ? AdvSet.MinutesInterval * 60 : 0);
  t.SetDuration(AdvSet.RepeatTask ? AdvSet.MinutesDuration * 60 : 0);
  t.SetExecutionTimeLimit(AdvSet.UseLimit ? AdvSet.MinutesLimit * 60 : 0);
  bool withStart = true;
  switch (Kind) {
    case pkOnce: t.SetRandomDelay(DelayOf(cbRandomDelay, reRandomDelay, cbRandomUnit)); break;
    case pkDaily: t.SetDaysInterval(rbEveryDay->isChecked() ? 1 : reDays->Value()); break;
    case pkWeekly: {
      uint32_t days = 0;
      for (int i = 0; i < 7; ++i)
        if (cbWeekDays[i]->isChecked()) days |= 1u << i;
      t.SetWeeksInterval(reWeeks->Value());
      // An empty day selection is stored as Monday, as the checkbox guard would do.
      t.SetDaysOfWeek(int(SundayFirstDays(days ? days : 1)));
      break;
    }
    case pkMonthly: {
      int months = 0;
      for (int i = 0; i < 12; ++i)
        if (cbMonths[i]->isChecked()) months |= 1 << i;
      if (rbDays->isChecked()) {
        const uint32_t days = ccDays->Selected();
        // With no day selected day 1 is stored; bit 31 ("Last") sets run on the last day of the
        // month.
        t.SetDaysOfMonth(days ? days : 1);
        t.SetRunOnLastDayOfMonth(days & 0x80000000u);
      } else {
        const int weeks = int(ccWeeks->Selected());
        t.SetWeeksOfMonth(weeks ? weeks : 1);
        // Bit value 16 is the fifth item, "Last", so it sets the last week of the month; no week
        // selected stores the first.
        t.SetRunOnLastWeekOfMonth(weeks & 16);
        const uint32_t days = ccWeekdays->Selected();
        t.SetDaysOfWeek(int(SundayFirstDays(days ? days : 1)));
      }
      // An empty month selection is stored as January.
      t.SetMonthsOfYear(months ? months : 1);
      break;
    }
    case pkWakeUp:
    case pkLogon:
      if (Kind == pkWakeUp) t.SetSubscription(wut);
      else t.SetLogonUserId(S(edLogonUser->text()).empty() ? S(edUser->text()) : S(edLogonUser->text()));
      withStart = cbActivate->isChecked();
      t.SetDelay(DelayOf(cbDelay, reDelay, cbDelayUnit));
      break;
  }
  // Seconds are dropped: the start is the chosen date at the chosen hour and minute.
  const QDateTime start(dtStartDate->date(), QTime(dtStartTime->time().hour(), dtStartTime->time().minute()));
  t.SetStartTime(withStart ? FromQDateTime(start) : 0);
  // An end is kept only with "Expire", and always after the start.
  if (!AdvSet.UseEndDate) t.SetEndTime(0);
  else t.SetEndTime(AdvSet.EndDate > FromQDateTime(start) ? AdvSet.EndDate : FromQDateTime(start) + 1.0 / 1440.0);
}

// Writes all fields back into FTask, replaces or adds the edited trigger, and registers the task.
// Returns the folder index, -1 on failure, or -4 when the error code is a logon error.
int TTaskScheduleDialog::FieldsToTask() {
  FTask->SetDescription(S(edDescription->text()));
  // The name the task was made for: its task name without the action's prefix.
  const std::string prefix = ActionTaskPrefix(AvAction);
  // The action's prefix is cut from the task name when present: prefix P and name PFoo store Foo.
  FTask->SetUserData(TaskUserData(AvAction, StartsText(prefix, FTaskName) ? FTaskName.substr(prefix.size()) : FTaskName));
  FTask->SetLogonType(rbLoggedOn->isChecked() ? ltToken : ltPassword);
  FTask->SetHighestRunLevel(cbHighest->isChecked());
  TWinTaskSettings& s = FTask->Settings();
  s.SetRunIfMissed(AdvSet.ReRun);
  s.SetDisallowOnBatteries(AdvSet.PowerOnly);
  s.SetStopOnBatteries(AdvSet.StopBattery);
  s.SetWakeToRun(AdvSet.WakeUp);
  s.SetRunOnlyIfNetwork(AdvSet.NetworkOnly);

  // The action marked in TaskToFields; the first exec action when none is marked.
  int exec = FTask->SelectedAction();
  if (exec < 0) exec = FTask->IndexOfNextExecAction(0);
  TWinTaskAction& action = FTask->Actions(exec);
  // A moved program: the task starts the one running now.
  const std::string program = UnquoteExecPath(action.ExecPath());
  // Only the directory is replaced: the file name stays, but the path points to the running
  // program's folder.
  if (ExtractFilePath(program) != ExtractFilePath(ProgramPath))
    action.SetExecPath(QuoteIfContains(ExtractFilePath(ProgramPath) + ExtractFileName(program), " "));
  action.SetExecWorkDir(S(edStartIn->text()));
  action.SetExecArguments(TaskArguments(AvAction, OptionFields(), FPath, FFixedOptions));

  // Indexed by PerformKind, so the order must follow the cbPerform items.
  static constexpr TWinTaskTriggerType kinds[] = {ttDaily, ttWeekly, ttMonthly, ttTime, ttLogon, ttEvent};
  const int kind = PerformKind();
  TWinTaskTriggerType type = kinds[kind];
  if (kind == pkMonthly && rbOn->isChecked()) type = ttMonthlyDow;
  // A missing trigger is appended. One of another type is deleted and a new one appended, so it
  // moves to the end: with three triggers, turning trigger 0 into a weekly one leaves it at index
  // 2.
  if (FTriggerIndex < 0 || FTriggerIndex >= FTask->TriggerCount()) {
    FTask->NewTrigger(type);
    FTriggerIndex = FTask->TriggerCount() - 1;
  } else if (FTask->Triggers(FTriggerIndex).TriggerType() != type) {
    if (!FTask->DeleteTrigger(FTriggerIndex)) {
      ShowErrorText(Q(SafeFormat(TrDialogs("Could not delete trigger (%u)\r\nTask: "), {FTriggerIndex}) + FTaskName));
      return -1;
    }
    FTask->NewTrigger(type);
    FTriggerIndex = FTask->TriggerCount() - 1;
  }
  StoreTrigger(FTask->Triggers(FTriggerIndex), kind);

  TWinTaskFolder* folder = FScheduler->TaskFolder();
  // Registers under FTaskName with the given password and user; a negative result means failure,
  // with the code and message kept in the folder.
  const int index = folder->RegisterTask(FTaskName, *FTask, S(edPassword->text()), S(edUser->text()));
  if (index >= 0) return index;
  const uint32_t code = folder->ErrorCode();
  ShowErrorText(Q(TrDialogs("Could not create or modify scheduled task!") + "\r\n" + TaskErrorText(code) + " - " +
                  folder->ErrorMessage()));
  // An existing task's definition was changed in place above, so the folder is read again after
  // the failed registration; a new task is not in the folder, so no refresh is made for it.
  if (!FNewTask) FScheduler->Refresh();
  // Run turns -4 into srLogonError and -1 into srCancelled.
  return IsLogonError(code) ? -4 : -1;
}
