#pragma once
// A drop-down list whose items carry check marks. An item text "long|short"
// shows the short form in the closed box (checked items joined by ",") and
// the long form in the list and the hint. The check marks read and write as
// a bit mask (item i = bit i); when nothing is checked the item at
// DefaultIndex is checked.
#include <QComboBox>
#include <QStringList>

#include <cstdint>

class QStandardItemModel;

class TCheckComboBox : public QComboBox {
  Q_OBJECT
public:
  explicit TCheckComboBox(QWidget* Parent = nullptr);
  // At most 32 items.
  void SetItems(const QStringList& Items);
  uint32_t Selected() const;
  void SetSelected(uint32_t Mask);
  int DefaultIndex() const { return FDefaultIndex; }
  void SetDefaultIndex(int Index) { FDefaultIndex = Index; }
  void SetHintPrefix(const QString& Prefix);
  // The texts the closed box and the hint show.
  QString ShortText() const;
  QString LongText() const;
  // Toggles the check mark of item Index, as a click in the list does.
  void Toggle(int Index);

signals:
  void SelectionChanged();

protected:
  void paintEvent(QPaintEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void Changed();

  QStandardItemModel* FModel;
  QStringList FLong, FShort;
  QString FHintPrefix;
  int FDefaultIndex = 0;
};
