/*
 * Lists the registered tasks in the scheduler's folder that have an action matching the filter,
 * and shows the properties of the current row. The user can run or stop, enable or disable, and
 * delete that task. Each row keeps its folder index in column 0's user data, and ShowDetails turns
 * the current row into FSelectedTaskIndex, which every action uses; actions then refill the list
 * through FillList. While the dialog is shown, a one-second timer compares task statuses with
 * LastStatus and refills on a change.
 */
#include "tasksched/ui/SelectSchedTaskDialog.h"

#include "common/base/Translate.h"
#include "common/ui/FormHelpers.h"
#include "common/ui/ShowHelp.h"
#include "common/ui/ShowMessageDlg.h"
#include "common/ui/WindowPlacement.h"
#include "tasksched/WinTaskScheduler.h"
#include "tasksched/ui/QtText.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// A field whose text ends in an ellipsis when it is wider than the field;
// the hint then holds it whole.
class TElidedLabel : public QLabel {
public:
  using QLabel::QLabel;
  void SetFullText(const QString& Text) {
    FFull = Text;
    Elide();
  }
  QString FullText() const { return FFull; }

protected:
  void resizeEvent(QResizeEvent* Event) override {
    QLabel::resizeEvent(Event);
    Elide();
  }

private:
  // Runs on every text set and resize so the shown text fits the current width. The hint holds the
  // full text only when it was shortened.
  void Elide() {
    const QString shown = fontMetrics().elidedText(FFull, Qt::ElideRight, width());
    setText(shown);
    setToolTip(shown == FFull ? QString() : FFull);
  }
  QString FFull;
};

// Rows sort by name and status as text without regard to case, by the two
// time columns as date-times (a task never run counts as 0).
constexpr int TimeRole = Qt::UserRole + 1;
class TTaskRow : public QTreeWidgetItem {
public:
  using QTreeWidgetItem::QTreeWidgetItem;
  // Columns 2 and 3 compare the stored date-time numbers, so an ascending sort puts a never-run
  // task (0) first. Other columns compare text ignoring case. Without a tree, column 0 is used.
  bool operator<(const QTreeWidgetItem& Other) const override {
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    if (column >= 2) return data(column, TimeRole).toDouble() < Other.data(column, TimeRole).toDouble();
    return text(column).compare(Other.text(column), Qt::CaseInsensitive) < 0;
  }
};

// The ignored horizontal size policy keeps long texts from widening the form; they are elided to
// the width instead.
QLabel* Field(QWidget* Parent, const char* Name) {
  auto* l = new TElidedLabel(Parent);
  l->setObjectName(Name);
  l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  l->setMinimumWidth(120);
  l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return l;
}

// Valid only for labels made by Field, since it casts to the eliding type.
void SetField(QLabel* Label, const std::string& Text) { static_cast<TElidedLabel*>(Label)->SetFullText(Q(Text)); }
}  // namespace

