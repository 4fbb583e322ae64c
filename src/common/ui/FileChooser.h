#pragma once
// How the windows choose files and folders: through the chooser installed
// here, which by default shows the Qt file dialogs. Tests install one that
// answers at once, so no window waits on a real dialog in a test.
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

struct TFileRequest {
  QString Title;
  QString Dir;           // the folder shown first
  QString File;          // a name chosen beforehand (empty: none)
  QStringList Filters;   // name filters such as "Log files (*.log)"
  QString DefaultSuffix; // added to a typed name without extension
  // The caller's record of the dialog's size: shown at it when valid, and
  // set to the size the user left the dialog at.
  QSize* Size = nullptr;
};

class TFileChooser {
public:
  virtual ~TFileChooser() = default;
  // Each is true with a choice; Chosen then holds its full path.
  virtual bool OpenFile(QWidget* Parent, const TFileRequest& Request, QString& Chosen) = 0;
  // Several existing files at once; by default the one OpenFile chooses.
  virtual bool OpenFiles(QWidget* Parent, const TFileRequest& Request, QStringList& Chosen);
  virtual bool SaveFile(QWidget* Parent, const TFileRequest& Request, QString& Chosen) = 0;
  virtual bool ChooseFolder(QWidget* Parent, const TFileRequest& Request, QString& Chosen) = 0;
};

// A filter of the form "Log files|*.log|all|*.*" as the file dialog takes
// it ("Log files (*.log)", "all (*)"); "*.*" matches every name.
QStringList NameFilters(const QString& Filter);

// The chooser in use: the one installed, else the Qt file dialogs.
TFileChooser& FileChooser();
// Installs Chooser (nullptr: the Qt file dialogs again). The caller keeps
// it alive while it is installed.
void SetFileChooser(TFileChooser* Chooser);
