/*
 * Implements the planner's main window: the session's schedules in a list, edit fields for one
 * schedule, and buttons for scheduled tasks, a desktop shortcut, info, help and a manual start.
 * Each list row keeps its index into Schedules() under Qt::UserRole in the name column, and
 * FillList rebuilds all rows in schedule order, so row number and index agree after each rebuild.
 * Each schedule's Active flag follows the root-folder tasks found by PlanerTaskNames and is read
 * again after each task dialog. FieldValues reads the edit fields and ValidateSchedule checks them
 * before Add or Replace; the window position and settings are saved on close.
 */
#include "planer/ui/AvPlanerMain.h"
#include "common/CommandLineText.h"
#include "common/ProcessValues.h"
#include "common/ProductHelpers.h"
#include "common/VersionInfo.h"
#include "common/base/IniFileUtils.h"
#include "common/base/SafeFormat.h"
#include "common/base/StrUtils.h"
#include "common/fs/PathUtils.h"
#include "common/ui/FileChooser.h"
#include "common/ui/FormHelpers.h"
#include "common/ui/NamedWidget.h"
#include "common/ui/RangeEdit.h"
#include "common/ui/ShowHelp.h"
#include "common/ui/ShowMessageDlg.h"
#include "common/ui/WindowPlacement.h"
#include "planer/PlanerProcess.h"
#include "planer/PlanerTasks.h"
#include "planer/ShortcutOptions.h"
#include "planer/PlanerTranslate.h"
#include "planer/ScheduleValidation.h"
#include "planer/Weekdays.h"
#include "planer/ui/DesktopIconDialog.h"
#include "planer/ui/PlanerShortcut.h"
#include "platform/SpecialFolders.h"
#include "tasksched/WinTaskScheduler.h"
#include "tasksched/ui/TaskScheduleDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// T translates through the planner domain; Q reads the bytes as UTF-8.
QString T(const char* Text) { return QString::fromStdString(TrPlaner(Text)); }
QString Q(const std::string& S) { return QString::fromStdString(S); }

// Column order of lvSchedules; the header labels in BuildWindow must follow it.
enum TColumn { coName, coTask, coActive, coCycles, coSteps, coStart, coType };

// The characters a scheduled task's name cannot hold, as the message lists them.
constexpr const char* InvalidNameChars = "* ? < > : \" / \\ |";

// Rejects control characters below 32 and the characters of InvalidNameChars without their blanks;
// an empty name passes.
bool ValidTaskName(const std::string& Name) {
  return std::none_of(Name.begin(), Name.end(), [](char c) {
    return static_cast<unsigned char>(c) < 32 || std::string("*?<>:\"/\\|").find(c) != std::string::npos;
  });
}
}  // namespace

// The task dialog must have the scheduler before GetIsAvailable is asked.
THauptForm::THauptForm(TPlanerSession& Session, std::unique_ptr<TWinTaskScheduler> Scheduler, QWidget* Parent)
    : QMainWindow(Parent), FSession(Session), TaskScheduler(std::move(Scheduler)) {
  setObjectName("THauptForm");
  const TProgramVersionTexts texts = LoadProgramVersion("AvPlaner");
  FProgramDate = Q(texts.ProgramDate);
  setWindowTitle(T("Configure backup schedules") + Q(BitnessSuffix() + " (" + VersionText(3) + ")"));
  BuildWindow();
  ShortcutDialog = new TDesktopIconDialog(this);
  TaskDialog = new TTaskScheduleDialog(this);
  TaskDialog->InitTaskScheduler(TaskScheduler.get());
  PrepareForm(this);
  resize(760, 560);
  // A stored position of 0,0 counts as none.
  if (FSession.Settings.Top || FSession.Settings.Left) {
    move(FSession.Settings.Left, FSession.Settings.Top);
    KeepOnScreen(this);  // a stored place on a monitor that is gone
  }
  // Both task buttons stay disabled when the task scheduler is not available.
  btCreateSchedTask->setEnabled(TaskDialog->GetIsAvailable());
  btEditSchedTask->setEnabled(TaskDialog->GetIsAvailable());
  // Called before FillList: there are no rows yet, so only the Active flags are set, and FillList
  // then shows them.
  ReadActiveTasks();
  FillList(0);
}