TSelectSchedTaskDialog::TSelectSchedTaskDialog(TWinTaskScheduler& Scheduler, const std::string& Filter, QWidget* Parent)
    : QDialog(Parent), FScheduler(&Scheduler), FFilter(Filter) {
  setObjectName("SelectSchedTaskDialog");
  lvTasks = new QTreeWidget(this);
  lvTasks->setObjectName("lvTasks");
  lvTasks->setRootIsDecorated(false);
  lvTasks->setHeaderLabels({Q(TrDialogs("Name")), Q(TrDialogs("Status")), Q(TrDialogs("Last run time")), Q(TrDialogs("Next run time"))});
  lvTasks->header()->setStretchLastSection(false);
  lvTasks->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  lvTasks->setColumnWidth(1, 81);
  lvTasks->setColumnWidth(2, 121);
  lvTasks->setColumnWidth(3, 121);
  lvTasks->setSortingEnabled(true);
  lvTasks->sortByColumn(0, Qt::AscendingOrder);

  auto* details = gbProperties = new QGroupBox(this);
  details->setObjectName("gbProperties");
  lbUser = Field(details, "lbUser");
  lbDescription = Field(details, "lbDescription");
  lbCreated = Field(details, "lbCreated");
  lbCreator = Field(details, "lbCreator");
  lbApplication = Field(details, "lbApplication");
  lbParameters = Field(details, "lbParameters");
  lbStartIn = Field(details, "lbStartIn");
  cbEnabled = new QCheckBox(details);
  cbEnabled->setObjectName("cbEnabled");
  lbTriggers = new QListWidget(details);
  lbTriggers->setObjectName("lbTriggers");
  auto* form = new QFormLayout(details);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  form->addRow(Q(TrDialogs("User account:")), lbUser);
  form->addRow(Q(TrDialogs("Description:")), lbDescription);
  form->addRow(Q(TrDialogs("Created:")), lbCreated);
  form->addRow(Q(TrDialogs("Creator:")), lbCreator);
  form->addRow(Q(TrDialogs("Application:")), lbApplication);
  form->addRow(Q(TrDialogs("Command line parameters:")), lbParameters);
  form->addRow(Q(TrDialogs("Start in (optional):")), lbStartIn);
  form->addRow(Q(TrDialogs("Enabled:")), cbEnabled);
  form->addRow(Q(TrDialogs("Time schedule:")), lbTriggers);

  btRun = new QPushButton(Q(TrDialogs("Run task")), this);
  btRun->setObjectName("btRun");
  btDelete = new QPushButton(Q(TrDialogs("Delete task")), this);
  btDelete->setObjectName("btDelete");
  btEdit = new QPushButton(Q(TrDialogs("Edit task")), this);
  btEdit->setObjectName("btEdit");
  btEdit->setDefault(true);
  btClose = new QPushButton(Q(TrDialogs("Close")), this);
  btClose->setObjectName("btClose");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btRun);
  buttons->addWidget(btDelete);
  buttons->addStretch(1);
  buttons->addWidget(btEdit);
  buttons->addWidget(btClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lvTasks, 1);
  layout->addWidget(details);
  layout->addLayout(buttons);

  FTimer = new QTimer(this);
  FTimer->setInterval(1000);
  connect(FTimer, &QTimer::timeout, this, &TSelectSchedTaskDialog::CheckStatus);
  // FFilling suppresses detail updates while FillList clears and rebuilds the rows.
  connect(lvTasks, &QTreeWidget::currentItemChanged, this, [this] {
    if (!FFilling) ShowDetails();
  });
  // Double-click and Edit both accept, which asks again when no task is selected.
  connect(lvTasks, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
  connect(btEdit, &QPushButton::clicked, this, &TSelectSchedTaskDialog::accept);
  connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(btRun, &QPushButton::clicked, this, &TSelectSchedTaskDialog::RunOrStop);
  connect(btDelete, &QPushButton::clicked, this, &TSelectSchedTaskDialog::DeleteTask);
  connect(cbEnabled, &QCheckBox::clicked, this, &TSelectSchedTaskDialog::SetEnabled);
  connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
          [] { ShowHelp("av-sched.html#tasks"); });
  resize(640, 560);
  PrepareForm(this);
}

// Rebuilds the rows and returns how many are shown. Without Refresh, the current task is
// reselected by its folder index. A refresh reloads the scheduler, whose indexes may then differ,
// so the first row is taken instead.
int TSelectSchedTaskDialog::FillList(bool Refresh) {
  const QTreeWidgetItem* current = lvTasks->currentItem();
  int remembered = current ? current->data(0, Qt::UserRole).toInt() : -1;
  FFilling = true;
  lvTasks->clear();
  if (Refresh) {
    FScheduler->Refresh();
    remembered = -1;
  }
  TWinTaskFolder* folder = FScheduler->TaskFolder();
  LastStatus.clear();
  QTreeWidgetItem* select = nullptr;
  if (folder) {
    // Statuses are recorded for every task in the folder, not just the listed ones, so CheckStatus
    // can compare them by folder index.
    for (int i = 0; i < folder->TaskCount(); ++i) LastStatus.push_back(folder->Tasks(i).Status());
    for (int i = 0; i < folder->TaskCount(); ++i) {
      TWinRegisteredTask& task = folder->Tasks(i);
      // Tasks with no action matching the filter are skipped, but they keep their folder index.
      if (task.IndexOfApp(FFilter) < 0) continue;
      std::string last = task.LastRunTimeAsString();
      if (last.empty()) last = TrDialogs("Not yet run");
      std::string next = task.NextRunTimeAsString();
      // A task without a next run time shows a text based on its first trigger's kind, for event
      // and logon triggers.
      if (next.empty() && task.Definition().TriggerCount() > 0) {
        const TWinTaskTriggerType first = task.Definition().Triggers(0).TriggerType();
        if (first == ttEvent) next = TrDialogs("on wake up");
        else if (first == ttLogon) next = TrDialogs("on logon");
      }
      auto* item = new TTaskRow(QStringList{Q(task.TaskName()), Q(task.StatusAsString()), Q(last), Q(next)});
      // Column 0 holds the folder index, column 1 the raw last result, and columns 2 and 3 the
      // times used for sorting.
      item->setData(0, Qt::UserRole, i);
      item->setData(1, Qt::UserRole, task.LastResult());
      item->setData(2, TimeRole, task.LastRunTime());
      item->setData(3, TimeRole, task.NextRunTime());
      if (task.LastResult() < 0) item->setIcon(1, style()->standardIcon(QStyle::SP_MessageBoxWarning));
      // The hint of the status tells what the last run ended with.
      if (task.LastResult() != 0) item->setToolTip(1, Q(TaskErrorText(uint32_t(task.LastResult()))));
      lvTasks->addTopLevelItem(item);
      if (i == remembered) select = item;
    }
  }
  // Sorting is on, so row 0 is the first row in the current sort order.
  if (!select) select = lvTasks->topLevelItem(0);
  // FFilling is cleared before the selection so the change signal shows the details. The direct
  // ShowDetails call covers an empty list or an unchanged current item.
  FFilling = false;
  if (select) lvTasks->setCurrentItem(select);
  ShowDetails();
  return lvTasks->topLevelItemCount();
}

