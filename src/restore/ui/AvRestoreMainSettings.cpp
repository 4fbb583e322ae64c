// Settings read when the window is created and written when it closes, and
// the command line evaluated at start.
#include "restore/ui/AvRestoreMain.h"

#include "common/base/Exceptions.h"
#include "common/fs/FileUtils.h"
#include "common/fs/PathUtils.h"
#include "common/ProcessValues.h"
#include "common/ProductHelpers.h"
#include "common/TextFilter.h"
#include "common/VersionInfo.h"
#include "common/ui/ShowMemo.h"
#include "common/ui/ShowMessageDlg.h"
#include "common/ui/StatusWindow.h"
#include "common/ui/WindowPlacement.h"
#include "platform/SystemInfo.h"
#include "restore/app/RestoreCommandLine.h"
#include "restore/engine/RestoreEngine.h"
#include "restore/ui/DirectoryPage.h"
#include "restore/ui/FilterDialog.h"
#include "restore/ui/GuiRestoreQuery.h"
#include "restore/ui/ZipPage.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {
// Replaces the items with the history, then sets the edit text on its own, so the last value shows
// even when it is not among the items.
void FillCombo(QComboBox* Combo, const std::vector<std::string>& Items, const std::string& Text) {
  Combo->clear();
  for (const std::string& item : Items) Combo->addItem(QString::fromStdString(item));
  Combo->setEditText(QString::fromStdString(Text));
}

// Only the list items in their order are collected; the edit text is not included.
std::vector<std::string> ComboItems(const QComboBox* Combo) {
  std::vector<std::string> items;
  for (int i = 0; i < Combo->count(); ++i) items.push_back(Combo->itemText(i).toStdString());
  return items;
}

// The destination is shown without its trailing delimiter.
std::string WithoutTrailingDelimiter(std::string Path) {
  while (Path.size() > 1 && Path.back() == '/') Path.pop_back();
  // The loop keeps at least one character, so "/" stays "/" while "/data//" becomes "/data".
  return Path;
}
}  // namespace

// The order matters. The product folders and settings file are found first, the log name follows
// from the settings file, and the saved values fill the window and controls. The command line is
// evaluated last so its values override the saved ones. The source is taken from the command line,
// else the saved one, else a first-start folder.
void TAvRestoreMain::LoadSettings(const std::vector<std::string>& Args) {
  GetProductFolders();
  FindMainProgram();
  FProgramDate = QString::fromStdString(LoadProgramVersion(RestoreBuiltInName).ProgramDate);
  // A settings file name that is already set is kept; a default is looked up only when it is
  // empty.
  if (FIniName.empty()) FIniName = InitRestoreSettingsFile();
  // The restore log lies beside the settings file and is named like it.
  FLogName = ChangeFileExt(FIniName, ".log");
  const TRestoreSettings s = LoadRestoreSettings(FIniName);
  FMainSettings = ReadMainProgramSettings(MainProgramIniName());
  // The log viewer keeps its window settings in this program's file.
  LoadPrinterSettings(FIniName, std::string(), FMainSettings.Printer);

  // The saved size is applied only if it was stored at the current vertical DPI, or with no DPI at
  // all. A size saved at 96 and restored at 144, for example, is skipped and the default size
  // stays.
  if (s.Width && s.Height && (!s.PixelsPerInch || *s.PixelsPerInch == logicalDpiY())) resize(*s.Width, *s.Height);
  if (s.Left && s.Top) {
    move(*s.Left, *s.Top);
    // Applied after the move so that a saved position from a larger or different screen layout is
    // pulled back into view.
    KeepOnScreen(this);
  }

  if (s.DirDialogWidth && s.DirDialogHeight) FDirDialogSize = QSize(*s.DirDialogWidth, *s.DirDialogHeight);
  FillCombo(FDirPage->edFolder, s.SourceHistory, s.Source);
  FillCombo(cbTarget, s.DestinationHistory, WithoutTrailingDelimiter(s.Target));
  FillCombo(FZipPage->ArchiveCombo(), s.ZipArchiveHistory, s.LastZipArchive);
  cbReadOnly->setChecked(s.ReadProtected);
  cbArchiveBit->setChecked(s.ArchiveBit);
  // A scratch options object decodes the saved bit set into the three flags; CurrentSettings
  // encodes them back with upGz, upZip and upCreationTime.
  TRestoreOptions unpack;
  unpack.SetUnpack(s.Unpack);
  cbUnpackGz->setChecked(unpack.UnpackGz);
  cbUnpackZip->setChecked(unpack.UnpackZip);
  cbCreationTime->setChecked(unpack.CreationTime);
  FDirPage->cbSubDirs->setChecked(s.SubDirs);
  FDirPage->cbEmptyDirs->setChecked(s.EmptyDirs);
  FDeltaTime = s.Timespan;
  FDstIgnore = s.IgnoreDst;
  FDirPage->SetBakMode(s.BakCopies);
  FDirPage->edtBakSuffix->setText(QString::fromStdString(s.BakSuffix));
  FDirPage->dtpBakDate->setDate(DateOfDayNumber(s.BakDate));
  FDirPage->dtpRest->setDate(DateOfDayNumber(s.RestoreDate));
  FDirPage->edDirFilter->setText(QString::fromStdString(s.SubDirMask));
  FDirPage->edDriveId->setText(QString::fromStdString(s.DriveID));
  SetupFileFilter(*FFilter, s.FilterMode, s.Filter);
  FFilterDialog->LoadFromIni(FIniName, FileFilterSection);
  UpdateFilterDisplay();
  FZipPage->SetZipDirMode(s.ZipDir);
  FZipPage->SetBufferSize(FMainSettings.BufferSize);
  FZipPage->ApplySplit(s.Split);

  // "Open selected file" needs the private folder.
  const std::string tempDir = FEngine->AvTempDir();
  // Enabled only when the engine reports a temp folder and it exists or can be created.
  FDirPage->btOpen->setEnabled(!tempDir.empty() && ForceDirectories(tempDir));

  const TRestoreStartState start = EvaluateRestoreCommandLine(Args, s.Mode);
  if (!start.ZipArchive.empty()) FZipPage->ArchiveCombo()->setEditText(QString::fromStdString(start.ZipArchive));
  if (start.ZipSingle) FZipPage->SetZipDirMode(false);
  FPreselect = start.Preselect;
  std::string source = start.Source.empty() ? s.Source : start.Source;
  if (source.empty())
    source = FirstStartFolder(QDir::homePath(), QString::fromStdString(UserName())).toStdString();
  // Set before SetSource, so the source is shown with the final zip listing. When "unpack zip" is
  // off, archives appear as folders.
  FDirPage->SetZipAsFolders(!unpack.UnpackZip);
  FDirPage->SetSource(QString::fromStdString(source));
  // Set after the source, because SetMode checks whether that source is a zip. A saved schedule
  // mode with a zip source is shown as whole directory.
  FDirPage->SetMode(ShownRestoreMode(start.Mode, source));
  ShowPage(start.ZipPage);
}

