#pragma once
// The text viewer the tools show their logs in: read-only, with section and
// error navigation, search, code page and font choice, deleting, printing.
#include "common/PrinterSettings.h"

#include <QDialog>
#include <QPoint>
#include <QString>

enum TShowDlgType { stShow, stModal };

enum TShowDlgBtn { sbOpen, sbErase, sbPrint, sbSearch, sbSection, sbError, sbFont, sbCodepage };
using TShowDlgButtons = unsigned;  // bit (1 << TShowDlgBtn) per button
inline constexpr TShowDlgButtons ShowDlgButton(TShowDlgBtn b) { return 1u << b; }
// The set the tools show their own logs with (non-modal).
inline constexpr TShowDlgButtons LogViewerButtons = 189;

class TShowTextDialog;

// Shows TextDatei in the program's one viewer (created by the first call;
// a modal viewer is freed after it closes). APos (0, -1) ignores the saved
// window settings; a negative coordinate centres on the main window. Line
// is 1-based; below 1 or past the end shows the end of the text.
void ShowTextFile(const QString& Title, const QString& TextDatei, const QString& PrevCap1,
                  const QString& NextCap1, const QString& SrchText1, const QString& PrevCap2,
                  const QString& NextCap2, const QString& SrchText2, const QString& Filter,
                  QPoint APos, int Line, TShowDlgType DlgType, TShowDlgButtons Buttons,
                  const TPrinterSettings& PrtSettings, int CodePage = 0);

// Remembers IniName for the viewer's window settings (section "View") and,
// when IniName and Section are both given, reads Settings from Section.
void LoadPrinterSettings(const std::string& IniName, const std::string& Section, TPrinterSettings& Settings);

// The program's viewer, nullptr before the first ShowTextFile (tests).
TShowTextDialog* TextViewer();
