#pragma once
// "Edit group list": rename, remove (several at once) and move up / down
// (several at once, keeping their order). Each entry remembers the group it
// came from, so that the window can keep the groups' settings. Widgets:
// lbDescriptor, lbGroups, btRename, btRemove, btUp, btDown, btOK, btCancel.
#include <QDialog>
#include <QString>
#include <QStringList>

#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

struct TGroupListEntry {
  int Original;  // index of the group in the list given to Setup
  QString Name;
};

class TGroupListDialog : public QDialog {
  Q_OBJECT
public:
  explicit TGroupListDialog(QWidget* Parent = nullptr);
  void Setup(const QStringList& Names, int Selected);
  // The edited list in its new order.
  std::vector<TGroupListEntry> Entries() const;
  // The row of the current entry, -1 when nothing is selected.
  int SelectedIndex() const;

  // Renames the current entry; false (with the message shown) when another
  // entry has that name already, whatever its case.
  bool RenameCurrent(const QString& Name);

private:
  void Rename();
  void Remove();
  void Move(int Delta);
  void UpdateButtons();

  QListWidget* FList;
  QPushButton *FRename, *FRemove, *FUp, *FDown;
};

// Runs the dialog; true with OK (Entries and Selected as edited).
bool EditGroupList(const QStringList& Names, std::vector<TGroupListEntry>& Entries, int& Selected);
