/*
 * Builds the directory page. The source combo drives a folder tree and a file list, and both
 * models share one archive cache. A group of radio buttons switches a stacked page per restore
 * mode, and a filter row is shared by two of the modes. Every source change goes through
 * ShowFolder, which syncs combo, tree and list, hides what a zip source cannot offer and emits
 * SourceChanged. Mode changes go through ModeClicked or SetMode into UpdateModeControls, which
 * uses the mode number as the stacked page index. Dates are exchanged as day numbers counted from
 * 1899-12-30.
 */
#include "restore/ui/DirectoryPage.h"
#include "common/ui/NamedWidget.h"

#include "common/ui/HistoryCombo.h"
#include "common/ui/LocaleDisplay.h"
#include "common/ui/ShowMessageDlg.h"
#include "restore/RestoreOptions.h"
#include "restore/RestoreTranslate.h"
#include "restore/zip/ZipSource.h"
#include "restore/ui/FolderModels.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
QString T(const char* Text) { return QString::fromStdString(TrRestore(Text)); }
// Day 0 of the day numbers. Day 1 is 1899-12-31, and day 2 is 1900-01-01.
const QDate DayZero(1899, 12, 30);

// Sets the object name, and a tooltip only when a hint is given.
QPushButton* Button(QWidget* Parent, const char* Name, const QString& Caption, const QString& Hint = QString()) {
  auto* b = new QPushButton(Caption, Parent);
  b->setObjectName(Name);
  if (!Hint.isEmpty()) b->setToolTip(Hint);
  return b;
}

}  // namespace

QDate DateOfDayNumber(int Day) { return DayZero.addDays(Day); }
// The inverse of DateOfDayNumber. For example, 1900-01-01 gives 2, and a date before 1899-12-30
// gives a negative number.
int DayNumberOfDate(const QDate& Date) { return static_cast<int>(DayZero.daysTo(Date)); }

