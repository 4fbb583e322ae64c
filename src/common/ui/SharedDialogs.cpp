#include "common/ui/SharedDialogs.h"

#include "common/ui/DetailInfoDialog.h"
#include "common/ui/InputStringDialog.h"
#include "common/ui/SelectFromListDialog.h"
#include "common/ui/WindowPlacement.h"

#include <QApplication>
#include <QFileDialog>

namespace {
// A dialog for one use belongs to the window the user works in.
QWidget* DialogParent() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}
}  // namespace

bool InputString(QPoint Pos, const QString& Title, const QString& Desc, QString& Text) {
  TInputStringDialog dlg(DialogParent());
  dlg.Setup(Title, Desc, Text);
  PlaceWindow(&dlg, Pos);
  if (dlg.exec() != QDialog::Accepted) return false;
  Text = dlg.Text();
  return true;
}

bool EditItemList(QPoint Pos, const QString& Title, const QString& Desc, QStringList& Items,
                  const QStringList& Defaults, int* Selected) {
  TSelectFromListDialog dlg(DialogParent());
  dlg.Setup(Title, Desc, Items, Defaults, Selected ? *Selected : 0);
  PlaceWindow(&dlg, Pos);
  if (dlg.exec() != QDialog::Accepted) return false;
  Items = dlg.Items();
  if (Selected) *Selected = dlg.SelectedIndex();
  return true;
}

bool SelectDirectory(QWidget* Parent, const QString& Title, QString& Dir) {
  QFileDialog dlg(Parent ? Parent : DialogParent(), Title, Dir);
  dlg.setFileMode(QFileDialog::Directory);
  dlg.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
  Dir = dlg.selectedFiles().constFirst();
  return true;
}

void ShowDetailInfo(QPoint Pos, const QString& Title, const QString& Summary, const QStringList& Lines,
                    int IconNumber) {
  TDetailInfoDialog dlg(DialogParent());
  dlg.Setup(Title, Summary, Lines, IconNumber);
  PlaceWindow(&dlg, Pos);
  dlg.exec();
}
