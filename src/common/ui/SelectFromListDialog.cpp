/*
 * Builds a list editor around a single-selection QListWidget, with a group of edit buttons, a pair
 * of move buttons and an OK/Cancel row. Setup fills the list and keeps Defaults for the Default
 * button. Every editing slot changes FList and then goes through SelectRow, which sets the current
 * row only when it is valid and refreshes the button states in every case. Items and SelectedIndex
 * read the list back once the dialog has closed. Add and Change ask for the text with InputString,
 * opened at the list's top-left corner.
 */
#include "common/ui/SelectFromListDialog.h"

#include "common/base/Translate.h"
#include "common/ui/FormHelpers.h"
#include "common/ui/SharedDialogs.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Turns the std::string that TrDialogs returns into a QString.
QString TrD(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

TSelectFromListDialog::TSelectFromListDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(TrD(TrDialogs("Select item from list")));
  FDesc = NewDescriptorLabel(this);
  FList = new QListWidget(this);
  FList->setObjectName("lbItems");
  FList->setSelectionMode(QAbstractItemView::SingleSelection);
  FDesc->setBuddy(FList);

  // With autoDefault off, a focused edit or move button does not turn itself into the dialog's
  // default button, so Enter is not taken over by it.
  auto button = [this](const char* name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
  };
  auto* edit = new QGroupBox(TrD(TrDialogs("Edit items")), this);
  edit->setObjectName("gbEdit");
  auto* add = button("btAdd", TrD(TrDialogs("Add")), edit);
  FChange = button("btChange", TrD(TrDialogs("Change")), edit);
  FRemove = button("btRemove", TrD(TrDialogs("Remove")), edit);
  FRemoveAll = button("btRemoveAll", TrD(TrDialogs("Remove all")), edit);
  FDefault = button("btDefault", TrD(TrDialogs("Default")), edit);
  auto* editLayout = new QVBoxLayout(edit);
  for (QPushButton* b : {add, FChange, FRemove, FRemoveAll, FDefault}) editLayout->addWidget(b);

  auto* move = new QGroupBox(TrD(TrDialogs("Move item")), this);
  move->setObjectName("gbMove");
  // The move buttons show only an icon, so their tooltip also serves as the accessible name.
  FUp = button("btUp", QString(), move);
  FUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  FUp->setToolTip(TrD(TrDialogs("Move up")));
  FUp->setAccessibleName(FUp->toolTip());
  FDown = button("btDown", QString(), move);
  FDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  FDown->setToolTip(TrD(TrDialogs("Move down")));
  FDown->setAccessibleName(FDown->toolTip());
  auto* moveLayout = new QHBoxLayout(move);
  moveLayout->addWidget(FUp);
  moveLayout->addWidget(FDown);

  // NewOkCancelRow hands back its cancel button through the out pointer, so it can get the same
  // autoDefault setting as the other buttons.
  QPushButton* cancel = nullptr;
  QHBoxLayout* buttons = NewOkCancelRow(this, &cancel);
  cancel->setAutoDefault(false);

  auto* side = new QVBoxLayout;
  side->addWidget(edit);
  side->addWidget(move);
  side->addStretch();
  auto* middle = new QHBoxLayout;
  // Stretch factor 1 gives the list all spare width; the stretch in the side column keeps both
  // groups at the top.
  middle->addWidget(FList, 1);
  middle->addLayout(side);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FDesc);
  layout->addLayout(middle, 1);
  layout->addLayout(buttons);

  connect(add, &QPushButton::clicked, this, &TSelectFromListDialog::AddItem);
  connect(FChange, &QPushButton::clicked, this, &TSelectFromListDialog::ChangeItem);
  connect(FList, &QListWidget::itemDoubleClicked, this, &TSelectFromListDialog::ChangeItem);
  connect(FRemove, &QPushButton::clicked, this, &TSelectFromListDialog::RemoveItem);
  connect(FRemoveAll, &QPushButton::clicked, this, &TSelectFromListDialog::RemoveAll);
  connect(FDefault, &QPushButton::clicked, this, &TSelectFromListDialog::SetDefaultItems);
  // Up moves by -1 and Down by +1; MoveItem rejects a move past either end.
  connect(FUp, &QPushButton::clicked, this, [this] { MoveItem(-1); });
  connect(FDown, &QPushButton::clicked, this, [this] { MoveItem(1); });
  // Keeps the button states in step with every change of the current row, whether it comes from
  // the user or from setCurrentRow.
  connect(FList, &QListWidget::currentRowChanged, this, &TSelectFromListDialog::UpdateButtons);
  PrepareForm(this);
}

