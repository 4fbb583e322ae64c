// The Restore / Stop and pause buttons, "Open selected file" and "Preview":
// the window hands the options to the engine and follows its run.
#include "restore/ui/AvRestoreMain.h"

#include "common/TextFilter.h"
#include "common/ui/HistoryCombo.h"
#include "common/ui/ShowMessageDlg.h"
#include "restore/engine/RestoreEngine.h"
#include "restore/RestoreTranslate.h"
#include "restore/ui/DirectoryPage.h"
#include "restore/ui/GuiRestoreQuery.h"
#include "restore/ui/ZipPage.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

namespace {
QString T(const char* Text) { return QString::fromStdString(TrRestore(Text)); }
}  // namespace

// Builds the options from the same snapshot that is saved as settings, then overlays the overwrite
// choice, the buffer size from the main program's settings and the log name. The zip page's mode
// replaces the saved mode. Otherwise names are collected only for "selected files", and the other
// modes leave SelectedNames empty.
TRestoreOptions TAvRestoreMain::CurrentOptions() const {
  TRestoreOptions o;
  ApplySettings(CurrentSettings(), o);
  // Checked in order: "always" wins, then "only older". With neither checked the value is omNever.
  o.Overwrite = rbAlways->isChecked() ? omAlways : rbOnlyOlder->isChecked() ? omOnlyOlder : omNever;
  o.BufferSize = FMainSettings.BufferSize;
  o.LogName = FLogName;
  if (ZipPageShown()) {
    o.Mode = FZipPage->Mode();
  } else if (o.Mode == rmSelectedFiles) {
    o.SelectedNames = FDirPage->SelectedNames();
  }
  return o;
}

// The same button starts and stops. While a run is going, a click only asks the engine to stop,
// and RunEnded later restores the idle state.
void TAvRestoreMain::RestoreClicked() {
  if (FRunning) {
    // Stop: the run notices it before the next file and ends by itself.
    FRunCompletes = false;
    FEngine->Stop();
    return;
  }
  // A zip load in progress is changing the list the run would restore.
  if (FEngine->Busy() || FZipPage->Loading()) return;
  // The options are read before the history combos are changed, so they reflect what was on screen
  // at the click.
  const TRestoreOptions options = CurrentOptions();
  AddToHistory(cbTarget, cbTarget->currentText().trimmed());
  if (ZipPageShown()) {
    AddToHistory(FZipPage->ArchiveCombo(), FZipPage->ArchiveCombo()->currentText().trimmed());
    // The engine is handed a pointer to the zip page's list, not a copy. This is why a start is
    // refused above while that list is still loading.
    FEngine->SetZipFileList(&FZipPage->FileList());
    // The other page's mode button is locked for the run. StartRun unlocks both if the start
    // fails, and RunEnded unlocks them at the end.
    btDirMode->setEnabled(false);
  } else {
    AddToHistory(FDirPage->edFolder, FDirPage->Source());
    btZipMode->setEnabled(false);
  }
  StartRun(options, false);
}

// Starts either a restore or an "open file" run for Name. If the engine refuses, only the mode
// buttons are re-enabled and FRunning stays false. On success the button turns into "Stop" and the
// poll timer runs until RunEnded stops it.
void TAvRestoreMain::StartRun(const TRestoreOptions& Options, bool OpenFile, const std::string& Name) {
  const bool started = OpenFile ? FEngine->StartOpenFile(Options, Name) : FEngine->Start(Options);
  if (!started) {
    btZipMode->setEnabled(true);
    btDirMode->setEnabled(true);
    return;
  }
  FRunning = true;
  // Only a restore counts as completing. An "open file" run, for example, leaves FRunCompletes
  // false.
  FRunCompletes = !OpenFile;
  btRestore->setText(T("Stop"));
  btRestore->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
  // A restore disables it when its run begins, after the questions.
  if (OpenFile) FDirPage->btOpen->setEnabled(false);
  laCount->clear();
  FRunPoll->start();
}

// Waits up to WaitMs for the engine to go idle. RunEnded clears FRunning, so it runs once per run
// even if this is called again.
void TAvRestoreMain::CheckRunEnded(unsigned WaitMs) {
  if (FRunning && FEngine->WaitIdle(WaitMs)) RunEnded();
}

// Returns every control changed by StartRun and RunEnded's callers to the idle state. The progress
// bar goes back to 0 of 100, and Pause goes back to its disabled "Pause" look. "Open selected
// file" is enabled only when the engine has a temp folder.
void TAvRestoreMain::RunEnded() {
  FRunPoll->stop();
  FEngine->Wait();
  FRunning = false;
  btRestore->setText(T("Restore"));
  btRestore->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  laFile->clear();
  laFile->setToolTip(QString());
  pbProgress->setRange(0, 100);
  pbProgress->setValue(0);
  btZipMode->setEnabled(true);
  btDirMode->setEnabled(true);
  btPause->setEnabled(false);
  SetPauseButton(false);
  FDirPage->btOpen->setEnabled(!FEngine->AvTempDir().empty());
  // A close deferred by closeEvent is queued rather than called, so it runs after this handler
  // returns, when FRunning is already false.
  if (FCloseRequested) QTimer::singleShot(0, this, &QWidget::close);
}

void TAvRestoreMain::PauseClicked() {
  if (!FRunning) return;
  // The new state comes from the engine's flag, not from the button, so button and engine cannot
  // drift apart.
  const bool paused = !FEngine->Paused();
  FEngine->SetPaused(paused);
  SetPauseButton(paused);
}

void TAvRestoreMain::SetPauseButton(bool Paused) {
  btPause->setToolTip(Paused ? T("Continue") : T("Pause"));
  btPause->setIcon(style()->standardIcon(Paused ? QStyle::SP_MediaPlay : QStyle::SP_MediaPause));
}

// Chooses one file: the current row if it is selected, else the first selected name in list order.
// For example, with rows 2 and 5 selected, a current row 5 gives row 5's name, while a current but
// unselected row 3 gives row 2's name.
void TAvRestoreMain::OpenFileClicked() {
  if (FRunning || FEngine->Busy()) return;
  const QModelIndex current = FDirPage->lvFiles->currentIndex();
  std::vector<std::string> names = FDirPage->SelectedNames();
  std::string name;
  if (current.isValid() && FDirPage->lvFiles->selectionModel()->isRowSelected(current.row(), QModelIndex()))
    name = FDirPage->lvFiles->model()->index(current.row(), 0).data().toString().toStdString();
  else if (!names.empty())
    name = names.front();
  // An empty name means that no row is selected.
  if (name.empty()) {
    ShowErrorText(T("No files selected!"));
    return;
  }
  StartRun(CurrentOptions(), true, name);
}

// A preview starts the engine directly. FRunning stays false, so the button keeps "Restore" and
// the poll timer is not started. Busy() is what keeps other starts out meanwhile.
void TAvRestoreMain::PreviewClicked() {
  if (FRunning || FEngine->Busy()) return;
  TRestoreOptions options = CurrentOptions();
  options.Preview = true;
  FEngine->StartPreview(options);
}
