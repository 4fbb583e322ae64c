// "Start backup", "Edit backup task" and the log buttons: the window hands
// the shown group to a job and follows it.
#include "starter/ui/AvStarterMain.h"

#include "common/ProcessValues.h"
#include "common/VersionInfo.h"
#include "common/base/SafeFormat.h"
#include "common/fs/FileUtils.h"
#include "common/ui/FileChooser.h"
#include "common/ui/ShowHelp.h"
#include "common/ui/ShowMemo.h"
#include "common/ui/ShowMessageDlg.h"
#include "starter/StarterLogs.h"
#include "starter/ui/ApplicationsDialog.h"
#include "starter/ui/AvStarterState.h"
#include "starter/ui/GuiStarterQuery.h"
#include "starter/ui/StarterText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {
// The viewer's buttons for the starter's logs: all but "Delete".
constexpr TShowDlgButtons LogButtons = 253;

QString LogFilter() {
  return QString::fromStdString(SafeFormat(TrS("Log files|*.%s|all|*.*"), {std::string("log")}));
}

void ShowLog(const QString& Title, const std::string& File) {
  ShowTextFile(Title, QString::fromStdString(File), TrQ("Previous section"), TrQ("Next section"), "Arcavo -",
               TrQ("Previous error"), TrQ("Next error"), "  *** ", LogFilter(), DefaultMsgPos, 0, stModal, LogButtons,
               TPrinterSettings());
}
}  // namespace

bool TAvStarterMain::Running() const { return S->Job.Busy() || FRunActive; }

void TAvStarterMain::StartClicked() {
  if (Running() || FTaskIndex < 0) return;
  StoreGroup();
  SaveSettings();
  // The job works on a copy: the window may change the group meanwhile.
  const TTaskProperties group = S->Group(FTaskIndex);
  StartJob([this, group] { S->Run->RunGroup(group); });
}

void TAvStarterMain::EditTaskClicked() {
  if (Running() || FTaskIndex < 0) return;
  StoreGroup();
  const TTaskProperties group = S->Group(FTaskIndex);
  if (group.Tasks.empty()) {
    ShowErrorText(TrQ("No backup tasks specified!"));
    return;
  }
  const int entry = lvTasks->currentRow();
  StartJob([this, group, entry] { S->Run->EditTask(group, entry); });
}

void TAvStarterMain::StartJob(std::function<void()> Work) {
  S->Env.Caption = windowTitle().toStdString();
  S->Run = std::make_unique<TGroupRun>(*FQuery, S->Env, true);
  SetRunning(true);
  // The end reaches the window through its event queue.
  const bool started = S->Job.Start(std::move(Work), [this] {
    QMetaObject::invokeMethod(this, [this] { SetRunning(false); }, Qt::QueuedConnection);
  });
  if (!started) SetRunning(false);
}

// While a job runs, the window's actions wait; the window stays responsive.
void TAvStarterMain::SetRunning(bool On) {
  FRunActive = On;
  if (!On) S->Job.Wait();
  for (QWidget* w : {static_cast<QWidget*>(btStart), static_cast<QWidget*>(btEditTask),
                     static_cast<QWidget*>(cbTasks), static_cast<QWidget*>(btAddGroup),
                     static_cast<QWidget*>(btEditGroups), static_cast<QWidget*>(btApplications)})
    w->setEnabled(!On);
  if (!On) emit RunEnded();
  if (!On && FCloseRequested) close();
}

void TAvStarterMain::ShowBackupLogClicked() {
  if (FTaskIndex < 0) return;
  StoreGroup();
  const TLogLocation log =
      BackupLogOf(S->Group(FTaskIndex), lvTasks->currentRow(), edLogDir->text().trimmed().toStdString());
  std::string name = log.Name;
  if (log.Lookup == llNotAvailable) {
    ShowErrorAt(BelowOf(btShowLog), TrQ("Log not available"));
    return;
  }
  if (log.Lookup == llMissing) {
    TFileRequest request;
    request.Title = TrQ("Select log file");
    request.Dir = QString::fromStdString(log.StartFolder);
    request.Filters = NameFilters(LogFilter());
    QString chosen;
    if (!FileChooser().OpenFile(this, request, chosen)) return;
    name = chosen.toStdString();
    if (!FileExists(name)) {
      ShowErrorAt(BelowOf(btShowLog), QString::fromStdString(LogNotFoundText(name)));
      return;
    }
  }
  ShowLog(QString::fromStdString(LoadProgramVersion("AvStarter").NameWithVersion), name);
}

void TAvStarterMain::ShowStarterLogClicked() {
  if (!FileExists(S->Location.LogName)) {
    ShowErrorAt(BelowOf(btStarterLog), QString::fromStdString(LogNotFoundText(S->Location.LogName)));
    return;
  }
  ShowLog("AvStarter", S->Location.LogName);
}

void TAvStarterMain::ApplicationsClicked() {
  if (FTaskIndex < 0) return;
  StoreGroup();
  FApplications->Execute(S->Group(FTaskIndex));
}

// Starting and the account belong to "Starting a group", the rest of the
// window to "Groups".
void TAvStarterMain::HelpClicked() {
  const QWidget* focus = focusWidget();
  const bool run = focus == btStart || focus == btApplications;
  ShowHelp(run ? "av-starter.html#run" : "av-starter.html#groups");
}
