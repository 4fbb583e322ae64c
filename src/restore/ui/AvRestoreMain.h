#pragma once
// The AvRestore main window: the directory page and the zip page, the
// destination and overwrite options they share, the status panel and the
// buttons. The restore itself runs in TRestoreEngine on its own thread;
// the window hands it the options and shows what it reports.
#include "restore/RestoreOptions.h"
#include "restore/app/RestoreSettings.h"

#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTimer;
class TDirectoryPage;
class TFilterDialog;
class TGuiRestoreQuery;
class TRestoreEngine;
class TStatusWindow;
class TTextFilter;
class TZipPage;

struct TAvRestoreStart {
  // The settings file; empty: the program's own (InitRestoreSettingsFile).
  std::string IniName;
  // The command line without the program name.
  std::vector<std::string> Args;
};

class TAvRestoreMain : public QMainWindow {
  Q_OBJECT
public:
  explicit TAvRestoreMain(const TAvRestoreStart& Start, QWidget* Parent = nullptr);
  ~TAvRestoreMain() override;

  TRestoreEngine& Engine() { return *FEngine; }
  TGuiRestoreQuery& Query() { return *FQuery; }
  TDirectoryPage& DirectoryPage() { return *FDirPage; }
  TZipPage& ZipPage() { return *FZipPage; }
  bool ZipPageShown() const;
  // A restore (or "Open selected file") is running.
  bool Running() const { return FRunning; }
  const std::string& IniName() const { return FIniName; }
  const std::string& LogName() const { return FLogName; }
  // The options of a run as the controls show them.
  TRestoreOptions CurrentOptions() const;
  // The settings as the controls show them (what closing writes).
  TRestoreSettings CurrentSettings() const;
  // The work of the first showing: loads the zip page or preselects the
  // command line's files. Runs once, queued by the first show.
  void FinishStart();

protected:
  void closeEvent(QCloseEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void BuildWindow();
  void BuildKeys();
  void LoadSettings(const std::vector<std::string>& Args);
  bool SaveSettings();
  void ShowPage(bool Zip);
  void UpdateCaption();
  void UpdateFilterDisplay();
  void SourceChanged(const QString& Folder);
  void UnpackZipChanged();

  void RestoreClicked();
  void StartRun(const TRestoreOptions& Options, bool OpenFile, const std::string& Name = std::string());
  // WaitMs: how long the end may still take (the driver's last report
  // comes just before its thread ends).
  void CheckRunEnded(unsigned WaitMs = 0);
  void RunEnded();
  void PauseClicked();
  void SetPauseButton(bool Paused);
  void OpenFileClicked();
  void PreviewClicked();
  void SelectTarget();
  void TimeCompareClicked();
  void FilterClicked();
  void AssocClicked();
  void ViewLogClicked();
  void InfoClicked();
  void HelpClicked();
  QPoint BelowOf(const QWidget* Control) const;

  std::string FIniName, FLogName;
  TMainProgramSettings FMainSettings;
  QString FProgramDate;
  int32_t FDeltaTime = DefaultDeltaTime;
  QSize FDirDialogSize;  // of the destination's directory dialog, kept in [DirDialog]
  bool FDstIgnore = false;
  std::unique_ptr<TTextFilter> FFilter;
  std::vector<std::string> FPreselect;
  bool FStarted = false;
  bool FRunning = false;
  // The run restores (not "Open selected file") and was not stopped: its
  // summary is the end of all its files.
  bool FRunCompletes = false;
  bool FCloseRequested = false;
  bool FSettingsSaved = false;

  TStatusWindow* FStatus = nullptr;
  TGuiRestoreQuery* FQuery = nullptr;
  std::unique_ptr<TRestoreEngine> FEngine;
  TFilterDialog* FFilterDialog = nullptr;
  QTimer* FRunPoll = nullptr;

  QStackedWidget* pcPages = nullptr;
  TDirectoryPage* FDirPage = nullptr;
  TZipPage* FZipPage = nullptr;
  QComboBox* cbTarget = nullptr;
  QPushButton* btTarget = nullptr;
  QRadioButton *rbOnlyOlder = nullptr, *rbAlways = nullptr, *rbNever = nullptr;
  QPushButton* btTimeCompare = nullptr;
  QCheckBox *cbReadOnly = nullptr, *cbArchiveBit = nullptr, *cbCreationTime = nullptr;
  QWidget* gbUnpack = nullptr;
  QCheckBox *cbUnpackGz = nullptr, *cbUnpackZip = nullptr;
  QLabel *laFile = nullptr, *laCount = nullptr;
  QProgressBar* pbProgress = nullptr;
  QPushButton *btPause = nullptr, *btRestore = nullptr;
  QPushButton *btZipMode = nullptr, *btDirMode = nullptr, *btAssoc = nullptr, *btViewLog = nullptr;
  QPushButton *btInfo = nullptr, *btHelp = nullptr, *btQuit = nullptr;
};
