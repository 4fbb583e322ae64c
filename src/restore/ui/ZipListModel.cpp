/*
 * Table model over a TFileTransferList. FUFileIndex keeps the rows in the order they were given
 * and FFileIndex holds that order sorted by the chosen column. Each row's list index drives its
 * name, date, size, check state, icon and tooltip. Checking a row only emits ToggleRequested, and
 * RowChanged redraws a row once its state has changed.
 */
#include "restore/ui/ZipListModel.h"

#include "common/fs/PathUtils.h"
#include "common/LocaleFormats.h"
#include "common/base/StrUtils.h"
#include "restore/RestoreTexts.h"
#include "restore/RestoreTranslate.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {
// ikCount is the size of the icon cache.
enum TIconKind { ikPlain, ikCompressed, ikEncrypted, ikEncryptedCompressed, ikLink, ikDirectory, ikCount };

// A file icon with small marks: a blue bar for compressed data, a red lock
// for encrypted data.
QIcon MarkedIcon(bool Compressed, bool Encrypted) {
  // If the style gives no file icon, a blank white square is marked instead.
  QPixmap pm = QApplication::style()->standardIcon(QStyle::SP_FileIcon).pixmap(16, 16);
  if (pm.isNull()) {
    pm = QPixmap(16, 16);
    pm.fill(Qt::white);
  }
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  if (Compressed) p.fillRect(QRect(1, 11, 7, 4), QColor(40, 90, 200));
  if (Encrypted) {
    p.setPen(QPen(QColor(190, 30, 30), 1.5));
    // Arc angles are in sixteenths of a degree, so 180*16 draws a half circle above the lock body.
    p.drawArc(QRectF(10, 6, 5, 6), 0, 180 * 16);
    p.fillRect(QRectF(9, 9, 7, 6), QColor(190, 30, 30));
  }
  return QIcon(pm);
}

const QIcon& KindIcon(TIconKind Kind) {
  // The icons are built on the first call and reused after that, which needs a QApplication to
  // exist by then.
  static QIcon icons[ikCount];
  static bool made = false;
  if (!made) {
    icons[ikPlain] = MarkedIcon(false, false);
    icons[ikCompressed] = MarkedIcon(true, false);
    icons[ikEncrypted] = MarkedIcon(false, true);
    icons[ikEncryptedCompressed] = MarkedIcon(true, true);
    icons[ikLink] = QApplication::style()->standardIcon(QStyle::SP_FileLinkIcon);
    icons[ikDirectory] = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    made = true;
  }
  return icons[Kind];
}

TIconKind KindOf(const TFileTransferInfo& Info) {
  // Links are checked before directories and encryption before compression, so an encrypted,
  // compressed file gets ikEncryptedCompressed.
  if (Info.FType == ftLink) return ikLink;
  if (IsDirEntryType(Info.FType, true)) return ikDirectory;
  if (Info.Encrypted) return Info.Compressed ? ikEncryptedCompressed : ikEncrypted;
  return Info.Compressed ? ikCompressed : ikPlain;
}
}  // namespace

QString ZipDateText(TDateTime Time) {
  // Days 1 (year 1) to 9999-12-31.
  if (!std::isfinite(Time) || Time < -693593.0 || Time >= 2958466.0) return QStringLiteral("???");
  return QString::fromStdString(DateTimeText(Time));
}

QString ZipSizeText(int64_t Size) {
  // Negative sizes show as 0, which also keeps the unsigned cast from wrapping.
  return QString::fromStdString(LocaleSizeText(static_cast<uint64_t>(std::max<int64_t>(Size, 0))));
}

TZipListModel::TZipListModel(TFileTransferList& List, QObject* Parent) : QAbstractTableModel(Parent), FList(List) {}

// Filling resets the sort to name, ascending.
void TZipListModel::Fill(const TIndexArray& Rows) {
  beginResetModel();
  FUFileIndex = Rows;
  FFileIndex = Rows;
  FColumn = zcName;
  FReverse = false;
  Sort();
  endResetModel();
}

void TZipListModel::Clear() { Fill({}); }

