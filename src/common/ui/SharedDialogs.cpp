/*
 * Wraps each shared dialog in one function that creates it on the stack with DialogParent as
 * parent, calls its Setup, places it with PlaceWindow and runs it modally. In-out arguments are
 * written back only when the dialog was accepted, and the dialog is destroyed when the function
 * returns.
 */
#include "common/ui/SharedDialogs.h"

#include "common/ui/DetailInfoDialog.h"
#include "common/ui/FileChooser.h"
#include "common/ui/InputStringDialog.h"
#include "common/ui/SelectFromListDialog.h"
#include "common/ui/SelectionDialog.h"
#include "common/ui/WindowPlacement.h"

#include <QApplication>

// The modal widget comes first, so the new dialog stacks above a dialog that is already open;
// without any active window the result is null.
QWidget* DialogParent() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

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
  // Selected is written only when the caller passed a pointer.
  if (Selected) *Selected = dlg.SelectedIndex();
  return true;
}

int SelectOption(QPoint Pos, const QString& Title, const QString& Caption, const QStringList& Buttons,
                 const QString& Option, const QString& CancelText) {
  TSelectionDialog dlg(DialogParent());
  dlg.Setup(Title, Caption, Buttons, Option, CancelText);
  PlaceWindow(&dlg, Pos);
  // A rejected dialog gives -1 directly, without asking the dialog for its result.
  if (dlg.exec() != QDialog::Accepted) return -1;
  return dlg.Result();
}

bool SelectDirectory(QWidget* Parent, const QString& Title, QString& Dir, QSize* Size) {
  TFileRequest request;
  request.Title = Title;
  request.Dir = Dir;
  request.Size = Size;
  // Dir is both the start folder in the request and the output of the chooser.
  return FileChooser().ChooseFolder(Parent ? Parent : DialogParent(), request, Dir);
}

void ShowDetailInfo(QPoint Pos, const QString& Title, const QString& Summary, const QStringList& Lines,
                    int IconNumber) {
  TDetailInfoDialog dlg(DialogParent());
  dlg.Setup(Title, Summary, Lines, IconNumber);
  PlaceWindow(&dlg, Pos);
  dlg.exec();
}
