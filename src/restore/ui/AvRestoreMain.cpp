/*
 * Builds the restore window and ties its controls to the engine. The constructor creates the
 * status window, then the query that reports through it, then the engine that asks that query;
 * after that it builds the widgets, keys and settings. Query signals drive the file label,
 * progress bar, counter and pause button, and button clicks call the window's slots. A 50 ms timer
 * notices the end of a run and finishes a close that had to wait. The first show queues
 * FinishStart, which loads the zip page or preselects files.
 */
#include "restore/ui/AvRestoreMain.h"
#include "common/ui/NamedWidget.h"

#include "common/TextFilter.h"
#include "common/VersionInfo.h"
#include "common/ui/FormHelpers.h"
#include "common/ui/HistoryCombo.h"
#include "common/ui/StatusWindow.h"
#include "restore/engine/RestoreEngine.h"
#include "restore/RestoreTranslate.h"
#include "restore/ui/DirectoryPage.h"
#include "restore/ui/FilterDialog.h"
#include "restore/ui/GuiRestoreQuery.h"
#include "restore/ui/ZipPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QAbstractItemView>
#include <QGroupBox>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
QString T(const char* Text) { return QString::fromStdString(TrRestore(Text)); }

}  // namespace

TAvRestoreMain::TAvRestoreMain(const TAvRestoreStart& Start, QWidget* Parent) : QMainWindow(Parent) {
  setObjectName("AvRestoreMain");
  // The filter lives as long as the window, and the filter dialog edits this object in place.
  FFilter = std::make_unique<TTextFilter>(true, true);
  FStatus = new TStatusWindow(this);
  FStatus->setObjectName("StatusWindow");
  // The query reports through the status window and the engine asks the query, so each must exist
  // before the next.
  FQuery = new TGuiRestoreQuery(this, *FStatus);
  FEngine = std::make_unique<TRestoreEngine>(*FQuery);
  FRunPoll = new QTimer(this);
  FRunPoll->setInterval(50);
  // Every 50 ms the end of a run is checked. A requested close goes through only once no run,
  // engine work or archive load remains.
  connect(FRunPoll, &QTimer::timeout, this, [this] {
    CheckRunEnded(0);
    if (FCloseRequested && !FRunning && !FEngine->Busy() && !FZipPage->Loading()) {
      FRunPoll->stop();
      close();
    }
  });

  // BuildWindow runs first because it creates the pages and controls that BuildKeys and the later
  // steps use.
  BuildWindow();
  BuildKeys();
  FIniName = Start.IniName;
  LoadSettings(Start.Args);
  PrepareForm(this);
}

TAvRestoreMain::~TAvRestoreMain() {
  // A driver waiting for an answer is released first; then the threads end.
  FQuery->Shutdown();
  FEngine->Stop();
  FEngine->Wait();
  // The zip page was handed the engine. It is therefore deleted here, while the engine still
  // exists, rather than later with the other child widgets.
  delete FZipPage;
  FZipPage = nullptr;
  FEngine.reset();
}