// One snapshot of the window and all controls. It is written by SaveSettings and is the base of
// CurrentOptions.
TRestoreSettings TAvRestoreMain::CurrentSettings() const {
  TRestoreSettings s;
  s.Top = y();
  s.Left = x();
  s.Height = height();
  s.Width = width();
  // Stored with the size for the DPI check in LoadSettings.
  s.PixelsPerInch = logicalDpiY();
  s.Split = FZipPage->SplitText();
  // The dialog size is written only once it holds a valid size; otherwise those fields stay unset.
  if (FDirDialogSize.isValid()) {
    s.DirDialogWidth = FDirDialogSize.width();
    s.DirDialogHeight = FDirDialogSize.height();
  }
  s.Source = FDirPage->Source().toStdString();
  s.Target = cbTarget->currentText().trimmed().toStdString();
  s.Mode = FDirPage->Mode();
  s.ReadProtected = cbReadOnly->isChecked();
  s.ArchiveBit = cbArchiveBit->isChecked();
  s.Unpack = (cbUnpackGz->isChecked() ? upGz : 0) | (cbUnpackZip->isChecked() ? upZip : 0) |
             (cbCreationTime->isChecked() ? upCreationTime : 0);
  s.SubDirs = FDirPage->cbSubDirs->isChecked();
  s.EmptyDirs = FDirPage->cbEmptyDirs->isChecked();
  s.Timespan = FDeltaTime;
  s.IgnoreDst = FDstIgnore;
  s.BakCopies = FDirPage->BakMode();
  s.BakSuffix = FDirPage->edtBakSuffix->text().toStdString();
  s.BakDate = DayNumberOfDate(FDirPage->dtpBakDate->date());
  s.RestoreDate = DayNumberOfDate(FDirPage->dtpRest->date());
  s.SubDirMask = FDirPage->edDirFilter->text().toStdString();
  s.DriveID = FDirPage->edDriveId->text().toStdString();
  // The regular-expression choice travels as an extra flag ORed into the filter mode.
  s.FilterMode = FFilter->Mode() | (FFilter->Regular() ? FilterModeRegular : 0);
  s.Filter = FFilter->Filter();
  s.ZipDir = FZipPage->ZipDirMode();
  s.LastZipArchive = FZipPage->ArchiveCombo()->currentText().trimmed().toStdString();
  s.SourceHistory = ComboItems(FDirPage->edFolder);
  s.ZipArchiveHistory = ComboItems(FZipPage->ArchiveCombo());
  s.DestinationHistory = ComboItems(cbTarget);
  return s;
}

// A failure of the main settings file is reported and returns false. The filter dialog is still
// saved and the temp folder still cleared either way.
bool TAvRestoreMain::SaveSettings() {
  bool saved = true;
  try {
    SaveRestoreSettings(FIniName, CurrentSettings());
  } catch (const Exception& e) {
    ShowErrorText(QString::fromStdString(e.what()));
    saved = false;
  }
  FFilterDialog->SaveToIni();
  FEngine->ClearTempDir();
  return saved;
}

// A close is refused while a zip list loads or a run or engine job is going. It sets
// FCloseRequested, stops the work and ignores the event, and the window retries the close later.
// Only an idle window saves and accepts.
void TAvRestoreMain::closeEvent(QCloseEvent* Event) {
  if (FZipPage->Loading()) {
    // The load is stopped without further questions; the window closes
    // once it has ended.
    FCloseRequested = true;
    // Unattended mode keeps question dialogs from holding up the stop.
    FQuery->SetUnattended(true);
    FZipPage->AbandonLoad();
    // The poll timer is started only if idle, so it keeps checking while the close waits.
    if (!FRunPoll->isActive()) FRunPoll->start();
    Event->ignore();
    return;
  }
  if (FRunning || FEngine->Busy()) {
    // The run is stopped first, without further questions; the window
    // closes (and saves) once the driver has ended.
    FCloseRequested = true;
    FQuery->SetUnattended(true);
    FEngine->Stop();
    if (!FRunPoll->isActive()) FRunPoll->start();
    Event->ignore();
    return;
  }
  // The flag keeps a repeated close event from saving a second time.
  if (!FSettingsSaved) {
    SaveSettings();
    FSettingsSaved = true;
  }
  FStatus->HideStatus();
  Event->accept();
}