void TSelectFromListDialog::Setup(const QString& Title, const QString& Desc, const QStringList& Items,
                                  const QStringList& Defaults, int Selected) {
  // An empty Title keeps the caption set in the constructor.
  if (!Title.isEmpty()) setWindowTitle(Title);
  FDesc->setText(Desc);
  FDesc->setVisible(!Desc.isEmpty());
  FDefaults = Defaults;
  FList->clear();
  FList->addItems(Items);
  // A Selected outside the list falls back to row 0; for example, Selected 5 with three items
  // selects row 0. With an empty list SelectRow sets no row but still disables the buttons.
  SelectRow(Selected >= 0 && Selected < FList->count() ? Selected : 0);
  FList->setFocus();
}

QStringList TSelectFromListDialog::Items() const {
  QStringList items;
  for (int i = 0; i < FList->count(); ++i) items << FList->item(i)->text();
  return items;
}

int TSelectFromListDialog::SelectedIndex() const { return FList->currentRow(); }

// The text dialogs of Add and Change open over the list.
QPoint TSelectFromListDialog::EditPos() const { return FList->mapToGlobal(QPoint(0, 0)); }

void TSelectFromListDialog::AddItem() {
  QString text;
  // A cancelled dialog or an empty text adds nothing; a new item goes to the end and becomes the
  // current row.
  if (!InputString(EditPos(), TrD(TrDialogs("Add item")), FDesc->text(), text) || text.isEmpty()) return;
  FList->addItem(text);
  SelectRow(FList->count() - 1);
}

void TSelectFromListDialog::ChangeItem() {
  QListWidgetItem* item = FList->currentItem();
  // Without a current item there is nothing to change; an empty edited text leaves the item as it
  // was.
  if (!item) return;
  QString text = item->text();
  if (!InputString(EditPos(), TrD(TrDialogs("Edit item")), FDesc->text(), text) || text.isEmpty()) return;
  item->setText(text);
}

void TSelectFromListDialog::RemoveItem() {
  const int row = FList->currentRow();
  if (row < 0) return;
  // takeItem only detaches the item, so it is deleted here. The same index is selected again,
  // which now holds the next item, or the new last row: removing row 2 of three leaves two items
  // and selects min(2, 1) = 1. Removing the last remaining item gives -1, which SelectRow ignores.
  delete FList->takeItem(row);
  SelectRow(std::min(row, FList->count() - 1));
}

void TSelectFromListDialog::RemoveAll() {
  FList->clear();
  // The buttons are refreshed directly, so Change, Remove, Remove all and the move buttons go
  // disabled.
  UpdateButtons();
}

void TSelectFromListDialog::SetDefaultItems() {
  FList->clear();
  // The defaults replace the whole list rather than being added to it.
  FList->addItems(FDefaults);
  SelectRow(0);
}

void TSelectFromListDialog::MoveItem(int Delta) {
  const int row = FList->currentRow();
  const int target = row + Delta;
  // Does nothing without a selection or when the target would leave the list; for example, row 0
  // with Delta -1 gives target -1.
  if (row < 0 || target < 0 || target >= FList->count()) return;
  // The same item object is taken out and reinserted at target, then selected again because taking
  // it out moves the current row.
  QListWidgetItem* item = FList->takeItem(row);
  FList->insertItem(target, item);
  SelectRow(target);
}

void TSelectFromListDialog::SelectRow(int Row) {
  // An invalid row leaves the current row unchanged.
  if (Row >= 0 && Row < FList->count()) FList->setCurrentRow(Row);
  UpdateButtons();
}

void TSelectFromListDialog::UpdateButtons() {
  const int row = FList->currentRow();
  const bool selected = row >= 0;
  FChange->setEnabled(selected);
  FRemove->setEnabled(selected);
  FRemoveAll->setEnabled(FList->count() > 0);
  FDefault->setEnabled(!FDefaults.isEmpty());
  // Up is enabled only below the first row, Down only above the last one.
  FUp->setEnabled(selected && row > 0);
  FDown->setEnabled(selected && row < FList->count() - 1);
}