TDirectoryPage::TDirectoryPage(QWidget* Parent) : QWidget(Parent) {
  setObjectName("DirectoryPage");
  // Both models get the same archive cache, which Refresh clears before a reload.
  FTree = new TFolderTreeModel(FArchives, this);
  FFiles = new TFolderFilesModel(FArchives, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  // Source: combo with history, folder tree and file list.
  auto* sourceRow = new QHBoxLayout;
  auto* sourceLabel = new QLabel(T("Backup directory:"), this);
  edFolder = Named(new QComboBox(this), "edFolder", T("Directory or zip archive to restore from"));
  MakeHistoryCombo(edFolder);
  edFolder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  sourceLabel->setBuddy(edFolder);
  sourceRow->addWidget(sourceLabel);
  sourceRow->addWidget(edFolder, 1);
  layout->addLayout(sourceRow);

  auto* split = new QSplitter(Qt::Horizontal, this);
  split->setObjectName("spSource");
  tvFolders = Named(new QTreeView(split), "tvFolders", T("Select the backup directory"));
  tvFolders->setModel(FTree);
  tvFolders->setHeaderHidden(true);
  tvFolders->setUniformRowHeights(true);
  lvFiles = Named(new QTreeView(split), "lvFiles", T("Files of the backup directory"));
  lvFiles->setModel(FFiles);
  lvFiles->setRootIsDecorated(false);
  lvFiles->setUniformRowHeights(true);
  // Whole-row selection lets selectedRows in SelectedNames see each picked entry once.
  lvFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvFiles->header()->setStretchLastSection(false);
  // The name column takes the spare width; the other two columns fit their content.
  lvFiles->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  lvFiles->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  lvFiles->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  // The tree gets two parts of the width and the file list three.
  split->setStretchFactor(0, 2);
  split->setStretchFactor(1, 3);
  layout->addWidget(split, 1);

  // Modes and their pages.
  auto* modeRow = new QHBoxLayout;
  auto* gbMode = Named(new QGroupBox(T("Restore from"), this), "gbMode");
  auto* modeLayout = new QVBoxLayout(gbMode);
  rbSelected = Named(new QRadioButton(T("selected files"), gbMode), "rbSelected");
  rbWholeDir = Named(new QRadioButton(T("whole directory"), gbMode), "rbWholeDir");
  rbSchedule = Named(new QRadioButton(T("files from schedule"), gbMode), "rbSchedule");
  auto* modes = new QButtonGroup(this);
  // The button ids are the mode numbers, and these equal the stacked page indices. The pages are
  // therefore added below in the order selected files, whole directory, schedule.
  modes->addButton(rbSelected, rmSelectedFiles);
  modes->addButton(rbWholeDir, rmWholeDirectory);
  modes->addButton(rbSchedule, rmSchedule);
  modeLayout->addWidget(rbSelected);
  modeLayout->addWidget(rbWholeDir);
  modeLayout->addWidget(rbSchedule);
  modeLayout->addStretch();
  modeRow->addWidget(gbMode);

  pcModes = Named(new QStackedWidget(this), "pcModes");
  // "selected files"
  auto* selPage = new QWidget(pcModes);
  auto* selLayout = new QVBoxLayout(selPage);
  // Both the button and a double-click only emit OpenFileRequested. The main window decides when
  // the button is enabled.
  btOpen = Button(selPage, "btOpen", T("Open selected file"), T("Open selected file"));
  btSelectAll = Button(selPage, "btSelectFiles", T("Select all"), T("Select all files (Ctrl+A)"));
  btDeselectAll = Button(selPage, "btDeselectFiles", T("Deselect all"), T("Deselect all files (Ctrl+N)"));
  // The buttons at their own width in one row, what to do below them.
  auto* selButtons = new QHBoxLayout;
  selButtons->addWidget(btOpen);
  selButtons->addWidget(btSelectAll);
  selButtons->addWidget(btDeselectAll);
  selButtons->addStretch();
  selLayout->addLayout(selButtons);
  auto* selHint = new QLabel(T("Select the files to restore in the list above; Ctrl and Shift add to the selection."),
                             selPage);
  selHint->setObjectName("laSelectedHint");
  selHint->setWordWrap(true);
  selLayout->addWidget(selHint);
  selLayout->addStretch();
  pcModes->addWidget(selPage);

  // "whole directory"
  auto* dirPage = new QWidget(pcModes);
  auto* dirLayout = new QVBoxLayout(dirPage);
  cbSubDirs = Named(new QCheckBox(T("Include subdirectories"), dirPage), "cbSubDirs");
  // Checked by default; LoadSettings replaces it with the saved value.
  cbSubDirs->setChecked(true);
  cbEmptyDirs = Named(new QCheckBox(T("Restore empty subdirectories"), dirPage), "cbEmptyDirs");
  dirLayout->addWidget(cbSubDirs);
  dirLayout->addWidget(cbEmptyDirs);
  gbBakCopies = Named(new QGroupBox(T("Security copies created on backup"), dirPage), "gbBakCopies");
  auto* bak = new QGridLayout(gbBakCopies);
  rbBakIgnore = Named(new QRadioButton(T("Ignore"), gbBakCopies), "rbBakIgnore");
  rbBakExclude = Named(new QRadioButton(T("Exclude"), gbBakCopies), "rbBakExclude");
  rbBakInclude = Named(new QRadioButton(T("Include"), gbBakCopies), "rbBakInclude");
  auto* bakModes = new QButtonGroup(this);
  bakModes->addButton(rbBakIgnore, bmIgnore);
  bakModes->addButton(rbBakExclude, bmExclude);
  bakModes->addButton(rbBakInclude, bmInclude);
  // "Ignore" by default, so EnableBakControls at the end of the constructor starts with the suffix
  // and date disabled.
  rbBakIgnore->setChecked(true);
  auto* bakRadios = new QHBoxLayout;
  bakRadios->addWidget(rbBakIgnore);
  bakRadios->addWidget(rbBakExclude);
  bakRadios->addWidget(rbBakInclude);
  // Row 0 holds the three radios across all columns, and row 1 holds the suffix label, field and
  // "Default". Row 2 holds the date label across all columns, and row 3 the date and "Today" in
  // columns 1 and 2.
  bak->addLayout(bakRadios, 0, 0, 1, 3);
  auto* suffixLabel = new QLabel(T("Filename suffix"), gbBakCopies);
  edtBakSuffix = Named(new QLineEdit(DefaultBakSuffix, gbBakCopies), "edtBakSuffix");
  suffixLabel->setBuddy(edtBakSuffix);
  btBakDefault = Button(gbBakCopies, "btBakDefault", T("Default"), T("Use default placeholder"));
  bak->addWidget(suffixLabel, 1, 0);
  bak->addWidget(edtBakSuffix, 1, 1);
  bak->addWidget(btBakDefault, 1, 2);
  auto* bakDateLabel = new QLabel(T("Restore the latest version of each file relative to a given date"), gbBakCopies);
  bakDateLabel->setWordWrap(true);
  dtpBakDate = Named(new QDateEdit(QDate::currentDate(), gbBakCopies), "dtpBakDate");
  dtpBakDate->setCalendarPopup(true);
  ShowLocaleDate(dtpBakDate);
  bakDateLabel->setBuddy(dtpBakDate);
  btBakToday = Button(gbBakCopies, "btBakToday", T("Today"), T("Set to today"));
  bak->addWidget(bakDateLabel, 2, 0, 1, 3);
  bak->addWidget(dtpBakDate, 3, 1);
  bak->addWidget(btBakToday, 3, 2);
  dirLayout->addWidget(gbBakCopies);
  dirLayout->addStretch();
  pcModes->addWidget(dirPage);

  // "files from schedule"
  auto* schedPage = new QWidget(pcModes);
  auto* sched = new QGridLayout(schedPage);
  auto* heading = new QLabel(T("Restore the latest version of each file relative to a given date"), schedPage);
  heading->setWordWrap(true);
  sched->addWidget(heading, 0, 0, 1, 3);
  auto* dateLabel = new QLabel(T("Date:"), schedPage);
  dtpRest = Named(new QDateEdit(QDate::currentDate(), schedPage), "dtpRest");
  dtpRest->setCalendarPopup(true);
  ShowLocaleDate(dtpRest);
  dateLabel->setBuddy(dtpRest);
  btRestToday = Button(schedPage, "btRestToday", T("Today"), T("Set to today"));
  sched->addWidget(dateLabel, 1, 0);
  sched->addWidget(dtpRest, 1, 1);
  sched->addWidget(btRestToday, 1, 2);
  auto* maskLabel = new QLabel(T("Scan only matching subdirectories:"), schedPage);
  edDirFilter = Named(new QLineEdit(DefaultSubDirMask, schedPage), "edDirFilter", T("(e.g. BD* or ?\?)"));
  edDirFilter->setPlaceholderText(T("(e.g. BD* or ?\?)"));
  maskLabel->setBuddy(edDirFilter);
  sched->addWidget(maskLabel, 2, 0);
  sched->addWidget(edDirFilter, 2, 1);
  // The field holds a mask from the start, so its placeholder never shows.
  auto* maskExample = new QLabel(T("(e.g. BD* or ?\?)"), schedPage);
  maskExample->setObjectName("laDirFilterExample");
  sched->addWidget(maskExample, 2, 2);
  auto* driveLabel = new QLabel(T("Only for this drive identifier:"), schedPage);
  edDriveId = Named(new QLineEdit(schedPage), "edDriveId", T("(e.g. DrvE)"));
  edDriveId->setPlaceholderText(T("(e.g. DrvE)"));
  driveLabel->setBuddy(edDriveId);
  sched->addWidget(driveLabel, 3, 0);
  sched->addWidget(edDriveId, 3, 1, 1, 2);
  // The empty row 4 takes the spare height, so the fields stay at the top.
  sched->setRowStretch(4, 1);
  pcModes->addWidget(schedPage);
  modeRow->addWidget(pcModes, 1);
  layout->addLayout(modeRow);

  // File filter and preview of the whole-directory and schedule modes.
  pnFilter = Named(new QWidget(this), "pnFilter");
  auto* filterRow = new QHBoxLayout(pnFilter);
  filterRow->setContentsMargins(0, 0, 0, 0);
  auto* filterLabel = new QLabel(T("File filter"), pnFilter);
  edFilter = Named(new QLineEdit(pnFilter), "edFilter", T("File filter"));
  // Read-only: the page only displays the filter, and the text is filled from outside the page.
  edFilter->setReadOnly(true);
  filterLabel->setBuddy(edFilter);
  laRegular = Named(new QLabel(T("As regular expression"), pnFilter), "laRegular");
  laRegular->setVisible(false);
  btFilter = Button(pnFilter, "btFilter", T("Settings"), T("Settings of the file filter"));
  btPreview = Button(pnFilter, "btPreview", T("Preview"), T("Show selected files"));
  filterRow->addWidget(filterLabel);
  filterRow->addWidget(edFilter, 1);
  filterRow->addWidget(laRegular);
  filterRow->addWidget(btFilter);
  filterRow->addWidget(btPreview);
  layout->addWidget(pnFilter);
  // The folder tree keeps its height whatever the mode and the source: the
  // filter row keeps its place in "selected files", and the mode pages
  // their largest height (a zip source hides parts of them).
  QSizePolicy keepPlace = pnFilter->sizePolicy();
  keepPlace.setRetainSizeWhenHidden(true);
  pnFilter->setSizePolicy(keepPlace);
  // Taken once after all three pages exist. A stacked widget's size hint is its largest page, so
  // switching modes does not move the tree.
  pcModes->setMinimumHeight(pcModes->sizeHint().height());

  connect(tvFolders->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            // The tree already shows this folder, so it is not synced back (SyncTree false).
            if (current.isValid()) ShowFolder(FTree->PathOf(current), false);
          });
  // Picking a history entry or pressing Enter syncs the tree to the typed folder.
  connect(edFolder, &QComboBox::activated, this, [this](int) { ShowFolder(edFolder->currentText(), true); });
  connect(edFolder->lineEdit(), &QLineEdit::returnPressed, this,
          [this] { ShowFolder(edFolder->currentText(), true); });
  connect(lvFiles, &QTreeView::doubleClicked, this, [this] { emit OpenFileRequested(); });
  connect(btOpen, &QPushButton::clicked, this, [this] { emit OpenFileRequested(); });
  connect(btSelectAll, &QPushButton::clicked, this, [this] { SelectAllFiles(true); });
  connect(btDeselectAll, &QPushButton::clicked, this, [this] { SelectAllFiles(false); });
  // idClicked comes only from user clicks, so SetMode's setChecked does not run ModeClicked.
  connect(modes, &QButtonGroup::idClicked, this, [this](int) { ModeClicked(); });
  connect(bakModes, &QButtonGroup::idToggled, this, [this](int, bool) { EnableBakControls(); });
  connect(btBakDefault, &QPushButton::clicked, this, [this] { edtBakSuffix->setText(DefaultBakSuffix); });
  connect(btBakToday, &QPushButton::clicked, this, [this] { dtpBakDate->setDate(QDate::currentDate()); });
  connect(btRestToday, &QPushButton::clicked, this, [this] { dtpRest->setDate(QDate::currentDate()); });

  // Whole directory is the default mode; the two calls bring the page and the security copy
  // controls in line with the defaults.
  rbWholeDir->setChecked(true);
  UpdateModeControls();
  EnableBakControls();
}

