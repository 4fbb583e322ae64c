#pragma once
// The file list of the zip page: a virtual table over the file entries of
// one directory of the transfer list. Rows map to list indices through an
// index array, so sorting moves only indices. Columns: Name (with the check
// mark and an icon by kind), Date, Size.
#include "restore/zip/AvFileList.h"

#include <QAbstractTableModel>

#include <functional>

enum TZipListColumn { zcName = 0, zcDate = 1, zcSize = 2 };

class TZipListModel : public QAbstractTableModel {
  Q_OBJECT
public:
  explicit TZipListModel(TFileTransferList& List, QObject* Parent = nullptr);

  // Shows the entries Rows (list indices), sorted by name ascending.
  void Fill(const TIndexArray& Rows);
  void Clear();
  // The same column again reverses the order; another one sorts ascending.
  void SortBy(int Column);
  int SortColumn() const { return FColumn; }
  bool Reverse() const { return FReverse; }

  // The list index of a row; -1 outside.
  int ListIndex(int Row) const;
  // The row's check mark changed in the list.
  void RowChanged(int Row);
  // The destination for the "Restore to: " hint.
  void SetTargetProvider(std::function<QString()> Provider) { FTarget = std::move(Provider); }

  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;
  // A click on the check box (or Space through the delegate) asks for a
  // toggle; the value is not used.
  bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;

signals:
  void ToggleRequested(int Row);

private:
  void Sort();

  TFileTransferList& FList;
  TIndexArray FFileIndex;   // rows in the shown order
  TIndexArray FUFileIndex;  // rows in list order
  int FColumn = zcName;
  bool FReverse = false;
  std::function<QString()> FTarget;
};

// "???" for a time that cannot be shown, otherwise the local date and time.
QString ZipDateText(TDateTime Time);
// The size with a binary unit and the locale's decimal separator.
QString ZipSizeText(int64_t Size);
// The count line: "No files selected!", "1 file selected (size)",
// "%u files selected (size)".
QString ZipCountLine(uint64_t Files, uint64_t Size);
