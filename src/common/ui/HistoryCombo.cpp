#include "common/ui/HistoryCombo.h"

#include "common/base/IniFileUtils.h"

#include <QComboBox>
#include <QCompleter>
#include <QSignalBlocker>
#include <QVariant>

#include <vector>

namespace {
// Both styles are an editable combo box; with one item or none the drop-down
// button is hidden, so it looks and acts like a plain edit. The property
// "dropDown" tells which style is active.
constexpr const char* DropDownProperty = "dropDown";
constexpr const char* BaseSheetProperty = "historyBaseStyleSheet";
// Drawn like an edit field in the colours of the active palette.
const QString PlainSheet = QStringLiteral(
    "QComboBox { border: 1px solid palette(mid); border-radius: 2px; padding: 1px 2px;"
    " background: palette(base); color: palette(text); }"
    " QComboBox:disabled { background: palette(window); color: palette(mid); }"
    " QComboBox::drop-down { width: 0px; border: none; } QComboBox::down-arrow { image: none; }");

void ApplyStyleRule(QComboBox* Combo) {
  // Any history entry keeps the arrow, so the field does not change its
  // look with the first one added.
  const bool dropDown = Combo->count() > 0;
  MakeHistoryCombo(Combo);
  if (!Combo->property(BaseSheetProperty).isValid()) Combo->setProperty(BaseSheetProperty, Combo->styleSheet());
  const QString base = Combo->property(BaseSheetProperty).toString();
  Combo->setStyleSheet(dropDown ? base : base + u' ' + PlainSheet);
  Combo->setProperty(DropDownProperty, dropDown);
}

int EffectiveCount(const QComboBox* Combo, int MaxCount) { return MaxCount < 0 ? Combo->maxVisibleItems() : MaxCount; }

std::vector<std::string> ComboItems(const QComboBox* Combo) {
  std::vector<std::string> list;
  list.reserve(static_cast<size_t>(Combo->count()));
  for (int i = 0; i < Combo->count(); ++i) list.push_back(Combo->itemText(i).toStdString());
  return list;
}

void FillCombo(QComboBox* Combo, const std::vector<std::string>& List) {
  {
    const QSignalBlocker block(Combo);
    Combo->clear();
    for (const std::string& s : List) Combo->addItem(QString::fromStdString(s));
  }
  if (Combo->count() > 0) Combo->setCurrentIndex(0);
  ApplyStyleRule(Combo);
}
}  // namespace

void MakeHistoryCombo(QComboBox* Combo) {
  Combo->setEditable(true);
  Combo->setInsertPolicy(QComboBox::NoInsert);  // the history is kept by AddToHistory alone
  // Its width follows the layout, not the length of the path it holds:
  // the controls beside it stay where they are.
  Combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  if (Combo->minimumContentsLength() == 0) Combo->setMinimumContentsLength(12);
  // Qt's default completer fills the rest of an entry in inline, selected,
  // so Enter or a click elsewhere takes the entry instead of what was typed.
  QCompleter* completer = Combo->completer();
  if (!completer) {
    completer = new QCompleter(Combo->model(), Combo);
    Combo->setCompleter(completer);
  }
  completer->setCompletionMode(QCompleter::PopupCompletion);
  completer->setCaseSensitivity(Qt::CaseSensitive);
}

void ReadHistory(const TMemIniFile& Ini, const std::string& Section, const std::string& Prefix, bool SwapQuotes,
                 int MaxCount, QComboBox* Combo) {
  if (!Ini.SectionExists(Section)) return;
  std::vector<std::string> list;
  ReadHistory(Ini, Section, Prefix, SwapQuotes, EffectiveCount(Combo, MaxCount), list);
  FillCombo(Combo, list);
}

void WriteHistory(TMemIniFile& Ini, const std::string& Section, const std::string& Prefix, bool SwapQuotes,
                  int MaxCount, QComboBox* Combo, bool EraseFirst) {
  WriteHistory(Ini, Section, Prefix, SwapQuotes, EffectiveCount(Combo, MaxCount), ComboItems(Combo), EraseFirst);
}

void AddToHistory(QComboBox* Combo, const QString& Text) {
  if (Text.isEmpty()) return;
  std::vector<std::string> list = ComboItems(Combo);
  AddToHistory(list, Text.toStdString(), Combo->maxVisibleItems());
  FillCombo(Combo, list);
}