void TAvRestoreMain::BuildWindow() {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  auto* top = new QHBoxLayout;

  pcPages = Named(new QStackedWidget(central), "pcPages");
  FDirPage = new TDirectoryPage(pcPages);
  FZipPage = new TZipPage(*FEngine, pcPages);
  pcPages->addWidget(FDirPage);
  pcPages->addWidget(FZipPage);
  top->addWidget(pcPages, 1);

  // Destination and options shared by both pages.
  auto* options = new QVBoxLayout;
  auto* targetLabel = new QLabel(T("Restore to:"), central);
  options->addWidget(targetLabel);
  auto* targetRow = new QHBoxLayout;
  cbTarget = Named(new QComboBox(central), "cbTarget", T("Destination directory"));
  MakeHistoryCombo(cbTarget);
  cbTarget->setMinimumWidth(220);
  targetLabel->setBuddy(cbTarget);
  btTarget = Named(new QPushButton(central), "btTarget", T("Select where to restore files"));
  btTarget->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  targetRow->addWidget(cbTarget, 1);
  targetRow->addWidget(btTarget);
  options->addLayout(targetRow);

  auto* gbOverwrite = Named(new QGroupBox(T("Overwrite existing files"), central), "gbOverwrite");
  auto* ow = new QGridLayout(gbOverwrite);
  rbOnlyOlder = Named(new QRadioButton(T("Only older"), gbOverwrite), "rbOnlyOlder");
  btTimeCompare = Named(new QPushButton(gbOverwrite), "btTimeCompare", T("Settings for file comparison by timestamp"));
  btTimeCompare->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  btTimeCompare->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  rbAlways = Named(new QRadioButton(T("Always"), gbOverwrite), "rbAlways");
  rbNever = Named(new QRadioButton(T("Never"), gbOverwrite), "rbNever");
  // Never starts checked. The three radio buttons share the group box, so only one of them is on
  // at a time.
  rbNever->setChecked(true);
  ow->addWidget(rbOnlyOlder, 0, 0);
  ow->addWidget(btTimeCompare, 0, 1);
  ow->addWidget(rbAlways, 1, 0);
  ow->addWidget(rbNever, 2, 0);
  options->addWidget(gbOverwrite);

  cbReadOnly = Named(new QCheckBox(T("Overwrite write-protected files"), central), "cbReadOnly");
  cbReadOnly->setChecked(true);
  cbArchiveBit = Named(new QCheckBox(T("Reset archive bit"), central), "cbArchiveBit");
  cbCreationTime = Named(new QCheckBox(T("Restore creation time"), central), "cbCreationTime");
  options->addWidget(cbReadOnly);
  options->addWidget(cbArchiveBit);
  options->addWidget(cbCreationTime);

  auto* unpack = Named(new QGroupBox(T("Uncompress:"), central), "gbUnpack");
  gbUnpack = unpack;
  auto* up = new QHBoxLayout(unpack);
  cbUnpackGz = Named(new QCheckBox(T("gz/gze"), unpack), "cbUnpackGz");
  cbUnpackZip = Named(new QCheckBox(T("zip files"), unpack), "cbUnpackZip");
  up->addWidget(cbUnpackGz);
  up->addWidget(cbUnpackZip);
  options->addWidget(unpack);
  options->addStretch();
  top->addLayout(options);
  layout->addLayout(top, 1);

  // Status panel.
  auto* status = new QGridLayout;
  laFile = Named(new QLabel(central), "laFile");
  laFile->setTextFormat(Qt::PlainText);
  pbProgress = Named(new QProgressBar(central), "pbProgress");
  pbProgress->setRange(0, 100);
  pbProgress->setValue(0);
  pbProgress->setTextVisible(false);
  laCount = Named(new QLabel(central), "laCount");
  btPause = Named(new QPushButton(central), "btPause", T("Pause"));
  btPause->setEnabled(false);
  status->addWidget(laFile, 0, 0, 1, 2);
  status->addWidget(pbProgress, 1, 0);
  status->addWidget(btPause, 1, 1);
  status->addWidget(laCount, 2, 0, 1, 2);
  layout->addLayout(status);
  SetPauseButton(false);

  // Buttons.
  auto* buttons = new QHBoxLayout;
  btRestore = Named(new QPushButton(T("Restore"), central), "btRestore");
  btRestore->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  btRestore->setDefault(true);
  btZipMode = Named(new QPushButton(T("Zip mode"), central), "btZipMode", T("Switch to zip mode"));
  btDirMode = Named(new QPushButton(T("Directory mode"), central), "btDirMode", T("Switch to directory mode"));
  btAssoc = Named(new QPushButton(T("Associations"), central), "btAssoc", T("Set file associations"));
  btViewLog = Named(new QPushButton(T("Log"), central), "btViewLog", T("View Restore log"));
  btInfo = Named(new QPushButton(central), "btInfo", T("Info about the program"));
  btInfo->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
  btHelp = Named(new QPushButton(central), "btHelp", T("Program help"));
  btHelp->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
  btQuit = Named(new QPushButton(T("Quit"), central), "btQuit", T("Quit program and save settings"));
  buttons->addWidget(btRestore);
  buttons->addWidget(btZipMode);
  buttons->addWidget(btDirMode);
  buttons->addStretch();
  buttons->addWidget(btAssoc);
  buttons->addWidget(btViewLog);
  buttons->addWidget(btInfo);
  buttons->addWidget(btHelp);
  buttons->addWidget(btQuit);
  layout->addLayout(buttons);
  setCentralWidget(central);

  // Status reports of the engine.
  connect(FQuery, &TGuiRestoreQuery::CurrentFileChanged, this, [this](const QString& text) {
    laFile->setToolTip(text);
    // The path is elided in the middle to the progress bar's width, at least 100 pixels. The
    // tooltip keeps the full text.
    laFile->setText(laFile->fontMetrics().elidedText(text, Qt::ElideMiddle, qMax(pbProgress->width(), 100)));
  });
  connect(FQuery, &TGuiRestoreQuery::ProgressChanged, pbProgress, &QProgressBar::setValue);
  connect(FQuery, &TGuiRestoreQuery::ProgressMovingChanged, this,
          [this](bool moving) { pbProgress->setRange(0, moving ? 0 : 100); });
  connect(FQuery, &TGuiRestoreQuery::CounterChanged, laCount, &QLabel::setText);
  connect(FQuery, &TGuiRestoreQuery::RunningStateChanged, this, [this](bool running) {
    btPause->setEnabled(running);
    if (running) {
      // Opening a file from the directory page stays locked while a run is going.
      FDirPage->btOpen->setEnabled(false);
      SetPauseButton(FEngine->Paused());
    } else {
      SetPauseButton(false);
      // Unlike the timer's polls, which pass 0, this check may wait 100 ms.
      CheckRunEnded(100);
    }
  });

  // While a scan shows the status window, its Cancel stops it, not Restore.
  connect(FQuery, &TGuiRestoreQuery::StatusWindowChanged, btRestore,
          [this](bool shown) { btRestore->setEnabled(!shown); });

  connect(btRestore, &QPushButton::clicked, this, &TAvRestoreMain::RestoreClicked);
  connect(btPause, &QPushButton::clicked, this, &TAvRestoreMain::PauseClicked);
  connect(btTarget, &QPushButton::clicked, this, &TAvRestoreMain::SelectTarget);
  connect(btTimeCompare, &QPushButton::clicked, this, &TAvRestoreMain::TimeCompareClicked);
  connect(btZipMode, &QPushButton::clicked, this, [this] { ShowPage(true); });
  connect(btDirMode, &QPushButton::clicked, this, [this] { ShowPage(false); });
  connect(btAssoc, &QPushButton::clicked, this, &TAvRestoreMain::AssocClicked);
  connect(btViewLog, &QPushButton::clicked, this, &TAvRestoreMain::ViewLogClicked);
  connect(btInfo, &QPushButton::clicked, this, &TAvRestoreMain::InfoClicked);
  connect(btHelp, &QPushButton::clicked, this, &TAvRestoreMain::HelpClicked);
  // Quit goes through close and so through closeEvent, just like the window's own close button.
  connect(btQuit, &QPushButton::clicked, this, &QWidget::close);
  connect(cbUnpackZip, &QCheckBox::toggled, this, &TAvRestoreMain::UnpackZipChanged);
  connect(FDirPage, &TDirectoryPage::SourceChanged, this, &TAvRestoreMain::SourceChanged);
  connect(FDirPage, &TDirectoryPage::OpenFileRequested, this, &TAvRestoreMain::OpenFileClicked);
  connect(FDirPage->btFilter, &QPushButton::clicked, this, &TAvRestoreMain::FilterClicked);
  connect(FDirPage->btPreview, &QPushButton::clicked, this, &TAvRestoreMain::PreviewClicked);
  // The counter line shows the zip page's selection while no run counts.
  connect(FZipPage, &TZipPage::SelectionChanged, this, [this](const QString& line) {
    // While a run counts, the run's own counter keeps the label.
    if (!FRunning) laCount->setText(line);
  });
  // The zip page reads the destination only when it needs it, so later edits of the combo take
  // effect.
  FZipPage->SetTargetProvider([this] { return cbTarget->currentText(); });

  FFilterDialog = new TFilterDialog(this);
  resize(980, 640);
}

