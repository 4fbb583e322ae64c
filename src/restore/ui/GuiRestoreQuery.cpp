/*
 * Connects a restore driver thread to the GUI thread. Questions and messages go through
 * FCalls->RunBlocking and wait for the user, while Post sends other work as a queued call that the
 * caller does not wait for. Status values are merged into FState under FLock and shown by a single
 * queued ApplyStatus. Each path first takes the pending status, so values noted before a call
 * reach the screen before that call's own work. Shutdown sets flags so that later calls from the
 * driver return their defaults at once. A timer copies the status window's stop button into an
 * atomic flag, which StatusStopped reads.
 */
#include "restore/ui/GuiRestoreQuery.h"

#include "common/ui/GuiThreadCall.h"
#include "common/ui/SharedDialogs.h"
#include "common/ui/ShowMessageDlg.h"
#include "common/ui/StatusWindow.h"
#include "restore/ui/FilePreviewDialog.h"
#include "restore/ui/PasswordDialog.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWidget>

// Only "\r\n" pairs are replaced, so "a\r\nb" becomes "a\nb" and a lone "\r" stays as it is.
QString DisplayText(const std::string& Text) {
  QString s = QString::fromStdString(Text);
  s.replace("\r\n", "\n");
  return s;
}

TGuiRestoreQuery::TGuiRestoreQuery(QWidget* Window, TStatusWindow& Status)
    : QObject(Window), FWindow(Window), FStatus(Status), FCalls(new TGuiThreadCall(this)),
      FStatusPoll(new QTimer(this)) {
  // The status window's "Cancel" is read by the driver between entries.
  FStatusPoll->setInterval(50);
  // Each tick copies the window's stop state into an atomic, so the driver thread never reads the
  // widget. The timer runs only between StatusShow and StatusClose.
  connect(FStatusPoll, &QTimer::timeout, this, &TGuiRestoreQuery::PollStatusWindow);
}

TGuiRestoreQuery::~TGuiRestoreQuery() { Shutdown(); }

// The flags are set first so StatusStopped reports true at once. FShutdown is set under FLock so
// that no new call or update is queued after it, and FCalls->Shutdown runs last to release a
// waiting driver.
void TGuiRestoreQuery::Shutdown() {
  // Scans polling the status window end as well.
  FStatusStopped.store(true);
  FClosed.store(true);
  {
    std::lock_guard<std::mutex> lock(FLock);
    FShutdown = true;
  }
  FCalls->Shutdown();
}

void TGuiRestoreQuery::SetFileOpener(std::function<bool(const QString&)> Opener) { FOpener = std::move(Opener); }

bool TGuiRestoreQuery::OnGuiThread() const { return QThread::currentThread() == thread(); }

// On the GUI thread nothing is taken, so pending status stays in FState for the next update. From
// the driver, a shut-down query returns false without running Work.
bool TGuiRestoreQuery::RunBlocking(const std::function<void()>& Work) {
  if (OnGuiThread()) return FCalls->RunBlocking(Work);
  TStatusState before;
  {
    std::lock_guard<std::mutex> lock(FLock);
    if (FShutdown) return false;
    before = TakeStatus();
  }
  // The status noted before the question is shown first, so that the
  // question appears with the current file on screen.
  return FCalls->RunBlocking([this, before, Work] {
    ApplyStatus(before);
    Work();
  });
}

// On the GUI thread the pending status is applied and Work runs at once. From the driver it is
// queued behind the status taken here, so for example StatusClose follows the last StatusText.
void TGuiRestoreQuery::Post(std::function<void()> Work) {
  TStatusState before;
  if (OnGuiThread()) {
    {
      std::lock_guard<std::mutex> lock(FLock);
      before = TakeStatus();
    }
    ApplyStatus(before);
    Work();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(FLock);
    // Calls already queued before Shutdown still run, but nothing new is posted.
    if (FShutdown) return;
    before = TakeStatus();
  }
  QMetaObject::invokeMethod(
      this,
      [this, before, Work = std::move(Work)] {
        ApplyStatus(before);
        Work();
      },
      Qt::QueuedConnection);
}

