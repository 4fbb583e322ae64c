/*
 * Implements the default chooser on top of QFileDialog and holds the pointer to an installed
 * replacement. Each chooser method maps to one file mode and accept mode. It goes through
 * RunDialog, which applies the request, runs the dialog modally and reports the chosen paths.
 * FileChooser hands out the installed chooser when there is one.
 */
#include "common/ui/FileChooser.h"

#include <QFileDialog>

namespace {
bool RunDialog(QWidget* Parent, const TFileRequest& Request, QFileDialog::FileMode Mode,
               QFileDialog::AcceptMode Accept, QStringList& Chosen) {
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
  // The size is written back even when the dialog is cancelled, so the caller's record always
  // holds the last size.
  if (Request.Size) *Request.Size = dlg.size();
  // An accepted dialog with nothing selected still counts as no choice.
  if (!accepted || dlg.selectedFiles().isEmpty()) return false;
  Chosen = dlg.selectedFiles();
  return true;
}

bool RunDialog(QWidget* Parent, const TFileRequest& Request, QFileDialog::FileMode Mode,
               QFileDialog::AcceptMode Accept, QString& Chosen) {
  QStringList chosen;
  if (!RunDialog(Parent, Request, Mode, Accept, chosen)) return false;
  // Single-choice modes report the first selected path.
  Chosen = chosen.constFirst();
  return true;
}

class TDialogChooser : public TFileChooser {
public:
  bool OpenFile(QWidget* Parent, const TFileRequest& Request, QString& Chosen) override {
    return RunDialog(Parent, Request, QFileDialog::ExistingFile, QFileDialog::AcceptOpen, Chosen);
  }
  bool OpenFiles(QWidget* Parent, const TFileRequest& Request, QStringList& Chosen) override {
    return RunDialog(Parent, Request, QFileDialog::ExistingFiles, QFileDialog::AcceptOpen, Chosen);
  }
  bool SaveFile(QWidget* Parent, const TFileRequest& Request, QString& Chosen) override {
    return RunDialog(Parent, Request, QFileDialog::AnyFile, QFileDialog::AcceptSave, Chosen);
  }
  bool ChooseFolder(QWidget* Parent, const TFileRequest& Request, QString& Chosen) override {
    return RunDialog(Parent, Request, QFileDialog::Directory, QFileDialog::AcceptOpen, Chosen);
  }
};

// Not owned here; set through SetFileChooser.
TFileChooser* Installed = nullptr;
}  // namespace

bool TFileChooser::OpenFiles(QWidget* Parent, const TFileRequest& Request, QStringList& Chosen) {
  QString one;
  // The fallback for choosers that implement only OpenFile: a list of one path.
  if (!OpenFile(Parent, Request, one)) return false;
  Chosen = QStringList{one};
  return true;
}

// "Log files|*.log|all|*.*" in the form the file dialog takes. "*.*"
// matches every name, as on Windows.
QStringList NameFilters(const QString& Filter) {
  QStringList out;
  // Parts pair up as a description and its patterns, and a last description without patterns is
  // dropped. "Log files|*.log;*.txt|all|*.*" gives "Log files (*.log *.txt)" and "all (*)".
  const QStringList parts = Filter.split('|');
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
    for (QString& p : patterns) {
      p = p.trimmed();
      if (p == "*.*") p = "*";
    }
    out << parts[i] + " (" + patterns.join(' ') + ")";
  }
  return out;
}

TFileChooser& FileChooser() {
  // The dialog chooser is created on the first call and lives until the program exits.
  static TDialogChooser dialogs;
  return Installed ? *Installed : dialogs;
}

void SetFileChooser(TFileChooser* Chooser) { Installed = Chooser; }