// Columns outside name to size are ignored. Sorting the same column again flips the direction and
// a new column starts ascending, so Name twice means descending.
void TZipListModel::SortBy(int Column) {
  if (Column < zcName || Column > zcSize) return;
  FReverse = Column == FColumn ? !FReverse : false;
  FColumn = Column;
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // The persistent indexes are captured while rows still have the old order.
  const QModelIndexList before = persistentIndexList();
  TIndexArray old = FFileIndex;
  Sort();
  // Keep the current row and the selection on their entries.
  QModelIndexList after;
  for (const QModelIndex& i : before) {
    // Each old row goes through its list index to find the row that entry now has.
    const int listIndex = old[i.row()];
    const int row = static_cast<int>(std::find(FFileIndex.begin(), FFileIndex.end(), listIndex) - FFileIndex.begin());
    after.push_back(index(row, i.column()));
  }
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TZipListModel::Sort() {
  // Every sort starts again from the given order, and stable_sort keeps that order among equal
  // keys.
  FFileIndex = FUFileIndex;
  auto info = [this](int i) -> const TFileTransferInfo& { return FList.GetFileTransferInfo(i); };
  const bool rev = FReverse;
  switch (FColumn) {
    case zcName: {
      // Folded once per entry rather than in every comparison.
      std::vector<std::pair<std::string, int>> keys;
      keys.reserve(FFileIndex.size());
      for (int i : FFileIndex) keys.emplace_back(CaseFold(FList.Strings(i)), i);
      std::stable_sort(keys.begin(), keys.end(), [rev](const auto& a, const auto& b) {
        // Swapping the arguments for reverse keeps ties in their given order instead of reversing
        // them.
        return rev ? b.first < a.first : a.first < b.first;
      });
      for (size_t k = 0; k < keys.size(); ++k) FFileIndex[k] = keys[k].second;
      break;
    }
    case zcDate:
      std::stable_sort(FFileIndex.begin(), FFileIndex.end(), [&](int a, int b) {
        return rev ? info(b).FTimeStamp < info(a).FTimeStamp : info(a).FTimeStamp < info(b).FTimeStamp;
      });
      break;
    case zcSize:
      std::stable_sort(FFileIndex.begin(), FFileIndex.end(), [&](int a, int b) {
        return rev ? info(b).USize < info(a).USize : info(a).USize < info(b).USize;
      });
      break;
  }
}

int TZipListModel::ListIndex(int Row) const {
  // Rows outside the view give -1, which data and setData treat as no entry.
  return Row >= 0 && Row < static_cast<int>(FFileIndex.size()) ? FFileIndex[Row] : -1;
}

void TZipListModel::RowChanged(int Row) {
  if (Row < 0 || Row >= rowCount()) return;
  // Only the name cell's check box and icon are refreshed.
  emit dataChanged(index(Row, zcName), index(Row, zcName), {Qt::CheckStateRole, Qt::DecorationRole});
}

int TZipListModel::rowCount(const QModelIndex& Parent) const {
  return Parent.isValid() ? 0 : static_cast<int>(FFileIndex.size());
}

int TZipListModel::columnCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : 3; }

QVariant TZipListModel::data(const QModelIndex& Index, int Role) const {
  const int li = ListIndex(Index.row());
  if (li < 0) return QVariant();
  const TFileTransferInfo& info = FList.GetFileTransferInfo(li);
  switch (Role) {
    case Qt::DisplayRole:
      switch (Index.column()) {
        case zcName:
          return QString::fromStdString(FList.Strings(li));
        case zcDate:
          return ZipDateText(info.FTimeStamp);
        case zcSize:
          return ZipSizeText(info.USize);
      }
      break;
    case Qt::CheckStateRole:
      if (Index.column() == zcName) return info.IsSelected ? Qt::Checked : Qt::Unchecked;
      break;
    case Qt::DecorationRole:
      if (Index.column() == zcName) return KindIcon(KindOf(info));
      break;
    case Qt::TextAlignmentRole:
      if (Index.column() == zcSize) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
      break;
    case Qt::ToolTipRole: {
      // Without FTarget the path is joined to an empty target; the tooltip appears on every
      // column.
      const std::string target = FTarget ? FTarget().toStdString() : std::string();
      return QString::fromStdString(TrRestore("Restore to: ") + JoinPath(target, FList.Dest(li)));
    }
  }
  return QVariant();
}

QVariant TZipListModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  // Anything other than horizontal display text falls back to the base class.
  if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole) return QAbstractTableModel::headerData(Section, Orientation, Role);
  switch (Section) {
    case zcName:
      return QString::fromStdString(TrRestore("Name"));
    case zcDate:
      return QString::fromStdString(TrRestore("Date"));
    case zcSize:
      return QString::fromStdString(TrRestore("Size"));
  }
  return QVariant();
}

Qt::ItemFlags TZipListModel::flags(const QModelIndex& Index) const {
  if (!Index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  // Only the name column carries a check box.
  if (Index.column() == zcName) f |= Qt::ItemIsUserCheckable;
  return f;
}

// The new value is ignored and every check change just requests a toggle. The row shows a new
// state only after IsSelected changes and RowChanged is called.
bool TZipListModel::setData(const QModelIndex& Index, const QVariant&, int Role) {
  if (Role != Qt::CheckStateRole || ListIndex(Index.row()) < 0) return false;
  emit ToggleRequested(Index.row());
  return true;
}