THauptForm::~THauptForm() = default;

// Without a scheduler the Active flags keep their values.
void THauptForm::ReadActiveTasks() {
  if (!TaskDialog->GetIsAvailable()) return;
  // Only tasks whose program is this executable count.
  ActiveTasks = PlanerTaskNames(*TaskScheduler, ExtractFileName(ExecutablePath()));
  UpdateActive();
  for (int row = 0; row < lvSchedules->topLevelItemCount(); ++row) {
    QTreeWidgetItem* item = lvSchedules->topLevelItem(row);
    // Each row finds its schedule through the stored index, not its row number.
    item->setText(coActive, Schedules()[item->data(coName, Qt::UserRole).toInt()].Active ? "A" : " ");
  }
}

void THauptForm::BuildWindow() {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);

  lvSchedules = Named(new QTreeWidget(central), "lvSchedules");
  lvSchedules->setRootIsDecorated(false);
  lvSchedules->setHeaderLabels({T("Name"), T("Task"), "", T("Cycles"), T("Steps"), T("Start"), T("Type")});
  lvSchedules->header()->setSectionResizeMode(coActive, QHeaderView::ResizeToContents);
  lvSchedules->setColumnWidth(coName, 160);
  lvSchedules->setColumnWidth(coTask, 180);
  for (int c : {coCycles, coSteps, coStart, coType}) lvSchedules->setColumnWidth(c, 70);
  layout->addWidget(lvSchedules);

  auto* box = Named(new QGroupBox(T("Backup schedule"), central), "gbSchedule");
  auto* form = new QFormLayout(box);
  edName = Named(new QLineEdit(box), "edName");
  edName->setToolTip(T("Name of the schedule, given to the planner on its command line"));
  form->addRow(T("Name:"), edName);
  auto* taskRow = new QHBoxLayout;
  edTask = Named(new QLineEdit(box), "edTask");
  btSelectTask = Named(new QPushButton(T("Select backup task"), box), "btSelectTask");
  btEditTask = Named(new QPushButton(T("Edit backup task"), box), "btEditTask");
  taskRow->addWidget(edTask, 1);
  taskRow->addWidget(btSelectTask);
  taskRow->addWidget(btEditTask);
  form->addRow(T("Backup task:"), taskRow);
  // The ranges follow TSchedTask's limits: 1..499 cycles, 2..999 steps.
  edCycles = Named(new TRangeEdit(box), "edCycles");
  edCycles->SetMinValue(1);
  edCycles->SetMaxValue(499);
  edCycles->SetValue(2);
  form->addRow(T("Number of cycles:"), edCycles);
  edSteps = Named(new TRangeEdit(box), "edSteps");
  edSteps->SetMinValue(2);
  edSteps->SetMaxValue(999);
  edSteps->SetRangeCheck(true);
  edSteps->SetValue(7);
  form->addRow(T("Steps per cycle:"), edSteps);
  cbStartDay = Named(new QComboBox(box), "cbStartDay");
  // Index 0 is a blank entry for non-weekly schedules, so combo index d is ISO weekday d.
  cbStartDay->addItem(" ");
  for (int d = 1; d <= 7; ++d) cbStartDay->addItem(Q(WeekdayLongName(d)));
  form->addRow(T("Start on:"), cbStartDay);
  auto* modeRow = new QHBoxLayout;
  rbDifferential = Named(new QRadioButton(T("differential"), box), "rbDifferential");
  rbIncremental = Named(new QRadioButton(T("incremental"), box), "rbIncremental");
  modeRow->addWidget(rbDifferential);
  modeRow->addWidget(rbIncremental);
  modeRow->addStretch();
  form->addRow(T("Full backup and"), modeRow);
  cbSilent = Named(new QCheckBox(T("Silent operation"), box), "cbSilent");
  form->addRow(cbSilent);
  auto* schedButtons = new QHBoxLayout;
  btNew = Named(new QPushButton(T("New"), box), "btNew");
  btAdd = Named(new QPushButton(T("Add"), box), "btAdd");
  btReplace = Named(new QPushButton(T("Replace"), box), "btReplace");
  btRemove = Named(new QPushButton(T("Remove"), box), "btRemove");
  for (QPushButton* b : {btNew, btAdd, btReplace, btRemove}) schedButtons->addWidget(b);
  form->addRow(schedButtons);
  layout->addWidget(box);

  auto* buttons = new QHBoxLayout;
  btCreateSchedTask = Named(new QPushButton(T("Create Windows Scheduled Task"), central), "btCreateSchedTask");
  btEditSchedTask = Named(new QPushButton(T("Edit Windows scheduled task"), central), "btEditSchedTask");
  btShortcut = Named(new QPushButton(T("Create desktop shortcut for alternating backup"), central), "btShortcut");
  for (QPushButton* b : {btCreateSchedTask, btEditSchedTask, btShortcut}) buttons->addWidget(b);
  layout->addLayout(buttons);
  auto* bottom = new QHBoxLayout;
  btInfo = Named(new QPushButton(T("Info about the program"), central), "btInfo");
  btHelp = Named(new QPushButton(T("Help"), central), "btHelp");
  btStartBackup = Named(new QPushButton(T("Start backup"), central), "btStartBackup");
  btStartBackup->hide();
  btQuit = Named(new QPushButton(T("Quit"), central), "btQuit");
  bottom->addWidget(btInfo);
  bottom->addWidget(btHelp);
  bottom->addStretch();
  bottom->addWidget(btStartBackup);
  bottom->addWidget(btQuit);
  layout->addLayout(bottom);
  setCentralWidget(central);

  // Clicking or activating a row loads it into the fields; a double click opens the task editor.
  connect(lvSchedules, &QTreeWidget::itemClicked, this, [this] { ShowSchedule(SelectedRow()); });
  connect(lvSchedules, &QTreeWidget::itemActivated, this, [this] { ShowSchedule(SelectedRow()); });
  connect(lvSchedules, &QTreeWidget::itemDoubleClicked, this, &THauptForm::EditTaskClicked);
  connect(edSteps, &TRangeEdit::valueChanged, this, &THauptForm::StepsChanged);
  connect(cbStartDay, &QComboBox::currentIndexChanged, this, &THauptForm::StartDayChanged);
  connect(btNew, &QPushButton::clicked, this, &THauptForm::ClearFields);
  connect(btAdd, &QPushButton::clicked, this, &THauptForm::AddClicked);
  connect(btReplace, &QPushButton::clicked, this, &THauptForm::ReplaceClicked);
  connect(btRemove, &QPushButton::clicked, this, &THauptForm::RemoveClicked);
  connect(btSelectTask, &QPushButton::clicked, this, &THauptForm::SelectTaskClicked);
  connect(btEditTask, &QPushButton::clicked, this, &THauptForm::EditTaskClicked);
  connect(btCreateSchedTask, &QPushButton::clicked, this, &THauptForm::CreateSchedTaskClicked);
  connect(btEditSchedTask, &QPushButton::clicked, this, &THauptForm::EditSchedTaskClicked);
  connect(btShortcut, &QPushButton::clicked, this, &THauptForm::ShortcutClicked);
  connect(btInfo, &QPushButton::clicked, this, &THauptForm::InfoClicked);
  connect(btHelp, &QPushButton::clicked, this, [] { ShowHelp("av-planer.html"); });
  connect(btStartBackup, &QPushButton::clicked, this, &THauptForm::StartBackupClicked);
  // close() passes through closeEvent, which saves the settings.
  connect(btQuit, &QPushButton::clicked, this, &QWidget::close);
  connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
          [] { ShowHelp("av-planer.html"); });
}

