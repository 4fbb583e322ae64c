// The shown group: its controls, the group list and the task list.
#include "starter/ui/AvStarterMain.h"

#include "common/ProcessValues.h"
#include "common/base/SafeFormat.h"
#include "common/base/StrUtils.h"
#include "common/fs/FileUtils.h"
#include "common/fs/PathUtils.h"
#include "common/ui/FileChooser.h"
#include "common/ui/RangeEdit.h"
#include "common/ui/SharedDialogs.h"
#include "common/ui/ShowMessageDlg.h"
#include "starter/ui/AvStarterState.h"
#include "starter/ui/GroupListDialog.h"
#include "starter/ui/PasswordDialogs.h"
#include "starter/ui/StarterText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {
// Minimum length passed to EnterNewPassword for a fixed group password.
constexpr int FixedPasswordMinLength = 2;
}  // namespace

// Number of groups in the settings; every check that a group index is in range goes through it.
int TAvStarterMain::GroupCount() const { return int(S->Groups().size()); }

// Loads group Index into the controls and makes it the shown group; an out-of-range Index is
// ignored. Callers call StoreGroup first, because this overwrites the controls.
void TAvStarterMain::ShowGroup(int Index) {
  if (Index < 0 || Index >= GroupCount()) return;
  FTaskIndex = Index;
  TTaskProperties& g = S->Group(Index);
  S->Settings.LastTask = g.Desc;
  cbTasks->setCurrentIndex(Index);
  edLogDir->setText(QString::fromStdString(g.AltLogDir));
  UpdateLogButton();
  edUser->setText(QString::fromStdString(g.User));
  FUserPwd = g.Pwd;
  // A group without a stored password can only prompt, so the group itself is changed, not just
  // the radio button.
  if (FUserPwd.Empty()) g.PwdPrompt = true;
  (g.PwdPrompt ? rbPrompt : rbFixed)->setChecked(true);
  // A Status outside 0..4 falls back to the second button; a stored 7, for example, checks
  // rbStatus[1].
  rbStatus[g.Status >= 0 && g.Status < 5 ? g.Status : 1]->setChecked(true);
  cbNoSplash->setChecked(g.NoSplash);
  cbPlaySound->setChecked(g.PlaySound);
  cbParallel->setChecked(g.ParProc);
  cbRunAs->setChecked(g.RunAs);
  edStartDelay->SetValue(g.StartDelay);
  edDelay->SetValue(g.Delay);
  // FTaskIndex was set above, so the list shows the new group.
  FillTaskList();
  UpdateDisplayTime();
  UpdateParallelControls();
}

// Rebuilds the task list from the group at FTaskIndex, which must be valid, with one checkable
// item per task and its stored check; the first row becomes current.
void TAvStarterMain::FillTaskList() {
  const TTaskProperties& g = S->Group(FTaskIndex);
  lvTasks->clear();
  for (size_t i = 0; i < g.Tasks.size(); ++i) {
    auto* item = new QListWidgetItem(QString::fromStdString(g.TaskFile(int(i))), lvTasks);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(g.IsChecked(int(i)) ? Qt::Checked : Qt::Unchecked);
  }
  if (lvTasks->count() > 0) lvTasks->setCurrentRow(0);
}

// The inverse of ShowGroup: copies the controls back into the shown group, and does nothing while
// no valid group is shown.
void TAvStarterMain::StoreGroup() {
  if (FTaskIndex < 0 || FTaskIndex >= GroupCount()) return;
  TTaskProperties& g = S->Group(FTaskIndex);
  g.AltLogDir = edLogDir->text().trimmed().toStdString();
  g.User = edUser->text().trimmed().toStdString();
  g.Pwd = FUserPwd;
  // Prompt mode is stored whenever no password is held, even with "fixed" checked, matching
  // ShowGroup.
  g.PwdPrompt = rbPrompt->isChecked() || FUserPwd.Empty();
  // If no status button is checked, g.Status keeps its old value.
  for (int i = 0; i < 5; ++i)
    if (rbStatus[i]->isChecked()) g.Status = i;
  g.NoSplash = cbNoSplash->isChecked();
  g.PlaySound = cbPlaySound->isChecked();
  g.ParProc = cbParallel->isChecked();
  g.RunAs = cbRunAs->isChecked();
  g.StartDelay = edStartDelay->Value();
  g.Delay = edDelay->Value();
  // The stored tasks are replaced by the list rows in their current order, so adds, removals and
  // moves made in the widget take effect here.
  g.ClearTasks();
  for (int i = 0; i < lvTasks->count(); ++i)
    g.AddTask(lvTasks->item(i)->text().toStdString(), lvTasks->item(i)->checkState() == Qt::Checked);
}

// A start delay only applies when groups run in parallel; its box shows whether a non-zero delay
// is set, so 0 leaves it unchecked.
void TAvStarterMain::UpdateParallelControls() {
  const bool parallel = cbParallel->isChecked();
  cbStartDelay->setEnabled(parallel);
  edStartDelay->setEnabled(parallel);
  cbStartDelay->setChecked(edStartDelay->Value() != 0);
}

// The display time matters for "Close automatically" and "Wait for prompt
// only on errors" only.
void TAvStarterMain::UpdateDisplayTime() { pnDisplayTime->setVisible(rbStatus[1]->isChecked() || rbStatus[3]->isChecked()); }

void TAvStarterMain::GroupChosen(int Index) {
  // Choosing the group already shown does nothing; otherwise the old group is stored before the
  // new one is loaded.
  if (Index == FTaskIndex) return;
  StoreGroup();
  ShowGroup(Index);
}

