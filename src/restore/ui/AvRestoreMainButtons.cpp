// The dialogs and tools behind the window's smaller buttons.
#include "restore/ui/AvRestoreMain.h"

#include "common/fs/FileUtils.h"
#include "common/ProcessValues.h"
#include "common/ProductHelpers.h"
#include "common/base/SafeFormat.h"
#include "common/TextFilter.h"
#include "common/ui/HistoryCombo.h"
#include "common/ui/SharedDialogs.h"
#include "common/ui/ShowHelp.h"
#include "common/ui/ShowMemo.h"
#include "common/ui/ShowMessageDlg.h"
#include "platform/FileAssociations.h"
#include "platform/SpecialFolders.h"
#include "restore/RestoreTranslate.h"
#include "restore/ui/DirectoryPage.h"
#include "restore/ui/FilterDialog.h"
#include "restore/ui/GuiRestoreQuery.h"
#include "restore/ui/TimeCompareDialog.h"

#include <QComboBox>
#include <QPushButton>

namespace {
QString T(const char* Text) { return QString::fromStdString(TrRestore(Text)); }
}  // namespace

void TAvRestoreMain::SelectTarget() {
  QString dir = cbTarget->currentText().trimmed();
  // dir is both the starting folder and the result. The dialog's size is kept in FDirDialogSize
  // for the next time.
  if (!SelectDirectory(this, T("Select destination directory"), dir, &FDirDialogSize)) return;
  while (dir.size() > 1 && dir.endsWith('/')) dir.chop(1);
  // Trailing slashes were cut but a lone "/" is kept, so "/data/backup//" becomes "/data/backup".
  AddToHistory(cbTarget, dir);
  cbTarget->setEditText(dir);
}

void TAvRestoreMain::TimeCompareClicked() {
  TTimeCompareDialog dialog(this);
  // These are working copies, so a cancelled dialog leaves the window's values as they were.
  int delta = FDeltaTime;
  bool dst = FDstIgnore;
  // Opens at the button's top-right corner, beside the controls it refers to.
  if (!dialog.Execute(btTimeCompare->mapToGlobal(QPoint(btTimeCompare->width(), 0)), delta, dst)) return;
  FDeltaTime = delta;
  FDstIgnore = dst;
}

void TAvRestoreMain::FilterClicked() {
  // The filter is edited in place. The page's display is refreshed only when the dialog returns
  // true.
  if (FFilterDialog->Execute(BelowOf(FDirPage->btFilter), T("File filter"), T("Restore only files matching:"), true,
                             true, *FFilter))
    UpdateFilterDisplay();
}

void TAvRestoreMain::AssocClicked() {
  // The associations are the session's desktop's, so the question names it.
  std::string desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP").section(':', 0, 0).trimmed().toStdString();
  if (desktop.empty()) desktop = TrRestore("the desktop");
  const int answer = ConfirmCancelAt(
      BelowOf(btAssoc),
      QString::fromStdString(
          SafeFormat(TrRestore("Associate this program in %s with the gz, gze and enc file extensions\r\nto open "
                               "packed and encrypted files created by Arcavo by double-click?"),
                     {desktop}))
          .replace("\r\n", "\n"));
  // Yes registers the program, No removes the associations, and Cancel does nothing.
  if (answer == mrYes) {
    if (!RegisterFileAssociations(ExecutablePath()))
      ShowErrorAt(BelowOf(btAssoc), T("The file associations could not be written!"));
  } else if (answer == mrNo) {
    if (!RemoveFileAssociations()) ShowErrorAt(BelowOf(btAssoc), T("The file associations could not be removed!"));
  }
}

void TAvRestoreMain::ViewLogClicked() {
  // Without the log file, only an error appears below the Log button.
  if (!FileExists(FLogName)) {
    ShowErrorAt(BelowOf(btViewLog), T("Log file not found: ") + QString::fromStdString(FLogName));
    return;
  }
  // Sections start at the header line, which begins with the program name.
  const std::string name =
      ProgramVersionInfo.InternalName.empty() ? std::string(RestoreBuiltInName) : ProgramVersionInfo.InternalName;
  // The viewer moves between sections by the program name and between errors by the "  *** "
  // marker.
  ShowTextFile(property(DialogCaptionProperty).toString(), QString::fromStdString(FLogName), T("Previous section"), T("Next section"),
               QString::fromStdString(name), T("Previous error"), T("Next error"), "  *** ",
               QString::fromStdString(SafeFormat(TrRestore("Log files|*.%s|all|*.*"), {std::string("log")})),
               QPoint(-1, -1), 0, stShow, LogViewerButtons, FMainSettings.Printer);
}

void TAvRestoreMain::InfoClicked() {
  ShowInfoAt(BelowOf(btInfo),
             QString::fromStdString(ProgramInfoText(MainProgramPath, FProgramDate.toStdString(), 3)));
}

void TAvRestoreMain::HelpClicked() {
  // Help opens at the part that belongs to the page now shown.
  ShowHelp(ZipPageShown() ? "av-restore.html#zip" : "av-restore.html#avrest");
}
