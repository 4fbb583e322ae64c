/*
 * Answers file dialogs from a queue. The constructor installs the object with SetFileChooser and
 * the destructor removes it. Every request goes through Next, which records it and pops the next
 * answer.
 */
#include "support/ui/ScriptedFileChooser.h"

#include <gtest/gtest.h>

TScriptedFileChooser::TScriptedFileChooser() { SetFileChooser(this); }

TScriptedFileChooser::~TScriptedFileChooser() {
  SetFileChooser(nullptr);
  if (!FAnswers.empty()) ADD_FAILURE() << FAnswers.size() << " scripted file choice(s) were not asked for";
}

bool TScriptedFileChooser::OpenFile(QWidget*, const TFileRequest& Request, QString& Chosen) {
  return Next(fkOpen, Request, Chosen);
}

bool TScriptedFileChooser::OpenFiles(QWidget*, const TFileRequest& Request, QStringList& Chosen) {
  QString answer;
  if (!Next(fkOpen, Request, answer)) return false;
  // Several paths travel as one queued string joined by newlines, as ChooseFiles builds it.
  Chosen = answer.split('\n');
  return true;
}

bool TScriptedFileChooser::SaveFile(QWidget*, const TFileRequest& Request, QString& Chosen) {
  return Next(fkSave, Request, Chosen);
}

bool TScriptedFileChooser::ChooseFolder(QWidget*, const TFileRequest& Request, QString& Chosen) {
  return Next(fkFolder, Request, Chosen);
}

bool TScriptedFileChooser::Next(TKind Kind, const TFileRequest& Request, QString& Chosen) {
  // The request is noted before any answer is checked, so even a failing request appears in
  // Requests with the size the caller asked for.
  Requests.push_back({Kind, Request, Request.Size ? *Request.Size : QSize()});
  if (Request.Size && ResizeTo.isValid()) *Request.Size = ResizeTo;
  if (FAnswers.empty()) {
    ADD_FAILURE() << "unexpected file choice: " << Request.Title.toStdString();
    return false;
  }
  const QString answer = FAnswers.front();
  FAnswers.pop_front();
  if (answer.isEmpty()) return false;
  Chosen = answer;
  return true;
}