// Called with FLock held.
TGuiRestoreQuery::TStatusState TGuiRestoreQuery::TakeStatus() {
  TStatusState state = FState;
  // Resetting clears every Has flag, so each noted value is applied only once.
  FState = TStatusState();
  return state;
}

// If the driver calls Progress(10), Progress(20) and CurrentFile("a") before the GUI thread runs,
// only the first call posts. The others just overwrite FState, and one ApplyStatus then shows 20
// and "a".
void TGuiRestoreQuery::UpdateStatus(const std::function<void(TStatusState&)>& Set) {
  if (OnGuiThread()) {
    TStatusState state;
    {
      std::lock_guard<std::mutex> lock(FLock);
      Set(FState);
      state = TakeStatus();
    }
    ApplyStatus(state);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(FLock);
    if (FShutdown) return;
    Set(FState);
    // One update on its way carries every value noted until it runs.
    if (FUpdatePosted) return;
    FUpdatePosted = true;
  }
  QMetaObject::invokeMethod(
      this,
      [this] {
        TStatusState state;
        {
          std::lock_guard<std::mutex> lock(FLock);
          // The flag is cleared under the lock in the same step as the take, so a value set right
          // after this posts a new update instead of being lost.
          FUpdatePosted = false;
          state = TakeStatus();
        }
        ApplyStatus(state);
      },
      Qt::QueuedConnection);
}

// Only fields with their Has flag set are applied; a state already taken by Post or RunBlocking
// applies nothing.
void TGuiRestoreQuery::ApplyStatus(const TStatusState& State) {
  if (State.HasFile) emit CurrentFileChanged(State.File);
  if (State.HasMoving) emit ProgressMovingChanged(State.Moving);
  if (State.HasPercent) emit ProgressChanged(State.Percent);
  if (State.HasCounter) emit CounterChanged(State.Counter);
  if (State.HasStatusText) FStatus.SetStatus(State.StatusText);
  if (State.HasStatusInfo) FStatus.SetInfo(State.StatusInfo);
}

void TGuiRestoreQuery::PollStatusWindow() {
  // This only ever sets the flag; StatusShow clears it for the next scan.
  if (FStatus.Stopped()) FStatusStopped.store(true);
}

// The QPointer is null once the window is gone, and then the title is empty.
QString TGuiRestoreQuery::Caption() const { return FWindow ? FWindow->windowTitle() : QString(); }

bool TGuiRestoreQuery::Confirm(const std::string& text, bool defaultYes) {
  bool answer = false;
  RunBlocking([&] {
    // When unattended or shut down, the answer stays false whatever defaultYes says.
    if (!Unattended()) answer = ConfirmAt(DefaultMsgPos, DisplayText(text), defaultYes ? mbYes : mbNo);
  });
  return answer;
}

TConfirmResult TGuiRestoreQuery::ConfirmCancel(const std::string& text) {
  TConfirmResult answer = crCancel;
  RunBlocking([&] {
    if (Unattended()) return;
    const int r = ConfirmCancelAt(DefaultMsgPos, DisplayText(text));
    // Any result other than mrYes or mrNo, such as the close box, counts as crCancel.
    answer = r == mrYes ? crYes : r == mrNo ? crNo : crCancel;
  });
  return answer;
}

TPasswordAnswer TGuiRestoreQuery::Password(const TPasswordRequest& request) {
  TPasswordAnswer answer;
  RunBlocking([&] {
    if (Unattended()) return;
    // The dialog lives only for this call, and its destructor clears the field.
    TPasswordDialog dialog(FWindow);
    answer.Result = dialog.Execute(Caption(), DisplayText(request.Prompt), request.AllowSkip, answer.Password);
  });
  return answer;
}

void TGuiRestoreQuery::Error(const std::string& text) {
  RunBlocking([&] {
    if (!Unattended()) ShowErrorText(DisplayText(text));
  });
}

