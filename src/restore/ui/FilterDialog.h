#pragma once
// The file-filter dialog: mode (all / only matching / all except), the
// mask list or regular expression with its history (section "FileFilter"),
// AND/OR of mask lists, and the list editor "Edit expressions".
#include "common/TextFilter.h"

#include <QDialog>
#include <QPoint>
#include <QString>

#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class TFilterDialog : public QDialog {
  Q_OBJECT
public:
  // The most history entries kept (also the combo's drop-down count).
  static constexpr int HistoryCount = 15;

  explicit TFilterDialog(QWidget* Parent = nullptr);
  // Remembers the INI file and section of the history and loads it.
  void LoadFromIni(const std::string& IniName, const std::string& IniSection);
  // Writes the history back (when the window closes); nothing without a
  // history place. Throws EIniWriteError when the file cannot be written.
  void SaveToIni();
  // True with OK: Filter holds the new mode and text. Cancel never changes it.
  // Pos: top-left on the screen; a negative coordinate centres the dialog on
  // the main window.
  bool Execute(QPoint Pos, const QString& Titel, const QString& Desc, bool ShowRegular,
               bool ShowListBtn, TTextFilter& Filter);

  void accept() override;

private:
  void ModeChanged();
  void RegularChanged();
  void EvalChanged();
  void HistoryChosen(int Index);
  void EditMasks();
  bool AndSelected() const;

  QGroupBox* gbFilter;
  QRadioButton* NoMaskBtn;
  QRadioButton* IncMaskBtn;
  QRadioButton* ExcMaskBtn;
  QLabel* lbMask;
  QComboBox* cbFilter;
  QGroupBox* rgEval;
  QRadioButton* rbEvalOr;
  QRadioButton* rbEvalAnd;
  QPushButton* btnEditMask;
  QCheckBox* RegExpCB;
  TTextFilter* FFilter = nullptr;
  // Whether the user wants a regular expression; survives "All", which
  // disables and clears the check box.
  bool FRegularWanted = false;
  std::string FIniName, FSection;
};

// The display of a filter on the directory page: "All files", "only %s" or
// "all except %s".
QString FilterDisplayText(const TTextFilter& Filter);
// Whether "As regular expression" shows beside it: a regular expression
// that filters.
bool FilterDisplayRegular(const TTextFilter& Filter);
