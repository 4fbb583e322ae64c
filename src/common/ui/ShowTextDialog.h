#pragma once
// The text viewer window behind ShowTextFile: a read-only text area with a
// button bar (open, update, font, code page, print, delete, search, section
// and error navigation, close) and a two-panel status line.
#include "common/ui/ShowMemo.h"
#include "common/CodePages.h"
#include "common/PrinterSettings.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPrinter;
class QStatusBar;
class QToolButton;
class QWidget;
class TTextFindDialog;

class TShowTextDialog : public QDialog {
  Q_OBJECT
public:
  explicit TShowTextDialog(QWidget* parent = nullptr);
  // Writes the window settings to section "View" of the INI file they came
  // from.
  ~TShowTextDialog() override;

  // Shows TextDatei. A visible viewer only loads the file (when it exists)
  // and comes to the front; otherwise title, buttons, markers, filter and
  // line are taken and the window is shown (modally for stModal).
  void Execute(const QString& Title, const QString& TextDatei, const QString& PrevCap1, const QString& NextCap1,
               const QString& SrchText1, const QString& PrevCap2, const QString& NextCap2,
               const QString& SrchText2, const QString& Filter, QPoint APos, int Line, TShowDlgType DlgType,
               TShowDlgButtons Buttons, int CodePage = 0);
  void Execute(const QString& Title, const QString& TextDatei, const QString& PrevCap1, const QString& NextCap1,
               const QString& SrchText1, const QString& PrevCap2, const QString& NextCap2,
               const QString& SrchText2, const QString& Filter, QPoint APos, int Line, TShowDlgType DlgType,
               TShowDlgButtons Buttons, const TPrinterSettings& PrtSettings, int CodePage = 0);
  // Position, size and font from section "View" of AIniName, when it exists.
  void LoadViewSettings(const std::string& AIniName);
  // Loads the shown file again while the window is visible.
  void ReloadText();

  const QString& TextName() const { return FTextName; }
  int CodePage() const { return FCodePage; }
  TShowDlgType DlgType() const { return FDlgType; }
  bool PosFromIni() const { return FPosFromIni; }
  TPrinterSettings& PrinterSettings() { return FPrinterSettings; }
  const std::vector<TCodePageEntry>& CodePageList() const { return FCodePageList; }
  TTextFindDialog* FindDialog() const { return FFindDialog; }

  // One search step with the find dialog's options (Reverse turns its
  // direction round); true when found.
  bool SearchStep(const QString& Text, bool Reverse, bool ScrollMore);
  // "&Print": asks about a selection, shows the print dialog and prints.
  void PrintText();
  // Replaces the print dialog: returns false to cancel. Tests set up a PDF
  // printer here.
  void SetPrintDialogHook(std::function<bool(QPrinter&)> Hook) { FPrintDialogHook = std::move(Hook); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void BuildButtons();
  QToolButton* AddButton(const char* Name, const QString& Caption, const QString& Hint);
  void LayoutButtons(TShowDlgButtons Buttons);
  void PlaceCloseButton();
  void ResolvePrinter();

  // Steps of loading: LoadData reads and shows F (false: the text area is
  // unchanged); FullLoad adds the error line, caret and status.
  bool LoadData(const QString& F, bool ShowTooLarge);
  void FullLoad(const QString& F);
  void SetMemoText(const QString& Text);
  int LineCount() const;
  QStringList MemoLines() const;
  void UpdateStatus();
  void MoveCaretToEnd(bool ScrollIntoView);

  void OpenFile();
  void SelectFont();
  void ShowCodePages();
  void CodePageChosen(QListWidgetItem* Item);
  void ShowFind();
  // A search step with the find dialog's text; a miss is said in a message.
  void FindAgain(bool Reverse);
  void Navigate(const QString& Marker, bool Down, bool Errors);
  void DeleteClicked();
  bool DeleteSelection(bool Utf8WithBom);
  QPoint ConfirmPos() const;

  QWidget* pnTop;
  QToolButton *OpenBtn, *UpdateBtn, *FontBtn, *EncBtn, *PrintBtn, *DeleteBtn, *SearchBtn;
  QToolButton *PrevSectBtn, *NextSectBtn, *PrevErrBtn, *NextErrBtn, *EndeBtn;
  QPlainTextEdit* Memo;
  QStatusBar* StatusBar;
  QLabel* StatusPanel0;
  QLabel* StatusPanel1;
  TTextFindDialog* FFindDialog;
  QListWidget* ListSelectDialog;

  QString FTextName, FTitle, FFilter, FSectText, FErrText;
  int FLPos = 0;
  TShowDlgType FDlgType = stShow;
  int FCodePage = 0;
  std::vector<TCodePageEntry> FCodePageList;
  TPrinterSettings FPrinterSettings;
  std::string FIniName;
  bool FPosFromIni = false;
  int FLWidth = 0;
  bool FPrinting = false;
  std::function<bool(QPrinter&)> FPrintDialogHook;
};