QString TDirectoryPage::Source() const { return edFolder->currentText().trimmed(); }

// Decided from the trimmed combo text, so it holds even for a typed path that is not in the tree.
bool TDirectoryPage::ZipSource() const { return IsZipSource(Source().toStdString()); }

// Returns the first MediaRoots entry plus "/" plus User that is a folder, else Home. With User
// "u", "/media/u" wins over "/run/media/u" when both exist. An empty User always gives Home.
QString FirstStartFolder(const QString& Home, const QString& User, const QStringList& MediaRoots) {
  if (!User.isEmpty())
    for (const QString& root : MediaRoots)
      if (QFileInfo(root + '/' + User).isDir()) return root + '/' + User;
  return Home;
}

void TDirectoryPage::SetSource(const QString& Folder) {
  ShowFolder(Folder, true);
  RevealSource();
}

// Does nothing when the tree has no current folder, for example when the source was not found in
// it.
void TDirectoryPage::RevealSource() {
  const QModelIndex index = tvFolders->currentIndex();
  if (!index.isValid()) return;
  tvFolders->expand(index);
  // In the middle: the rows above it show its parents, the rows below
  // what it holds.
  tvFolders->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

// The single path for a source change. It normalizes the folder and writes it to the combo only
// when the text differs. With SyncTree it selects the folder in the tree. The list is always
// reloaded, and the controls a zip cannot use are hidden. SourceChanged is emitted on every call,
// even when the folder is unchanged.
void TDirectoryPage::ShowFolder(const QString& Folder, bool SyncTree) {
  QString folder = Folder.trimmed();
  // A trailing delimiter is not part of the shown folder (except "/").
  while (folder.size() > 1 && folder.endsWith('/')) folder.chop(1);
  if (edFolder->currentText() != folder) edFolder->setEditText(folder);
  if (SyncTree) {
    const QModelIndex index = FTree->IndexOfPath(folder);
    if (index.isValid()) {
      // Blocked so the currentChanged handler does not call ShowFolder again for the same folder.
      QSignalBlocker block(tvFolders->selectionModel());
      tvFolders->setCurrentIndex(index);
      tvFolders->scrollTo(index);
      // The parent is expanded so that the selected folder's row is visible.
      tvFolders->expand(index.parent());
    }
  }
  FFiles->SetFolder(folder, FZipAsFolders);
  // A zip source offers neither subdirectories nor security copies nor the
  // schedule.
  const bool zip = ZipSource();
  cbSubDirs->setVisible(!zip);
  gbBakCopies->setVisible(!zip);
  // Schedule is not offered for a zip source, so the page falls back to whole directory and
  // reports the new mode itself.
  if (zip && rbSchedule->isChecked()) {
    rbWholeDir->setChecked(true);
    UpdateModeControls();
    emit ModeChanged(Mode());
  }
  emit SourceChanged(folder);
}

// Whole directory is the fallback whenever neither other radio is checked.
int TDirectoryPage::Mode() const {
  if (rbSelected->isChecked()) return rmSelectedFiles;
  if (rbSchedule->isChecked()) return rmSchedule;
  return rmWholeDirectory;
}

void TDirectoryPage::SetMode(int Mode) {
  // Schedule with a zip source is shown as whole directory, so 2 with a zip source checks
  // rbWholeDir. Unlike ModeClicked, this neither shows an error nor emits ModeChanged.
  const int shown = Mode == rmSchedule && ZipSource() ? rmWholeDirectory : Mode;
  (shown == rmSelectedFiles ? rbSelected : shown == rmSchedule ? rbSchedule : rbWholeDir)->setChecked(true);
  UpdateModeControls();
}

// For a user click on schedule with a zip source, the choice is reverted before the error shows,
// so the dialog appears over the whole-directory page. ModeChanged then carries the mode that is
// actually checked.
void TDirectoryPage::ModeClicked() {
  if (rbSchedule->isChecked() && ZipSource()) {
    rbWholeDir->setChecked(true);
    UpdateModeControls();
    ShowErrorText(T("Zip archives are not supported to restore files from schedule!"));
  }
  UpdateModeControls();
  emit ModeChanged(Mode());
}

void TDirectoryPage::UpdateModeControls() {
  const int mode = Mode();
  // This relies on the mode numbers being the page indices.
  pcModes->setCurrentIndex(mode);
  // Hidden for "selected files". Its size policy keeps its space, so the layout does not jump.
  pnFilter->setVisible(mode != rmSelectedFiles);
}

// "Ignore" is the fallback when neither other radio is checked.
int TDirectoryPage::BakMode() const {
  if (rbBakExclude->isChecked()) return bmExclude;
  if (rbBakInclude->isChecked()) return bmInclude;
  return bmIgnore;
}

void TDirectoryPage::SetBakMode(int Mode) {
  (Mode == bmExclude ? rbBakExclude : Mode == bmInclude ? rbBakInclude : rbBakIgnore)->setChecked(true);
  EnableBakControls();
}

void TDirectoryPage::EnableBakControls() {
  const int mode = BakMode();
  // The suffix is enabled for both exclude and include, which relies on bmIgnore being below the
  // other two modes. The date and "Today" are enabled only for include.
  edtBakSuffix->setEnabled(mode > bmIgnore);
  dtpBakDate->setEnabled(mode == bmInclude);
  btBakToday->setEnabled(mode == bmInclude);
}

void TDirectoryPage::SetZipAsFolders(bool On) {
  // An unchanged value returns early, so no reload happens.
  if (On == FZipAsFolders) return;
  FZipAsFolders = On;
  FTree->SetZipAsFolders(On);
  // The tree learns the new listing first. Then the current source is shown again with the tree
  // synced.
  ShowFolder(Source(), true);
}

void TDirectoryPage::Refresh() {
  // The shared cache is cleared first, so archives are read again rather than taken from the
  // cache.
  FArchives.Clear();
  FTree->Reload();
  ShowFolder(Source(), true);
}

void TDirectoryPage::SelectAllFiles(bool Select) {
  if (Select)
    lvFiles->selectAll();
  else
    lvFiles->clearSelection();
}

// selectedRows comes in selection order, so the rows are sorted by row to give list order. Rows 5
// and then 2 clicked, for example, yield row 2's name before row 5's.
std::vector<std::string> TDirectoryPage::SelectedNames() const {
  QModelIndexList rows = lvFiles->selectionModel()->selectedRows();
  std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  std::vector<std::string> names;
  for (const QModelIndex& row : rows) names.push_back(FFiles->Name(row.row()).toStdString());
  return names;
}

// Adds to any existing selection. Names the list does not hold are skipped. The last one found
// becomes current without changing the selection, and it is scrolled into view.
void TDirectoryPage::Preselect(const std::vector<std::string>& Names) {
  QModelIndex last;
  for (const std::string& name : Names) {
    const int row = FFiles->Find(QString::fromStdString(name));
    if (row < 0) continue;
    last = FFiles->index(row, 0);
    lvFiles->selectionModel()->select(last, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  if (last.isValid()) {
    lvFiles->selectionModel()->setCurrentIndex(last, QItemSelectionModel::NoUpdate);
    lvFiles->scrollTo(last);
  }
}
