#include "common/ui/ShowMemo.h"

#include "common/ui/ShowTextDialog.h"
#include "common/base/IniFileUtils.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
// One viewer per program; QPointer forgets it when it is deleted.
QPointer<TShowTextDialog> Viewer;
// The INI file of the viewer's window settings, the last one named wins.
std::string ViewIniName;
}  // namespace

TShowTextDialog* TextViewer() { return Viewer.data(); }

void LoadPrinterSettings(const std::string& IniName, const std::string& Section, TPrinterSettings& Settings) {
  ViewIniName = IniName;
  if (IniName.empty() || Section.empty()) return;
  Settings = ReadPrinterSettings(TMemIniFile(IniName), Section);
}

void ShowTextFile(const QString& Title, const QString& TextDatei, const QString& PrevCap1,
                  const QString& NextCap1, const QString& SrchText1, const QString& PrevCap2,
                  const QString& NextCap2, const QString& SrchText2, const QString& Filter,
                  QPoint APos, int Line, TShowDlgType DlgType, TShowDlgButtons Buttons,
                  const TPrinterSettings& PrtSettings, int CodePage) {
  if (!Viewer) {
    Viewer = new TShowTextDialog();
    // The viewer is destroyed, and writes its settings, when the program ends.
    static const bool connected =
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { delete Viewer.data(); });
    (void)connected;
    if (APos != QPoint(0, -1)) Viewer->LoadViewSettings(ViewIniName);
  }
  QPointer<TShowTextDialog> viewer = Viewer;
  viewer->Execute(Title, TextDatei, PrevCap1, NextCap1, SrchText1, PrevCap2, NextCap2, SrchText2, Filter, APos,
                  Line, DlgType, Buttons, PrtSettings, CodePage);
  // A modal viewer is freed once it has closed; a non-modal one stays.
  if (DlgType == stModal && viewer && !viewer->isVisible()) delete viewer.data();
}