void TAvRestoreMain::BuildKeys() {
  // Each shortcut belongs to the window, so it works whichever page or control has the focus.
  auto key = [this](const QKeySequence& seq, auto slot) {
    auto* s = new QShortcut(seq, this);
    connect(s, &QShortcut::activated, this, slot);
  };
  // Ctrl+A checks everything on the page that is shown, and Ctrl+N unchecks it.
  key(QKeySequence(Qt::CTRL | Qt::Key_A), [this] {
    if (ZipPageShown())
      FZipPage->SelectAllEntries(true);
    else
      FDirPage->SelectAllFiles(true);
  });
  key(QKeySequence(Qt::CTRL | Qt::Key_N), [this] {
    if (ZipPageShown())
      FZipPage->SelectAllEntries(false);
    else
      FDirPage->SelectAllFiles(false);
  });
  // F5 rereads the archives on the zip page, or refreshes the directory page.
  key(QKeySequence(Qt::Key_F5), [this] {
    if (ZipPageShown())
      FZipPage->LoadArchives();
    else
      FDirPage->Refresh();
  });
  key(QKeySequence(Qt::Key_F1), [this] { HelpClicked(); });
  // Lists and trees take Ctrl+A for their own selection; the window's keys
  // (check or select everything of the page) come first.
  for (QAbstractItemView* view : findChildren<QAbstractItemView*>()) view->installEventFilter(this);
}