// Keeps the selected row after the rebuild, or row 0 when nothing is selected.
void THauptForm::SetActiveTasks(const std::vector<std::string>& Names) {
  ActiveTasks = Names;
  UpdateActive();
  FillList(std::max(SelectedRow(), 0));
}

void THauptForm::UpdateActive() {
  // Each schedule name is compared with the task names without regard to case.
  for (TSchedTask& s : Schedules())
    s.Active = std::any_of(ActiveTasks.begin(), ActiveTasks.end(),
                           [&](const std::string& n) { return SameText(n, s.SName); });
}

int THauptForm::SelectedRow() const {
  const QTreeWidgetItem* item = lvSchedules->currentItem();
  // indexOfTopLevelItem takes a non-const pointer; the result is -1 when nothing is selected.
  return item ? lvSchedules->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) : -1;
}

void THauptForm::ClearFields() {
  edName->clear();
  edTask->clear();
  edCycles->SetValue(2);
  edSteps->SetValue(7);
  // LastWd and the day are set after the steps, so Monday replaces whatever StepsChanged chose
  // from the old LastWd.
  LastWd = 1;
  cbStartDay->setEnabled(true);
  cbStartDay->setCurrentIndex(1);
  cbSilent->setChecked(false);
  rbIncremental->setChecked(true);
  edName->setFocus();
}

