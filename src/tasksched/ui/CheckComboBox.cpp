/*
 * Keeps the check marks in its own item model, with the long and short form of each text in
 * parallel lists indexed by row. Every change of marks goes through Changed. It restores the
 * default mark, refreshes the hint, repaints the closed box from ShortText and emits
 * SelectionChanged.
 */
#include "tasksched/ui/CheckComboBox.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStylePainter>

TCheckComboBox::TCheckComboBox(QWidget* Parent) : QComboBox(Parent), FModel(new QStandardItemModel(this)) {
  setModel(FModel);
  // Clicks in the list toggle marks and keep the list open.
  view()->viewport()->installEventFilter(this);
}

void TCheckComboBox::SetItems(const QStringList& Items) {
  FModel->clear();
  FLong.clear();
  FShort.clear();
  // Only the first 32 texts are kept, one per mask bit. A text is split at its first bar, so
  // "Monday|Mo" gives long Monday and short Mo; a text without a bar serves as both.
  for (const QString& text : Items.mid(0, 32)) {
    const int bar = text.indexOf('|');
    FLong << (bar < 0 ? text : text.left(bar));
    FShort << (bar < 0 ? text : text.mid(bar + 1));
    auto* item = new QStandardItem(FLong.last());
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setData(Qt::Unchecked, Qt::CheckStateRole);
    FModel->appendRow(item);
  }
  // With the default index 0, item 0 ends up checked after every SetItems.
  Changed();
}

uint32_t TCheckComboBox::Selected() const {
  uint32_t mask = 0;
  for (int i = 0; i < FModel->rowCount(); ++i)
    if (FModel->item(i)->checkState() == Qt::Checked) mask |= uint32_t{1} << i;
  return mask;
}

// Bits beyond the item count are ignored. A zero mask ends with the default item checked by
// Changed.
void TCheckComboBox::SetSelected(uint32_t Mask) {
  for (int i = 0; i < FModel->rowCount(); ++i)
    FModel->item(i)->setCheckState(Mask & (uint32_t{1} << i) ? Qt::Checked : Qt::Unchecked);
  Changed();
}

void TCheckComboBox::SetHintPrefix(const QString& Prefix) {
  FHintPrefix = Prefix;
  Changed();
}

QString TCheckComboBox::ShortText() const {
  QStringList parts;
  for (int i = 0; i < FModel->rowCount(); ++i)
    if (FModel->item(i)->checkState() == Qt::Checked) parts << FShort[i];
  return parts.join(',');
}

QString TCheckComboBox::LongText() const {
  QStringList parts;
  for (int i = 0; i < FModel->rowCount(); ++i)
    if (FModel->item(i)->checkState() == Qt::Checked) parts << FLong[i];
  return parts.join(',');
}

void TCheckComboBox::Toggle(int Index) {
  // Out-of-range indexes do nothing, including -1 for a click below the last item.
  if (Index < 0 || Index >= FModel->rowCount()) return;
  QStandardItem* item = FModel->item(Index);
  item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  Changed();
}

void TCheckComboBox::Changed() {
  // An empty selection falls back to the default item, so Selected is never 0 while the default
  // index names an existing row. A negative default turns this off.
  if (Selected() == 0 && FDefaultIndex >= 0 && FDefaultIndex < FModel->rowCount())
    FModel->item(FDefaultIndex)->setCheckState(Qt::Checked);
  setToolTip(FHintPrefix + LongText());
  update();
  emit SelectionChanged();
}

void TCheckComboBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  // The closed box shows the checked short forms and no icon, instead of the current item.
  opt.currentText = ShortText();
  opt.currentIcon = QIcon();
  painter.drawComplexControl(QStyle::CC_ComboBox, opt);
  painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

bool TCheckComboBox::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == view()->viewport() && Event->type() == QEvent::MouseButtonRelease) {
    const auto* me = static_cast<QMouseEvent*>(Event);
    Toggle(view()->indexAt(me->position().toPoint()).row());
    // Consuming the release keeps the list open and stops the combo from making the row current.
    return true;
  }
  return QComboBox::eventFilter(Watched, Event);
}