// Derives FSelectedTaskIndex from the current row and shows its properties, triggers and button
// states. With no row, no folder, or an index past the folder's end, it clears every field and
// disables the actions.
void TSelectSchedTaskDialog::ShowDetails() {
  const QTreeWidgetItem* item = lvTasks->currentItem();
  TWinTaskFolder* folder = FScheduler->TaskFolder();
  FSelectedTaskIndex = item && folder ? item->data(0, Qt::UserRole).toInt() : -1;
  lbTriggers->clear();
  // The negative test comes first, so a missing folder, which yields -1 above, is never
  // dereferenced.
  if (FSelectedTaskIndex < 0 || FSelectedTaskIndex >= folder->TaskCount()) {
    FSelectedTaskIndex = -1;
    gbProperties->setTitle(QString());
    for (QLabel* l : {lbUser, lbDescription, lbCreated, lbCreator, lbApplication, lbParameters, lbStartIn})
      SetField(l, {});
    cbEnabled->setEnabled(false);
    btRun->setEnabled(false);
    btDelete->setEnabled(false);
    return;
  }
  TWinRegisteredTask& task = folder->Tasks(FSelectedTaskIndex);
  TWinTask& def = task.Definition();
  gbProperties->setTitle(Q(TrDialogs("Properties of task: ") + task.TaskName()));
  SetField(lbUser, def.UserId());
  SetField(lbDescription, def.Description());
  SetField(lbCreated, def.DateAsString());
  SetField(lbCreator, def.Author());
  // The application fields come from the action IndexOfApp finds for the filter, or stay empty if
  // none is found.
  const int exec = def.IndexOfApp(FFilter);
  SetField(lbApplication, exec >= 0 ? def.Actions(exec).ExecPath() : std::string());
  SetField(lbParameters, exec >= 0 ? def.Actions(exec).ExecArguments() : std::string());
  SetField(lbStartIn, exec >= 0 ? def.Actions(exec).ExecWorkDir() : std::string());
  // Triggers are numbered from 1 for display while the list rows stay 0-based, and SelectedTrigger
  // returns the row.
  for (int t = 0; t < def.TriggerCount(); ++t)
    lbTriggers->addItem(QString::number(t + 1) + ": " + Q(def.Triggers(t).TriggerString()));
  const TWinTaskStatus status = task.Status();
  // The enabled box can be changed only while the task is ready or disabled; its text mirrors the
  // state.
  cbEnabled->setEnabled(status == tsReady || status == tsDisabled);
  cbEnabled->setChecked(status != tsDisabled);
  cbEnabled->setText(Q(status != tsDisabled ? TrDialogs("Yes") : TrDialogs("No")));
  btDelete->setEnabled(true);
  UpdateRunButton();
}

void TSelectSchedTaskDialog::UpdateRunButton() {
  TWinTaskFolder* folder = FScheduler->TaskFolder();
  if (FSelectedTaskIndex < 0 || !folder) {
    btRun->setEnabled(false);
    return;
  }
  const TWinTaskStatus status = folder->Tasks(FSelectedTaskIndex).Status();
  // Running is allowed unless the task is disabled; a running task turns the button into a stop
  // button.
  btRun->setEnabled(status != tsDisabled);
  btRun->setText(Q(status == tsRunning ? TrDialogs("Stop task") : TrDialogs("Run task")));
}

