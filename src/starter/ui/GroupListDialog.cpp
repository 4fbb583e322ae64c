/*
 * Lets the user rename, remove and reorder a list of group names in a modal dialog, and reports
 * the result as entries that each carry the row the name had when Setup was called. Setup tags
 * every row with its starting index under OriginalRole. Rename, Remove and Move then edit the
 * QListWidget directly, and UpdateButtons re-evaluates which buttons can act after each change.
 * EditGroupList builds, runs and reads the dialog, and hands back Entries and the selected row
 * only on OK.
 */
#include "starter/ui/GroupListDialog.h"

#include "common/ui/NamedWidget.h"
#include "common/base/SafeFormat.h"
#include "common/base/StrUtils.h"
#include "common/ui/FormHelpers.h"
#include "common/ui/SharedDialogs.h"
#include "common/ui/ShowMessageDlg.h"
#include "common/ui/WindowPlacement.h"
#include "starter/ui/StarterText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Item data role holding the row index from Setup; it travels with the item when rows move, so
// Entries can map each name back to its group.
constexpr int OriginalRole = Qt::UserRole;


// Selected rows in list order.
std::vector<int> SelectedRows(const QListWidget* List) {
  // selectedItems gives no row order, so the rows are sorted ascending; Remove, Move and
  // UpdateButtons rely on that order.
  std::vector<int> rows;
  for (const QListWidgetItem* item : List->selectedItems()) rows.push_back(List->row(item));
  std::sort(rows.begin(), rows.end());
  return rows;
}
}  // namespace

TGroupListDialog::TGroupListDialog(QWidget* Parent) : QDialog(Parent) {
  setObjectName("GroupListDialog");
  setWindowTitle(TrQ("Edit group list"));
  QLabel* desc = NewDescriptorLabel(this);
  desc->setText(TrQ("Backup groups"));
  FList = new QListWidget(this);
  FList->setObjectName("lbGroups");
  FList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  desc->setBuddy(FList);

  FRename = NamedButton(this, "btRename", TrQ("Rename"));
  FRemove = NamedButton(this, "btRemove", TrQ("Remove"));
  FUp = NamedButton(this, "btUp", QString());
  FUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  FUp->setToolTip(TrQ("Move up"));
  FDown = NamedButton(this, "btDown", QString());
  FDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  FDown->setToolTip(TrQ("Move down"));

  auto* side = new QVBoxLayout;
  for (QPushButton* b : {FRename, FRemove, FUp, FDown}) side->addWidget(b);
  side->addStretch();
  auto* middle = new QHBoxLayout;
  middle->addWidget(FList, 1);
  middle->addLayout(side);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(desc);
  layout->addLayout(middle, 1);
  layout->addLayout(NewOkCancelRow(this));

  connect(FRename, &QPushButton::clicked, this, &TGroupListDialog::Rename);
  connect(FList, &QListWidget::itemDoubleClicked, this, &TGroupListDialog::Rename);
  connect(FRemove, &QPushButton::clicked, this, &TGroupListDialog::Remove);
  connect(FUp, &QPushButton::clicked, this, [this] { Move(-1); });
  connect(FDown, &QPushButton::clicked, this, [this] { Move(1); });
  connect(FList, &QListWidget::itemSelectionChanged, this, &TGroupListDialog::UpdateButtons);
  PrepareForm(this);
}

void TGroupListDialog::Setup(const QStringList& Names, int Selected) {
  FList->clear();
  for (int i = 0; i < Names.size(); ++i) {
    auto* item = new QListWidgetItem(Names[i], FList);
    // Tags the row with its position in Names; Entries reports this as Original.
    item->setData(OriginalRole, i);
  }
  // An out-of-range Selected, such as -1, leaves no current row.
  if (Selected >= 0 && Selected < FList->count()) FList->setCurrentRow(Selected);
  UpdateButtons();
  FList->setFocus();
}

std::vector<TGroupListEntry> TGroupListDialog::Entries() const {
  std::vector<TGroupListEntry> entries;
  for (int i = 0; i < FList->count(); ++i)
    entries.push_back({FList->item(i)->data(OriginalRole).toInt(), FList->item(i)->text()});
  return entries;
}

int TGroupListDialog::SelectedIndex() const {
  QListWidgetItem* item = FList->currentItem();
  // A current item that is not also selected counts as no selection, the same test UpdateButtons
  // uses to enable Rename.
  return item && item->isSelected() ? FList->row(item) : -1;
}