// Appends a row; the returned row number equals Index only while rows are added in schedule order.
int THauptForm::AddListRow(int Index) {
  const TSchedTask& s = Schedules()[Index];
  auto* item = new QTreeWidgetItem(lvSchedules);
  item->setText(coName, Q(s.SName));
  item->setText(coTask, Q(ExtractFileName(s.Task)));
  item->setText(coActive, s.Active ? "A" : " ");
  item->setText(coCycles, QString::number(s.Cycles));
  item->setText(coSteps, QString::number(s.Steps));
  // Non-weekly schedules have FirstDay 0, which leaves the Start cell empty.
  item->setText(coStart, Q(WeekdayShortName(s.FirstDay)));
  item->setText(coType, s.Diff ? T("Diff") : T("Incr"));
  item->setData(coName, Qt::UserRole, Index);
  return lvSchedules->indexOfTopLevelItem(item);
}

// Index is used both as a row number and as a schedule index, which holds after FillList.
void THauptForm::ShowSchedule(int Index) {
  if (Index < 0 || Index >= int(Schedules().size())) return;
  const TSchedTask& s = Schedules()[Index];
  edName->setText(Q(s.SName));
  edTask->setText(Q(s.Task));
  edCycles->SetValue(s.Cycles);
  (s.Diff ? rbDifferential : rbIncremental)->setChecked(true);
  // Set before the steps and the day change, so signals from them see this schedule's day.
  LastWd = s.FirstDay;
  // Blocked so that StepsChanged does not run here; the enabled state and the day are set right
  // after.
  edSteps->blockSignals(true);
  edSteps->SetValue(s.Steps);
  edSteps->blockSignals(false);
  cbStartDay->setEnabled(IsWeekly(s));
  cbStartDay->setCurrentIndex(IsWeekly(s) ? std::clamp(s.FirstDay, 0, 7) : 0);
  cbSilent->setChecked(s.Silent);
  edName->setFocus();
}

// Row is clamped, so removing the last of 3 schedules (FillList(2)) selects the new last row, 1;
// an empty list clears the fields.
void THauptForm::FillList(int Row) {
  lvSchedules->clear();
  for (int i = 0; i < int(Schedules().size()); ++i) AddListRow(i);
  if (Schedules().empty()) {
    ClearFields();
    return;
  }
  Row = std::clamp(Row, 0, int(Schedules().size()) - 1);
  lvSchedules->setCurrentItem(lvSchedules->topLevelItem(Row));
  ShowSchedule(Row);
}