void TAvStarterMain::AddGroupClicked() {
  QString name;
  // A blank name does nothing; a name FindGroup matches offers the existing group instead of a
  // duplicate.
  if (!InputString(BelowOf(btAddGroup), TrQ("Add new group"), TrQ("Name:"), name)) return;
  name = name.trimmed();
  if (name.isEmpty()) return;
  const int existing = FindGroup(S->Groups(), name.toStdString());
  StoreGroup();
  if (existing >= 0) {
    if (ConfirmText(QString::fromStdString(SafeFormat(TrS("Group \"%s\" already exists - Edit?"), {name.toStdString()}))))
      ShowGroup(existing);
    return;
  }
  // Appended to both the settings and the combo box, so their indexes stay aligned and the new
  // group is the last index.
  S->Groups().emplace_back(name.toStdString());
  cbTasks->addItem(name);
  ShowGroup(GroupCount() - 1);
}

void TAvStarterMain::EditGroupsClicked() {
  StoreGroup();
  QStringList names;
  for (const TTaskProperties& g : S->Groups()) names << QString::fromStdString(g.Desc);
  std::vector<TGroupListEntry> entries;
  int selected = FTaskIndex;
  // On Cancel nothing changes; the shown group was still stored above.
  if (!EditGroupList(names, entries, selected)) return;
  // The groups kept take the order and names of the edited list; an empty
  // list gets a new group.
  TGroupList kept;
  for (const TGroupListEntry& e : entries) {
    // Original indexes the old list, which stays intact until kept replaces it below; groups with
    // no entry are dropped.
    kept.push_back(std::move(S->Group(e.Original)));
    kept.back().Desc = e.Name.toStdString();
  }
  if (kept.empty()) kept.emplace_back(TrS("New group"));
  S->Groups() = std::move(kept);
  cbTasks->clear();
  for (const TTaskProperties& g : S->Groups()) cbTasks->addItem(QString::fromStdString(g.Desc));
  // No group counts as shown until ShowGroup sets the index again, so the old index is not used
  // against the rebuilt list.
  FTaskIndex = -1;
  // A selection outside the new list, such as -1 when nothing was selected, falls back to the
  // first group.
  ShowGroup(selected >= 0 && selected < GroupCount() ? selected : 0);
}

void TAvStarterMain::AddTaskClicked() {
  TFileRequest request;
  request.Title = TrQ("Select backup task");
  request.Dir = QString::fromStdString(S->Settings.LastDir.empty() ? JobDir : S->Settings.LastDir);
  request.Filters =
      NameFilters(QString::fromStdString(SafeFormat(TrS("Backup tasks|*.%s|all|*.*"), {std::string("buj")})));
  request.DefaultSuffix = "buj";
  QStringList files;
  // The chosen files go only into the list widget, checked, and reach the group at the next
  // StoreGroup.
  if (!FileChooser().OpenFiles(this, request, files) || files.isEmpty()) return;
  for (const QString& file : files) {
    auto* item = new QListWidgetItem(file, lvTasks);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
  }
  lvTasks->setCurrentRow(lvTasks->count() - 1);
  // The last chosen file's directory becomes the next starting directory.
  S->Settings.LastDir = ExtractFileDir(files.constLast().toStdString());
}

void TAvStarterMain::RemoveTaskClicked() {
  const int row = lvTasks->currentRow();
  if (row < 0) return;
  delete lvTasks->takeItem(row);
  // The row below takes over, or the new last row; removing row 4 of 5 makes row 3 current.
  if (lvTasks->count() > 0) lvTasks->setCurrentRow(std::min(row, lvTasks->count() - 1));
}

void TAvStarterMain::MoveTask(int Delta) {
  const int row = lvTasks->currentRow();
  const int target = row + Delta;
  // A move past either end, or with no current row, is ignored.
  if (row < 0 || target < 0 || target >= lvTasks->count()) return;
  QListWidgetItem* item = lvTasks->takeItem(row);
  lvTasks->insertItem(target, item);
  lvTasks->setCurrentRow(target);
}

void TAvStarterMain::SelectLogDirClicked() {
  QString dir = QString::fromStdString(ExistingParent(edLogDir->text().trimmed().toStdString(), SettingsDir));
  if (SelectDirectory(this, TrQ("Select log directory"), dir)) edLogDir->setText(dir);
}

// The log button is enabled only while the typed log directory exists.
void TAvStarterMain::UpdateLogButton() { btShowLog->setEnabled(DirectoryExists(edLogDir->text().trimmed().toStdString())); }

// Choosing "prompt" drops the password held by the window; the group loses it at the next
// StoreGroup.
void TAvStarterMain::PromptClicked() { FUserPwd.Clear(); }

void TAvStarterMain::FixedClicked() {
  if (!FUserPwd.Empty()) return;
  // Switching to "fixed" with no password asks for one; Cancel or an empty result checks prompt
  // again.
  if (!EnterGroupPassword() || FUserPwd.Empty()) rbPrompt->setChecked(true);
}

void TAvStarterMain::PasswordClicked() {
  EnterGroupPassword();
  (FUserPwd.Empty() ? rbPrompt : rbFixed)->setChecked(true);
}

bool TAvStarterMain::EnterGroupPassword() {
  TSecretBytes password;
  // FUserPwd changes only on OK.
  if (!EnterNewPassword(TrQ("User name: ") + edUser->text().trimmed(), FixedPasswordMinLength, false, true, password))
    return false;
  FUserPwd = password;
  return true;
}