bool TGroupListDialog::RenameCurrent(const QString& Name) {
  QListWidgetItem* current = FList->currentItem();
  if (!current || Name.isEmpty()) return false;
  const std::string name = Name.toStdString();
  for (int i = 0; i < FList->count(); ++i) {
    // The current item itself is skipped, so giving it back its own name, in any case, succeeds.
    if (FList->item(i) == current || !SameText(FList->item(i)->text().toStdString(), name)) continue;
    ShowErrorText(QString::fromStdString(SafeFormat(TrS("Item \"%s\" already exists!"), {name})));
    return false;
  }
  current->setText(Name);
  return true;
}

void TGroupListDialog::Rename() {
  QListWidgetItem* current = FList->currentItem();
  if (!current) return;
  QString name = current->text();
  // The input box opens under the current item's row, in screen coordinates.
  const QPoint pos = FList->mapToGlobal(FList->visualItemRect(current).bottomLeft());
  // Asked again until the name is free or the user gives up.
  while (InputString(pos, TrQ("Rename"), TrQ("Name:"), name)) {
    name = name.trimmed();
    // An empty name ends renaming with nothing changed; a taken name has already shown its error,
    // so the loop asks again with the rejected name.
    if (name.isEmpty() || RenameCurrent(name)) return;
  }
}

void TGroupListDialog::Remove() {
  const std::vector<int> rows = SelectedRows(FList);
  if (rows.empty()) return;
  // Deleting from the highest row down keeps the lower row numbers valid; for rows {1,3}, row 3
  // goes first, then row 1.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) delete FList->takeItem(*it);
  // The row of the first removed entry becomes current, or the new last row if that ran off the
  // end; -1 when the list is now empty.
  const int next = std::min(rows.front(), FList->count() - 1);
  FList->clearSelection();
  if (next >= 0) FList->setCurrentRow(next);
  UpdateButtons();
}

// The selected entries move one place together; an entry at the end it
// moves to keeps its place and the others close up to it.
void TGroupListDialog::Move(int Delta) {
  std::vector<int> rows = SelectedRows(FList);
  if (rows.empty()) return;
  const int currentRow = FList->currentRow();
  // Moving down, rows are handled from the bottom up, so each entry's target is checked against
  // the one handled before it. With rows 3 and 4 of 5, both stay; with rows 2 and 4, row 4 stays
  // and row 2 moves to 3.
  if (Delta > 0) std::reverse(rows.begin(), rows.end());
  int limit = Delta < 0 ? 0 : FList->count() - 1;
  std::vector<int> moved;
  int newCurrent = currentRow;
  for (int row : rows) {
    int target = row + Delta;
    if ((Delta < 0 && target < limit) || (Delta > 0 && target > limit)) target = row;
    if (target != row) {
      QListWidgetItem* item = FList->takeItem(row);
      FList->insertItem(target, item);
      if (row == currentRow) newCurrent = target;
    }
    moved.push_back(target);
    // The next entry may go no further than the place just beside this one's new place.
    limit = target - Delta;
  }
  FList->clearSelection();
  // NoUpdate moves the current row without touching the selection, which the next line rebuilds
  // from the moved rows.
  FList->setCurrentRow(newCurrent, QItemSelectionModel::NoUpdate);
  for (int row : moved) FList->item(row)->setSelected(true);
  UpdateButtons();
}

void TGroupListDialog::UpdateButtons() {
  const std::vector<int> rows = SelectedRows(FList);
  const bool any = !rows.empty();
  // Rename needs a current item that is also selected, as SelectedIndex does.
  FRename->setEnabled(FList->currentItem() && FList->currentItem()->isSelected());
  FRemove->setEnabled(any);
  // Up (down) has something to do unless the selection is one block at the
  // top (bottom).
  const int n = int(rows.size());
  // With n sorted distinct rows, the selection is one block at the top exactly when its last row
  // is n-1; for rows 0,1,2 that is 2 == 3-1, so Up is disabled. Down tests the first row against
  // count - n in the same way.
  FUp->setEnabled(any && rows.back() != n - 1);
  FDown->setEnabled(any && rows.front() != FList->count() - n);
}

bool EditGroupList(const QStringList& Names, std::vector<TGroupListEntry>& Entries, int& Selected) {
  TGroupListDialog dlg(DialogParent());
  // Selected goes in as the row to make current and comes back from SelectedIndex, -1 when nothing
  // is selected.
  dlg.Setup(Names, Selected);
  PlaceWindow(&dlg, DefaultMsgPos);
  if (dlg.exec() != QDialog::Accepted) return false;
  Entries = dlg.Entries();
  Selected = dlg.SelectedIndex();
  return true;
}
