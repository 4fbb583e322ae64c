#pragma once
// "Select item from list" as a list editor: add, change (also by double
// click), remove, remove all, default items, move up and down; single
// selection, no confirmation questions. Widgets: lbDescriptor, lbItems,
// btAdd, btChange, btRemove, btRemoveAll, btDefault, btUp, btDown, btOK,
// btCancel.
#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

class TSelectFromListDialog : public QDialog {
  Q_OBJECT
public:
  explicit TSelectFromListDialog(QWidget* parent = nullptr);
  // An empty Title keeps the caption "Select item from list". Selected: the
  // row selected at first (the first row when out of range).
  void Setup(const QString& Title, const QString& Desc, const QStringList& Items, const QStringList& Defaults,
             int Selected = 0);
  QStringList Items() const;
  int SelectedIndex() const;

private:
  void AddItem();
  void ChangeItem();
  void RemoveItem();
  void RemoveAll();
  void SetDefaultItems();
  void MoveItem(int Delta);
  void SelectRow(int Row);
  void UpdateButtons();
  QPoint EditPos() const;

  QLabel* FDesc = nullptr;
  QListWidget* FList = nullptr;
  QPushButton *FChange = nullptr, *FRemove = nullptr, *FRemoveAll = nullptr, *FDefault = nullptr;
  QPushButton *FUp = nullptr, *FDown = nullptr;
  QStringList FDefaults;
};
