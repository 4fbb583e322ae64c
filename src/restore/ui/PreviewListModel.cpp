/*
 * Table model over a borrowed vector of preview lines. FRows maps each shown row to its line index
 * and is rebuilt inside a model reset whenever the lines or the show mode change. data splits each
 * line with PreviewColumns and colours lines by their first character. FindRow searches the shown
 * rows with a wildcard mask.
 */
#include "restore/ui/PreviewListModel.h"

#include "common/fs/WildMask.h"
#include "restore/scan/PreviewList.h"
#include "restore/RestoreTranslate.h"

#include <QBrush>

namespace {
QString TrQ(const char* Text) { return QString::fromStdString(TrRestore(Text)); }

constexpr unsigned WindowsHeaderColor = 0xA07000;

// A leading '*' marks a header line and a leading '#' marks an excluded line; an empty text is
// neither.
bool IsHeader(const TPreviewLine& Line) { return !Line.Text.empty() && Line.Text[0] == '*'; }
bool IsExcluded(const TPreviewLine& Line) { return !Line.Text.empty() && Line.Text[0] == '#'; }
}  // namespace

QColor PreviewHeaderDefaultColor() {
  // The low byte becomes red, so 0xA07000 gives red 0x00, green 0x70 and blue 0xA0.
  return QColor(WindowsHeaderColor & 0xFF, (WindowsHeaderColor >> 8) & 0xFF, (WindowsHeaderColor >> 16) & 0xFF);
}

TPreviewListModel::TPreviewListModel(QObject* Parent)
    : QAbstractTableModel(Parent), FHeaderColor(PreviewHeaderDefaultColor()) {}

void TPreviewListModel::SetLines(const std::vector<TPreviewLine>* Lines) {
  beginResetModel();
  FLines = Lines;
  Rebuild();
  endResetModel();
}

void TPreviewListModel::SetShow(TPreviewShow Show) {
  // An unchanged mode skips the reset, which keeps the view's selection.
  if (Show == FShow) return;
  beginResetModel();
  FShow = Show;
  Rebuild();
  endResetModel();
}

void TPreviewListModel::SetCreationTimes(bool Created) {
  FCreated = Created;
  // Only the caption changes, so only that header section is refreshed.
  emit headerDataChanged(Qt::Horizontal, pcTime, pcTime);
}

void TPreviewListModel::SetInvertedWording(bool Inverted) {
  FInverted = Inverted;
  // The guard avoids building index(-1) on an empty model.
  if (!FRows.empty()) emit dataChanged(index(0, pcTime), index(rowCount() - 1, pcTime));
}

void TPreviewListModel::Rebuild() {
  FRows.clear();
  if (!FLines) return;
  FRows.reserve(FLines->size());
  for (size_t i = 0; i < FLines->size(); ++i) {
    const TPreviewLine& line = (*FLines)[i];
    // psAll keeps every line. Other modes drop '#' lines, and psOnlyNotEmpty also drops header
    // lines with Count 0 or less.
    if (FShow != psAll && IsExcluded(line)) continue;
    if (FShow == psOnlyNotEmpty && IsHeader(line) && line.Count <= 0) continue;
    FRows.push_back(static_cast<int>(i));
  }
}

// FLines must be set, and FRows.at throws for a row out of range.
const TPreviewLine& TPreviewListModel::LineAt(int Row) const { return (*FLines)[FRows.at(Row)]; }

int TPreviewListModel::FindRow(const QString& Search, int From) const {
  QString mask = Search.toUpper();
  // For example, "abc" becomes "*ABC*", which matches ABC anywhere in the line.
  if (!mask.contains('*') && !mask.contains('?')) mask = '*' + mask + '*';
  TWildMask wild;
  // Upper-casing both sides extends the mask's ASCII case rule to all letters.
  if (!wild.Compile(mask.toStdString())) return -1;
  // A negative From starts at row 0.
  for (int row = std::max(From, 0); row < rowCount(); ++row)
    if (wild.Matches(QString::fromStdString(LineAt(row).Text).toUpper().toStdString())) return row;
  return -1;
}

int TPreviewListModel::rowCount(const QModelIndex& Parent) const {
  return Parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TPreviewListModel::columnCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : pcCount; }

QVariant TPreviewListModel::data(const QModelIndex& Index, int Role) const {
  // Out-of-range rows are rejected before LineAt, which would throw.
  if (!Index.isValid() || Index.row() >= rowCount()) return {};
  const TPreviewLine& line = LineAt(Index.row());
  switch (Role) {
    case Qt::DisplayRole: {
      const TPreviewColumns c = PreviewColumns(line);
      switch (Index.column()) {
        case pcName: return QString::fromStdString(c.Name);
        case pcTime:
          // Excluded lines show a word in the time column instead of a date.
          if (c.Excluded) return FInverted ? TrQ("not excluded") : TrQ("excluded");
          return QString::fromStdString(c.Modified);
        case pcSize: return QString::fromStdString(c.Size);
      }
      return {};
    }
    case Qt::ForegroundRole:
      if (IsHeader(line)) return QBrush(FHeaderColor);
      if (IsExcluded(line)) return QBrush(QColor(Qt::red));
      return {};
    case Qt::TextAlignmentRole:
      // The size cells and their header (see headerData) are both right-aligned.
      if (Index.column() == pcSize) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
      return {};
  }
  return {};
}

QVariant TPreviewListModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (Orientation != Qt::Horizontal) return {};
  if (Role == Qt::TextAlignmentRole && Section == pcSize) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  if (Role != Qt::DisplayRole) return {};
  switch (Section) {
    case pcName: return TrQ("Name");
    case pcTime: return FCreated ? TrQ("Created") : TrQ("Modified");
    case pcSize: return TrQ("Size");
  }
  return {};
}
