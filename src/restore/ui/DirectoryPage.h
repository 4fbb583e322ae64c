#pragma once
// The directory page of the AvRestore window: the source (combo with
// history, folder tree, file list), the restore modes "selected files",
// "whole directory" and "files from schedule" with their own controls, and
// the file filter with "Preview".
#include "restore/ui/ArchiveListing.h"

#include <QDate>
#include <QStringList>
#include <QWidget>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeView;
class TFolderFilesModel;
class TFolderTreeModel;

// Where the source starts without a last one: the user's mounted media
// (the first of MediaRoots + "/" + User that is a folder, by default
// /media/USER and /run/media/USER), else Home.
QString FirstStartFolder(const QString& Home, const QString& User,
                         const QStringList& MediaRoots = {"/media", "/run/media"});

class TDirectoryPage : public QWidget {
  Q_OBJECT
public:
  explicit TDirectoryPage(QWidget* Parent = nullptr);

  // The source folder: a folder, a zip archive or a folder inside one.
  QString Source() const;
  // Shows Folder in the combo, the tree and the file list (a folder that
  // does not exist stays in the combo only); in the tree it is expanded
  // (RevealSource).
  void SetSource(const QString& Folder);
  // The tree's current folder expanded and scrolled to the middle, its
  // parents above it; again once the window has its size.
  void RevealSource();
  // 0 selected files, 1 whole directory, 2 files from schedule.
  int Mode() const;
  void SetMode(int Mode);
  // Zip archives are listed as folders (while "zip files" is unchecked).
  void SetZipAsFolders(bool On);
  // F5: reads the tree and the list again.
  void Refresh();
  // Ctrl+A / Ctrl+N on the file list.
  void SelectAllFiles(bool Select);
  // Names of the selected list entries, in list order.
  std::vector<std::string> SelectedNames() const;
  // Selects the entries named (without regard to case) and scrolls the
  // last one into view.
  void Preselect(const std::vector<std::string>& Names);
  // Whether the source is a zip archive or a folder inside one.
  bool ZipSource() const;

  QComboBox* edFolder;
  QTreeView* tvFolders;
  QTreeView* lvFiles;
  QRadioButton *rbSelected, *rbWholeDir, *rbSchedule;
  QStackedWidget* pcModes;
  QPushButton *btOpen, *btSelectAll, *btDeselectAll;
  QCheckBox *cbSubDirs, *cbEmptyDirs;
  QGroupBox* gbBakCopies;
  QRadioButton *rbBakIgnore, *rbBakExclude, *rbBakInclude;
  QLineEdit* edtBakSuffix;
  QPushButton* btBakDefault;
  QDateEdit* dtpBakDate;
  QPushButton* btBakToday;
  QDateEdit* dtpRest;
  QPushButton* btRestToday;
  QLineEdit *edDirFilter, *edDriveId;
  QWidget* pnFilter;
  QLineEdit* edFilter;
  QLabel* laRegular;
  QPushButton *btFilter, *btPreview;

  int BakMode() const;
  void SetBakMode(int Mode);

signals:
  void SourceChanged(const QString& Folder);
  void ModeChanged(int Mode);
  void OpenFileRequested();

private:
  void ShowFolder(const QString& Folder, bool SyncTree);
  void UpdateModeControls();
  void ModeClicked();
  void EnableBakControls();

  TArchiveCache FArchives;
  TFolderTreeModel* FTree;
  TFolderFilesModel* FFiles;
  bool FZipAsFolders = true;
};

// Day numbers (days since 1899-12-30) of the date pickers.
QDate DateOfDayNumber(int Day);
int DayNumberOfDate(const QDate& Date);