void TGuiRestoreQuery::Information(const std::string& text) {
  RunBlocking([&] {
    if (!Unattended()) ShowInfoText(DisplayText(text));
  });
}

void TGuiRestoreQuery::ErrorListSummary(const std::string& summary, const std::vector<std::string>& lines) {
  RunBlocking([&] {
    if (Unattended()) return;
    QStringList details;
    for (const std::string& line : lines) details << DisplayText(line);
    ShowDetailInfo(DefaultMsgPos, Caption(), DisplayText(summary), details, 1);
  });
}

void TGuiRestoreQuery::CurrentFile(const std::string& text) {
  const QString t = QString::fromStdString(text);
  // Capturing by reference is fine because Set runs inside UpdateStatus, before t goes out of
  // scope.
  UpdateStatus([&](TStatusState& s) {
    s.HasFile = true;
    s.File = t;
  });
}

void TGuiRestoreQuery::Progress(int percent) {
  // Values are clamped, so 130 becomes 100 and -5 becomes 0.
  const int p = percent < 0 ? 0 : percent > 100 ? 100 : percent;
  UpdateStatus([&](TStatusState& s) {
    s.HasPercent = true;
    s.Percent = p;
  });
}

void TGuiRestoreQuery::ProgressMoving(bool moving) {
  UpdateStatus([&](TStatusState& s) {
    s.HasMoving = true;
    s.Moving = moving;
  });
}

void TGuiRestoreQuery::CounterLine(const std::string& text) {
  const QString t = QString::fromStdString(text);
  UpdateStatus([&](TStatusState& s) {
    s.HasCounter = true;
    s.Counter = t;
  });
}

void TGuiRestoreQuery::RunningChanged(bool running) {
  Post([this, running] { emit RunningStateChanged(running); });
}

void TGuiRestoreQuery::StatusShow(const std::string& title, const std::string& text, bool withStop) {
  // Reset before posting, so a stop from an earlier scan does not end this one; Shutdown still
  // forces StatusStopped to true.
  FStatusStopped.store(false);
  const QString t = DisplayText(title), s = DisplayText(text);
  Post([this, t, s, withStop] {
    emit StatusWindowChanged(true);
    FStatus.ShowStatus(DefaultMsgPos, t, 10, withStop, s);
    FStatusPoll->start();
  });
}

void TGuiRestoreQuery::StatusText(const std::string& text) {
  const QString t = DisplayText(text);
  UpdateStatus([&](TStatusState& s) {
    s.HasStatusText = true;
    s.StatusText = t;
  });
}

void TGuiRestoreQuery::StatusInfo(const std::string& text) {
  const QString t = DisplayText(text);
  UpdateStatus([&](TStatusState& s) {
    s.HasStatusInfo = true;
    s.StatusInfo = t;
  });
}

bool TGuiRestoreQuery::StatusStopped() {
  // A caller on the GUI thread reads the window directly instead of waiting for a timer tick.
  if (OnGuiThread()) PollStatusWindow();
  // Also true when unattended or shut down, so scans end in those cases too.
  return FStatusStopped.load() || FUnattended.load() || FClosed.load();
}

void TGuiRestoreQuery::StatusClose() {
  Post([this] {
    FStatusPoll->stop();
    FStatus.HideStatus();
    emit StatusWindowChanged(false);
  });
}

void TGuiRestoreQuery::ShowPreview(const TRestorePreview& preview) {
  RunBlocking([&] {
    if (Unattended()) return;
    // One dialog serves every preview of the session.
    if (!FPreview) FPreview = new TShowFilePreview(FWindow);
    FPreview->Execute(preview);
  });
}

bool TGuiRestoreQuery::OpenFile(const std::string& path) {
  bool opened = false;
  RunBlocking([&] {
    if (Unattended()) return;
    const QString file = QString::fromStdString(path);
    // opened stays false when unattended or shut down, and an empty FOpener falls back to openUrl.
    opened = FOpener ? FOpener(file) : QDesktopServices::openUrl(QUrl::fromLocalFile(file));
  });
  return opened;
}