// Seven steps enable the day choice with the last weekday picked; any other count shows the blank
// entry, and LastWd is kept so a return to 7 steps restores the day.
void THauptForm::StepsChanged(int Steps) {
  if (Steps == WeeklySteps) {
    cbStartDay->setEnabled(true);
    cbStartDay->setCurrentIndex(std::clamp(LastWd, 1, 7));
  } else {
    const int keep = LastWd;
    cbStartDay->setEnabled(false);
    cbStartDay->setCurrentIndex(0);
    LastWd = keep;
  }
}

void THauptForm::StartDayChanged(int Index) {
  // Ignored while disabled, so non-weekly schedules keep the blank entry.
  if (!cbStartDay->isEnabled()) return;
  if (Index == 0) {
    // Setting index 1 re-enters this method, which then stores LastWd = 1.
    cbStartDay->setCurrentIndex(1);  // the blank entry stands for Monday
    return;
  }
  LastWd = Index;
}

// The counters stay at their defaults of 0, and Active stays false until UpdateActive.
TSchedTask THauptForm::FieldValues() const {
  TSchedTask s;
  s.SName = edName->text().toStdString();
  s.Task = edTask->text().toStdString();
  s.Cycles = edCycles->Value();
  s.Steps = edSteps->Value();
  // The combo index equals the ISO weekday because of the blank first entry.
  s.FirstDay = IsWeekly(s) ? cbStartDay->currentIndex() : 0;
  s.Diff = rbDifferential->isChecked();
  s.Silent = cbSilent->isChecked();
  return s;
}

// Returns the TValidation code, 0 when valid; on failure it shows the message and moves to the
// field concerned, opening the file chooser when the task is missing.
int THauptForm::ValidateFields(int Row) {
  const TValidationResult r = ValidateSchedule(FieldValues(), Schedules(), Row);
  if (r.Result == vaValid) return 0;
  ShowErrorText(Q(r.Message));
  switch (r.Result) {
    case vaName: edName->setFocus(); break;
    case vaTask: SelectTaskClicked(); break;
    // In the weekly layout the steps are fixed at 7, so the cycles must change.
    case vaWeeklySteps: edCycles->setFocus(); break;
    default: edSteps->setFocus(); break;
  }
  return r.Result;
}

void THauptForm::AddClicked() {
  if (ValidateFields(-1) != 0) return;
  Schedules().push_back(FieldValues());
  UpdateActive();
  // Appended at the end, so the row's stored index is the new schedule's index and no full rebuild
  // is needed.
  const int row = AddListRow(int(Schedules().size()) - 1);
  lvSchedules->setCurrentItem(lvSchedules->topLevelItem(row));
}

void THauptForm::ReplaceClicked() {
  const int row = SelectedRow();
  if (row < 0) return;
  if (ValidateFields(row) != 0) return;
  const QString caption = lvSchedules->topLevelItem(row)->text(coName);
  // The caption comes from the list row, that is, the name before the replacement.
  if (!ConfirmText(Q(SafeFormat(TrPlaner("Replace and reset selected backup schedule \"%s\"?"),
                                {caption.toStdString()}))))
    return;
  Schedules()[row] = FieldValues();  // counters 0: the rotation starts anew
  UpdateActive();
  FillList(row);
}

void THauptForm::RemoveClicked() {
  const int row = SelectedRow();
  if (row < 0) return;
  const QString caption = lvSchedules->topLevelItem(row)->text(coName);
  if (!ConfirmText(
          Q(SafeFormat(TrPlaner("Remove selected backup schedule \"%s\" from list?"), {caption.toStdString()}))))
    return;
  // Erasing shifts later indices, so the whole list is rebuilt to renumber the stored indices.
  Schedules().erase(Schedules().begin() + row);
  FillList(row);
}

