#pragma once
// The file-filter dialog: mode (all / only matching / all except), the
// mask list or regular expression with its history (section "FileFilter"),
// AND/OR of mask lists, and the list editor "Edit expressions".
#include "common/TextFilter.h"

#include <QDialog>
#include <QPoint>
#include <QString>

#include <string>

class TFilterDialog : public QDialog {
  Q_OBJECT
public:
  explicit TFilterDialog(QWidget* Parent = nullptr);
  // Remembers the INI file and section of the history and loads it.
  void LoadFromIni(const std::string& IniName, const std::string& IniSection);
  // Writes the history back (when the window closes).
  void SaveToIni();
  // True with OK: Filter holds the new mode and text. Cancel never changes it.
  bool Execute(QPoint Pos, const QString& Titel, const QString& Desc, bool ShowRegular,
               bool ShowListBtn, TTextFilter& Filter);
};

// The display of a filter on the directory page: "All files", "only %s" or
// "all except %s", and whether "As regular expression" shows.
QString FilterDisplayText(const TTextFilter& Filter);
