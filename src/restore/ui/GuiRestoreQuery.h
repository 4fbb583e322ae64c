#pragma once
// TRestoreQuery for the AvRestore window. The driver thread calls it; every
// call is carried out on the GUI thread. Questions and messages block the
// driver until the user has answered; status updates are queued and
// coalesced, so a fast restore never waits for the window. The GUI thread
// never waits for the driver. Calls made on the GUI thread itself run at
// once.
#include "restore/RestoreQuery.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QTimer;
class QWidget;
class TGuiThreadCall;
class TShowFilePreview;
class TStatusWindow;

class TGuiRestoreQuery : public QObject, public TRestoreQuery {
  Q_OBJECT
public:
  // Window: parent of the dialogs, its caption their title.
  TGuiRestoreQuery(QWidget* Window, TStatusWindow& Status);
  ~TGuiRestoreQuery() override;

  // While the window closes: questions are answered No / Cancel and
  // messages are dropped, without showing anything.
  void SetUnattended(bool On) { FUnattended.store(On); }
  bool Unattended() const { return FUnattended.load(); }
  // Releases a driver waiting for an answer and answers every later call
  // at once (No / Cancel); for the window's destruction.
  void Shutdown();

  // Opens a restored file; the default is QDesktopServices::openUrl. Tests
  // put their own opener here (an empty function restores the default).
  void SetFileOpener(std::function<bool(const QString& Path)> Opener);

  bool Confirm(const std::string& text, bool defaultYes = true) override;
  TConfirmResult ConfirmCancel(const std::string& text) override;
  TPasswordAnswer Password(const TPasswordRequest& request) override;
  void Error(const std::string& text) override;
  void Information(const std::string& text) override;
  void ErrorListSummary(const std::string& summary, const std::vector<std::string>& lines) override;
  void CurrentFile(const std::string& text) override;
  void Progress(int percent) override;
  void ProgressMoving(bool moving) override;
  void CounterLine(const std::string& text) override;
  void RunningChanged(bool running) override;
  void StatusShow(const std::string& title, const std::string& text, bool withStop) override;
  void StatusText(const std::string& text) override;
  void StatusInfo(const std::string& text) override;
  bool StatusStopped() override;
  void StatusClose() override;
  void ShowPreview(const TRestorePreview& preview) override;
  bool OpenFile(const std::string& path) override;

signals:
  // Status panel of the window (GUI thread).
  void CurrentFileChanged(const QString& Text);
  void ProgressChanged(int Percent);
  void ProgressMovingChanged(bool Moving);
  void CounterChanged(const QString& Text);
  void RunningStateChanged(bool Running);
  // The status window of a scan was shown or closed.
  void StatusWindowChanged(bool Shown);

private:
  // Status values set by the driver and not yet shown.
  struct TStatusState {
    bool HasFile = false, HasPercent = false, HasMoving = false, HasCounter = false;
    bool HasStatusText = false, HasStatusInfo = false;
    QString File, Counter, StatusText, StatusInfo;
    int Percent = 0;
    bool Moving = false;
  };

  bool OnGuiThread() const;
  // Runs Work on the GUI thread and waits for it; false when it could not
  // run (shut down) and the caller's fallback stands.
  bool RunBlocking(const std::function<void()>& Work);
  // Runs Work on the GUI thread without waiting, after the status values
  // noted so far.
  void Post(std::function<void()> Work);
  // Notes a status value and schedules one update for all of them.
  void UpdateStatus(const std::function<void(TStatusState&)>& Set);
  TStatusState TakeStatus();
  void ApplyStatus(const TStatusState& State);
  void PollStatusWindow();
  QString Caption() const;

  QPointer<QWidget> FWindow;
  TStatusWindow& FStatus;
  TGuiThreadCall* FCalls;  // the blocking calls
  TShowFilePreview* FPreview = nullptr;
  QTimer* FStatusPoll;
  std::function<bool(const QString&)> FOpener;

  std::atomic<bool> FUnattended{false};
  std::atomic<bool> FStatusStopped{false};
  std::atomic<bool> FClosed{false};  // Shutdown was called

  std::mutex FLock;  // everything below
  bool FShutdown = false;
  TStatusState FState;
  bool FUpdatePosted = false;
};

// Engine texts break lines with "\r\n"; the window's labels want "\n".
QString DisplayText(const std::string& Text);