void THauptForm::SelectTaskClicked() {
  // "Backup tasks|*.buj|all|*.*" as name filters.
  const QStringList parts =
      Q(SafeFormat(TrPlaner("Backup tasks|*.%s|all|*.*"), {TaskFileExtension})).split('|');
  TFileRequest request;
  request.Title = T("Select backup task");
  request.DefaultSuffix = TaskFileExtension;
  // Each name|pattern pair becomes "name (pattern)", with "*.*" shown as "*"; an odd last part is
  // ignored.
  for (int i = 0; i + 1 < parts.size(); i += 2)
    request.Filters << parts[i] + " (" + (parts[i + 1] == "*.*" ? QString("*") : parts[i + 1]) + ")";
  const std::string task = edTask->text().toStdString();
  // Starts in the task's folder, or in the job folder when the field is empty.
  request.Dir = Q(task.empty() ? FSession.Settings.JobDir : ExtractFilePath(task));
  QString chosen;
  if (FileChooser().OpenFile(this, request, chosen)) edTask->setText(chosen);
}

void THauptForm::EditTaskClicked() {
  const int row = SelectedRow();
  if (row < 0) return;
  // Opens the saved schedule's task, not the text in the edit field.
  const std::string error = StartTaskEditor(FSession.Run.AvPath, Schedules()[row].Task);
  if (!error.empty()) ShowErrorText(Q(error));
}

void THauptForm::CreateSchedTaskClicked() {
  const std::string name = edName->text().toStdString();
  if (!ValidTaskName(name)) {
    ShowErrorText(Q(SafeFormat(TrPlaner("\"%s\" contains invalid characters (%s)!"), {name, InvalidNameChars})));
    return;
  }
  // The tasks are read again afterwards, so the Active column follows what the dialog created.
  TaskDialog->Execute(-1, aaSchedule, FSession.Run.DefOptions, name, FSession.Settings.JobDir);
  ReadActiveTasks();
}

void THauptForm::EditSchedTaskClicked() {
  const std::string name = edName->text().toStdString();
  // 4: the registration failed for the account or a parameter; again.
  while (TaskDialog->Execute(0, aaSchedule, FSession.Run.DefOptions, name, FSession.Settings.JobDir) ==
         srLogonError) {
  }
  ReadActiveTasks();
}

void THauptForm::ShortcutClicked() {
  const std::string name = edName->text().toStdString();
  if (name.empty()) return;
  // Example: "Weekly" gives the shortcut "AvSched-Weekly" with the description "Weekly"; the
  // dialog may change options, description and shortcut name before the shortcut is created.
  const std::string base = ShortcutBaseName(name);
  std::string shortcut = "AvSched-" + base, description = base, options = FSession.Run.DefOptions;
  // No run-as-administrator on Linux: the box stays hidden.
  int autoTask = -1, runAs = -1;
  if (!ShortcutDialog->Execute(T("Create desktop shortcut for alternating backup"), Q(name), {}, autoTask, runAs,
                               options, description, shortcut))
    return;
  // Nothing is created when the dialog is cancelled.
  CreatePlanerShortcut(shortcut, name, options, description, FSession.Settings.JobDir);
}

void THauptForm::InfoClicked() {
  ShowInfoAt(btInfo->mapToGlobal(QPoint(0, btInfo->height())),
             Q(ProgramInfoText(MainProgramPath, FProgramDate.toStdString(), 3)));
}

// The button is hidden when the window is built; this runs the selected schedule with the default
// options and changes its counters as a command-line run would.
void THauptForm::StartBackupClicked() {
  const int row = SelectedRow();
  if (row < 0) return;
  RunSchedule(FSession.Run, Schedules(), row, FSession.Run.DefOptions, FQuery);
}

void THauptForm::SaveSettings() {
  // x() and y() include the frame, as move() in the constructor expects.
  FSession.Settings.Top = y();
  FSession.Settings.Left = x();
  try {
    // A write failure is shown and does not stop the window from closing.
    SavePlanerSettings(FSession.Startup.IniName, FSession.Settings);
  } catch (const EIniWriteError& e) {
    ShowErrorText(Q(e.what()));
  }
}

void THauptForm::closeEvent(QCloseEvent* Event) {
  // Saved before the base class handles the event, while the window still has its position.
  SaveSettings();
  QMainWindow::closeEvent(Event);
}
