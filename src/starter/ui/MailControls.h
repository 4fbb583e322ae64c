#pragma once
// The main window's mail controls: the box "Send mail on errors" and the
// button that opens the mail settings. Checking the box while mail is off
// opens the settings (OK: the box follows the dialog's enabling box;
// Cancel: unchecked); unchecking turns mail off; the button opens the
// settings at any time. The dialog is made when first needed and keeps the
// address histories, which are read only when the window is shown.
#include "starter/mail/MailData.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QPushButton;
class QWidget;
class TMailSettingsDialog;

inline constexpr int MailPasswordMinLength = 8;

class TMailControls : public QObject {
public:
  // Data lives in the window; HistoryIni is the main program's INI file.
  TMailControls(QWidget* Window, QCheckBox* SendMail, QPushButton* Settings, TMailData& Data,
                std::string HistoryIni);
  ~TMailControls() override;

  // Sets the box from Data (after the settings were loaded).
  void ShowData();
  // The window was shown: the histories are read the first time.
  void WindowShown();
  // Writes the histories back when they were read. Throws EIniWriteError.
  void SaveHistories();
  // The new-password dialog for the settings' password button (by default
  // the starter's, at least MailPasswordMinLength characters, no repeat).
  std::function<bool(QWidget*, QString&)> EnterPassword;

  // The settings dialog, made on first use.
  TMailSettingsDialog& Dialog();
  // Opens the settings; true with OK.
  bool EditSettings();

private:
  QWidget* FWindow;
  QCheckBox* FSendMail;
  TMailData& FData;
  std::string FHistoryIni;
  std::unique_ptr<TMailSettingsDialog> FDialog;
  TMailHistories FHistories;
  bool FHistoriesRead = false;

  void SendMailToggled(bool On);
};