bool TAvRestoreMain::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::ShortcutOverride) {
    const auto* key = static_cast<QKeyEvent*>(Event);
    // Only Ctrl on its own is caught; Ctrl+Shift+A and similar keys still reach the view.
    if (key->modifiers() == Qt::ControlModifier && (key->key() == Qt::Key_A || key->key() == Qt::Key_N))
      return true;  // not accepted: the shortcut fires
  }
  return QMainWindow::eventFilter(Watched, Event);
}

bool TAvRestoreMain::ZipPageShown() const { return pcPages->currentWidget() == FZipPage; }

void TAvRestoreMain::ShowPage(bool Zip) {
  pcPages->setCurrentWidget(Zip ? static_cast<QWidget*>(FZipPage) : FDirPage);
  btZipMode->setVisible(!Zip);
  btDirMode->setVisible(Zip);
  // The zip page restores entries with the times stored in the archive.
  cbCreationTime->setVisible(!Zip && !FDirPage->ZipSource());
  // The unpack options hide in the same cases, matching SourceChanged.
  gbUnpack->setVisible(!Zip && !FDirPage->ZipSource());
  laCount->clear();
  UpdateCaption();
  // Each switch of pages passes the directory page's source on to the zip page.
  FZipPage->SetLastSourceDir(FDirPage->Source());
  // Before the first show no archives load. FinishStart calls this again once FStarted is set.
  if (Zip && FStarted && !FZipPage->Loaded() && !FZipPage->Loading()) {
    // A load that fails opens the archive dialog when it has ended.
    if (FZipPage->ArchiveCombo()->currentText().trimmed().isEmpty() || !FZipPage->LoadArchives(true))
      FZipPage->SelectArchive();
  }
}

void TAvRestoreMain::UpdateCaption() {
  const QString base = ZipPageShown() ? T("Restore files from zip archive") : T("Restore files from backup");
  // The title is the page's base text, then the bitness suffix, then the version in parentheses.
  setWindowTitle(base + QString::fromStdString(BitnessSuffix() + " (" + VersionText(3) + ")"));
}

void TAvRestoreMain::UpdateFilterDisplay() {
  FDirPage->edFilter->setText(FilterDisplayText(*FFilter));
  // The regular-expression marker shows only for a regular filter that is switched on.
  FDirPage->laRegular->setVisible(FFilter->Regular() && FFilter->Mode() != fmOff);
}

void TAvRestoreMain::SourceChanged(const QString&) {
  // A zip source restores entries: no unpacking of files, no creation time.
  const bool zip = FDirPage->ZipSource();
  // While the zip page is shown, ShowPage sets these controls when the directory page comes back.
  if (!ZipPageShown()) {
    gbUnpack->setVisible(!zip);
    cbCreationTime->setVisible(!zip);
  }
}

// The check is inverted: with zip unpacking off, the directory page shows zip files as folders.
void TAvRestoreMain::UnpackZipChanged() { FDirPage->SetZipAsFolders(!cbUnpackZip->isChecked()); }

void TAvRestoreMain::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  // Queued with a zero timeout, so the start work runs after the window is on screen.
  // FinishStart's own check keeps a second show from repeating it.
  if (!FStarted) QTimer::singleShot(0, this, &TAvRestoreMain::FinishStart);
}

void TAvRestoreMain::FinishStart() {
  if (FStarted) return;
  FStarted = true;
  // The zip page shown at start loads its archives now.
  if (ZipPageShown()) {
    // Any earlier ShowPage ran before FStarted was set and skipped loading; this call does the
    // loading.
    ShowPage(true);
  } else if (!FPreselect.empty()) {
    FDirPage->Preselect(FPreselect);
    FDirPage->lvFiles->setFocus();
  }
  // Brings the window to the front and gives it the focus once the start work is done.
  raise();
  activateWindow();
}

QPoint TAvRestoreMain::BelowOf(const QWidget* Control) const {
  // Returns the control's bottom-left corner in screen coordinates, where popups and messages are
  // placed.
  return Control->mapToGlobal(QPoint(0, Control->height()));
}
