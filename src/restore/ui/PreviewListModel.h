#pragma once
// The rows of the preview dialog: a virtual list over the preview lines,
// filtered by "Show directories", with the columns "Name", "Modified" (or
// "Created") and "Size". Header lines are drawn in the header colour,
// excluded ("#") lines in red.
#include "restore/RestoreQuery.h"

#include <QAbstractTableModel>
#include <QColor>

#include <vector>

class TPreviewListModel : public QAbstractTableModel {
  Q_OBJECT
public:
  enum TColumn { pcName = 0, pcTime = 1, pcSize = 2, pcCount = 3 };

  explicit TPreviewListModel(QObject* Parent = nullptr);

  // Lines must outlive the model's use of them; nullptr empties the model.
  void SetLines(const std::vector<TPreviewLine>* Lines);
  void SetShow(TPreviewShow Show);
  TPreviewShow Show() const { return FShow; }
  // "Created" instead of "Modified" as the time column's caption.
  void SetCreationTimes(bool Created);
  // "not excluded" instead of "excluded" for "#" lines.
  void SetInvertedWording(bool Inverted);
  void SetHeaderColor(const QColor& Color) { FHeaderColor = Color; }
  QColor HeaderColor() const { return FHeaderColor; }

  // The line shown in Row.
  const TPreviewLine& LineAt(int Row) const;
  // The first row from From on whose full line text matches Search as a
  // file mask without regard to case (a search without "*" or "?" is
  // looked for anywhere in the line); -1 when none does.
  int FindRow(const QString& Search, int From) const;

  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;

private:
  void Rebuild();

  const std::vector<TPreviewLine>* FLines = nullptr;
  std::vector<int> FRows;  // indexes into FLines of the shown lines
  TPreviewShow FShow = psAll;
  bool FCreated = false;
  bool FInverted = false;
  QColor FHeaderColor;
};

// The header lines' blue: 0xA07000 as a Windows colour value (blue in the
// high byte), i.e. RGB(0x00, 0x70, 0xA0).
QColor PreviewHeaderDefaultColor();
