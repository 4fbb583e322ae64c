#pragma once
// The zip page of the AvRestore window: archive choice and loading, the
// directory tree with counts and tri-state marks, the virtual file list of
// the loaded archives, and opening one entry. The window embeds it and
// runs the restore of the checked entries through the engine.
#include "restore/zip/AvFileList.h"
#include "restore/RestoreOptions.h"

#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;
class TRestoreEngine;
struct TZipLoadResult;

class TZipPage : public QWidget {
  Q_OBJECT
public:
  // Archives load as a job of Engine, which asks and shows the scan through
  // its query.
  explicit TZipPage(TRestoreEngine& Engine, QWidget* Parent = nullptr);
  ~TZipPage() override;

  // The archive combo (history "ZipArchives" is loaded into it by the window).
  QComboBox* ArchiveCombo() const;
  // "Zip archives per directory" is active.
  bool ZipDirMode() const;
  void SetZipDirMode(bool PerDirectory);
  // The main program's "BufferSize" for the reader.
  void SetBufferSize(int64_t Size);
  // The destination combo's text, for the "Restore to: " hint of a row.
  void SetTargetProvider(std::function<QString()> Provider);
  // The archive dialog starts here when the combo is empty (else in the
  // user's documents folder).
  void SetLastSourceDir(const QString& Dir);

  // Starts loading the archive(s) named in the archive combo; false when
  // no load started. ArchivesLoaded follows when it ends (the reason of a
  // failure shown first); with ChooseOnFailure a failed load opens the
  // archive dialog then.
  bool LoadArchives(bool ChooseOnFailure = false);
  // The archive dialog; true when an archive was chosen and its load started.
  bool SelectArchive();
  // The window closes: a running load is stopped and ends without messages.
  void AbandonLoad();
  // Ctrl+A / Ctrl+N: check or uncheck every file and directory entry.
  void SelectAllEntries(bool Checked);
  // "Open selected file" for the entry under the list's selection.
  void OpenSelectedFile();
  // F11 on the tree: the node's text and whether its files are selected.
  // The tree's hint (tool tip) holds the same text, so a window's field
  // help shows it too.
  void ShowNodeHint();
  // Whether entries are loaded.
  bool Loaded() const;
  // A load is running on the engine: the list must not be restored or
  // changed now.
  bool Loading() const;

  // What the engine restores: the list with its checked entries.
  TFileTransferList& FileList();
  // The restore mode of the page: rmZipSingle or rmZipPerDirectory.
  TRestoreMode Mode() const;

  // The file list's width in per-mille of the centre panel ("Split").
  std::string SplitText() const;
  void ApplySplit(const std::string& Value);

signals:
  // Loading finished (successfully or not); the window updates its state.
  void ArchivesLoaded(bool Ok);
  // The count line changed: "%u files selected (size)".
  void SelectionChanged(const QString& CountLine);

private:
  struct TPrivate;
  TPrivate* d;
};
