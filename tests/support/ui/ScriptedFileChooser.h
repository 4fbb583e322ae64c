#pragma once
// Chooses files and folders for the windows under test: each request takes
// the next scripted answer at once (a path, or "" for Cancel) and is noted
// in Requests. A request with no answer left fails the test and is
// cancelled; answers left over fail it when the chooser ends. Installed
// while the object lives.
#include "common/ui/FileChooser.h"

#include <deque>
#include <string>
#include <vector>

class TScriptedFileChooser : public TFileChooser {
public:
  enum TKind { fkOpen, fkSave, fkFolder };
  struct TRequest {
    TKind Kind;
    TFileRequest Request;
    QSize SizeShown;  // the size the caller asked the dialog to have
  };
  TScriptedFileChooser();
  ~TScriptedFileChooser() override;

  void Choose(const std::string& Path) { FAnswers.push_back(QString::fromStdString(Path)); }
  void Cancel() { FAnswers.push_back(QString()); }
  // The answer of a request for several files (OpenFiles).
  void ChooseFiles(const QStringList& Paths) { FAnswers.push_back(Paths.join('\n')); }
  size_t Pending() const { return FAnswers.size(); }
  // The size the user leaves the dialog at (invalid: as shown).
  QSize ResizeTo;
  std::vector<TRequest> Requests;

  bool OpenFile(QWidget* Parent, const TFileRequest& Request, QString& Chosen) override;
  bool OpenFiles(QWidget* Parent, const TFileRequest& Request, QStringList& Chosen) override;
  bool SaveFile(QWidget* Parent, const TFileRequest& Request, QString& Chosen) override;
  bool ChooseFolder(QWidget* Parent, const TFileRequest& Request, QString& Chosen) override;

private:
  bool Next(TKind Kind, const TFileRequest& Request, QString& Chosen);
  std::deque<QString> FAnswers;
};
