#pragma once
// TStarterQuery for the starter's windows. A run's job calls it from its
// own thread; each question is carried out on the GUI thread while the job
// waits, so the window never waits for the job. Calls made on the GUI
// thread itself run at once (the unattended run with a display).
#include "starter/StarterQuery.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class TGuiThreadCall;

class TGuiStarterQuery : public QObject, public TStarterQuery {
  Q_OBJECT
public:
  // Window: parent of the dialogs (may be null: no main window).
  explicit TGuiStarterQuery(QWidget* Window, QObject* Parent = nullptr);
  // Releases a job waiting for an answer and answers every later call at
  // once (Cancel, no message); for the window's destruction.
  void Shutdown();

  bool AskPassword(const std::string& Caption, const std::string& Prompt, TSecretBytes& Password) override;
  int Select(const TSelectionRequest& Request) override;
  void Error(const std::string& Text) override;

private:
  QPointer<QWidget> FWindow;
  TGuiThreadCall* FCalls;
};
