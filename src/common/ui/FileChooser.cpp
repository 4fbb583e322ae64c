#include "common/ui/FileChooser.h"

#include <QFileDialog>

namespace {
bool RunDialog(QWidget* Parent, const TFileRequest& Request, QFileDialog::FileMode Mode,
               QFileDialog::AcceptMode Accept, QString& Chosen) {
  QFileDialog dlg(Parent, Request.Title, Request.Dir);
  // The same dialog on every desktop, and one the window can place.
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setFileMode(Mode);
  dlg.setAcceptMode(Accept);
  if (Mode == QFileDialog::Directory) dlg.setOption(QFileDialog::ShowDirsOnly);
  if (!Request.Filters.isEmpty()) dlg.setNameFilters(Request.Filters);
  if (!Request.DefaultSuffix.isEmpty()) dlg.setDefaultSuffix(Request.DefaultSuffix);
  if (!Request.File.isEmpty()) dlg.selectFile(Request.File);
  if (Request.Size && Request.Size->isValid()) dlg.resize(*Request.Size);
  const bool accepted = dlg.exec() == QDialog::Accepted;
  if (Request.Size) *Request.Size = dlg.size();
  if (!accepted || dlg.selectedFiles().isEmpty()) return false;
  Chosen = dlg.selectedFiles().constFirst();
  return true;
}

class TDialogChooser : public TFileChooser {
public:
  bool OpenFile(QWidget* Parent, const TFileRequest& Request, QString& Chosen) override {
    return RunDialog(Parent, Request, QFileDialog::ExistingFile, QFileDialog::AcceptOpen, Chosen);
  }
  bool SaveFile(QWidget* Parent, const TFileRequest& Request, QString& Chosen) override {
    return RunDialog(Parent, Request, QFileDialog::AnyFile, QFileDialog::AcceptSave, Chosen);
  }
  bool ChooseFolder(QWidget* Parent, const TFileRequest& Request, QString& Chosen) override {
    return RunDialog(Parent, Request, QFileDialog::Directory, QFileDialog::AcceptOpen, Chosen);
  }
};

TFileChooser* Installed = nullptr;
}  // namespace

TFileChooser& FileChooser() {
  static TDialogChooser dialogs;
  return Installed ? *Installed : dialogs;
}

void SetFileChooser(TFileChooser* Chooser) { Installed = Chooser; }