void TSelectSchedTaskDialog::CheckStatus() {
  TWinTaskFolder* folder = FScheduler->TaskFolder();
  if (!folder) return;
  try {
    // A change in the task count or in any task's status triggers a refill that keeps the current
    // task.
    bool changed = int(LastStatus.size()) != folder->TaskCount();
    for (int i = 0; !changed && i < folder->TaskCount(); ++i) changed = folder->Tasks(i).Status() != LastStatus[i];
    if (changed) FillList(false);
  } catch (const ETaskSchedulerError&) {
    // A task removed behind our back: the next refresh lists the rest.
  }
}

void TSelectSchedTaskDialog::RunOrStop() {
  if (FSelectedTaskIndex < 0) return;
  TWinRegisteredTask& task = FScheduler->TaskFolder()->Tasks(FSelectedTaskIndex);
  // Only a running task can be stopped and only a ready or queued one started; other states do
  // nothing. The list is refilled afterwards in every case, even after an error.
  try {
    const TWinTaskStatus status = task.Status();
    if (status == tsRunning) {
      if (ConfirmText(Q(TrDialogs("Stop selected task?")))) task.Stop();
    } else if (status == tsReady || status == tsQueued) {
      if (ConfirmText(Q(TrDialogs("Run selected task?")))) task.Run();
    }
  } catch (const ETaskSchedulerError& e) {
    ShowErrorText(Q(e.what()));
  }
  FillList(false);
  UpdateRunButton();
}

// Errors are shown, and the list is refilled either way so the box reflects the real state.
void TSelectSchedTaskDialog::SetEnabled(bool On) {
  if (FSelectedTaskIndex < 0) return;
  try {
    FScheduler->TaskFolder()->Tasks(FSelectedTaskIndex).SetEnabled(On);
  } catch (const ETaskSchedulerError& e) {
    ShowErrorText(Q(e.what()));
  }
  FillList(false);
  UpdateRunButton();
}

void TSelectSchedTaskDialog::DeleteTask() {
  if (FSelectedTaskIndex < 0 || !ConfirmText(Q(TrDialogs("Delete selected task?")))) return;
  TWinTaskFolder* folder = FScheduler->TaskFolder();
  // The name is read before deleting because the task is deleted by name, not by index.
  const std::string name = folder->Tasks(FSelectedTaskIndex).TaskName();
  if (!folder->DeleteTask(name)) {
    ShowErrorText(Q(FScheduler->TaskFolder() ? FScheduler->TaskFolder()->ErrorMessage() : std::string()));
    return;
  }
  // FChanged makes SelectSchedTask return 6 however the dialog closes.
  FChanged = true;
  // Deleting the last listed task closes the dialog with result 6.
  if (FillList(true) == 0) {
    done(6);
    return;
  }
  lvTasks->setCurrentItem(lvTasks->topLevelItem(0));
}

// Returns -1 when there is no task or no trigger. With no current trigger row, the first trigger
// (0) is taken.
int TSelectSchedTaskDialog::SelectedTrigger() const {
  if (FSelectedTaskIndex < 0 || lbTriggers->count() == 0) return -1;
  return std::max(0, lbTriggers->currentRow());
}

void TSelectSchedTaskDialog::accept() {
  // With no task selected, confirming keeps the dialog open, while declining closes it as
  // accepted.
  if (FSelectedTaskIndex < 0 && ConfirmText(Q(TrDialogs("No task selected - rectify?")))) return;
  QDialog::accept();
}

// Status polling runs only while the dialog is visible.
void TSelectSchedTaskDialog::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  FTimer->start();
}

void TSelectSchedTaskDialog::hideEvent(QHideEvent* Event) {
  FTimer->stop();
  QDialog::hideEvent(Event);
}

// Returns 7 without showing the dialog when no task matches the filter. Returns 6 when nothing is
// selected at the end or a task was deleted; otherwise returns the dialog result. TaskIndex is
// always written after the dialog, TriggerIndex only on accept.
int SelectSchedTask(QWidget* Parent, const std::string& Title, TWinTaskScheduler& Scheduler, int& TriggerIndex,
                    int& TaskIndex, const std::string& Filter) {
  TSelectSchedTaskDialog d(Scheduler, Filter, Parent);
  d.setWindowTitle(Q(TrDialogs("Select Scheduled Task") + " (" + Title + ")"));
  if (d.FillList(true) == 0) return 7;
  PlaceWindow(&d, QPoint(-1, -1));
  int result = d.exec();
  TaskIndex = d.SelectedTaskIndex();
  if (TaskIndex < 0 || d.Changed()) return 6;
  if (result == QDialog::Accepted) TriggerIndex = d.SelectedTrigger();
  return result;
}
