#pragma once
// The folder tree and the file list of the directory page. The tree lists
// folders from "/" down, loaded when a branch opens; with zip archives
// shown as folders it also lists the .zip files and the folders inside
// them, so that a folder inside an archive can be the source
// ("/backup/data.zip/docs"). The file list shows the files of one folder,
// or the entries of one folder inside an archive.
#include "restore/ui/ArchiveListing.h"

#include <QAbstractItemModel>
#include <QAbstractTableModel>
#include <QDateTime>
#include <QFileIconProvider>
#include <QString>
#include <QVector>

#include <memory>
#include <vector>

class TFolderTreeModel : public QAbstractItemModel {
  Q_OBJECT
public:
  TFolderTreeModel(TArchiveCache& Archives, QObject* Parent = nullptr);
  ~TFolderTreeModel() override;

  // Lists .zip files (and their folders) in the tree; rebuilds it.
  void SetZipAsFolders(bool On);
  bool ZipAsFolders() const { return FZipAsFolders; }
  // Forgets everything loaded (F5).
  void Reload();
  // The node of Path, loading the branches on the way; invalid when a part
  // of the path does not exist.
  QModelIndex IndexOfPath(const QString& Path);
  QString PathOf(const QModelIndex& Index) const;

  QModelIndex index(int Row, int Column, const QModelIndex& Parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& Child) const override;
  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
  bool hasChildren(const QModelIndex& Parent = QModelIndex()) const override;
  bool canFetchMore(const QModelIndex& Parent) const override;
  void fetchMore(const QModelIndex& Parent) override;

private:
  enum TKind { nkDir, nkArchive, nkZipDir };
  struct TNode {
    QString Name;
    QString Path;     // the source text of this node
    TKind Kind = nkDir;
    QString Archive;  // archive nodes and folders inside them
    QString Inner;    // folder inside the archive ("" for the archive)
    bool Loaded = false;
    TNode* Parent = nullptr;
    std::vector<std::unique_ptr<TNode>> Children;
  };
  TNode* NodeOf(const QModelIndex& Index) const;
  QModelIndex IndexOf(TNode* Node) const;
  void Load(TNode* Node);
  std::vector<std::unique_ptr<TNode>> ListChildren(TNode* Node);
  TNode* ChildNamed(TNode* Node, const QString& Name);

  TArchiveCache& FArchives;
  bool FZipAsFolders = true;
  std::unique_ptr<TNode> FRoot;  // invisible; holds "/"
  QFileIconProvider FIcons;
};

class TFolderFilesModel : public QAbstractTableModel {
  Q_OBJECT
public:
  enum TColumn { fcName = 0, fcModified = 1, fcSize = 2 };
  TFolderFilesModel(TArchiveCache& Archives, QObject* Parent = nullptr);

  // Lists the files of Folder (a folder, or a zip source when zip archives
  // are folders); .zip files are left out while they show as folders.
  void SetFolder(const QString& Folder, bool ZipAsFolders);
  void Reload();
  QString Folder() const { return FFolder; }
  // Name of a row: its path relative to the folder.
  QString Name(int Row) const;
  int Find(const QString& Name) const;  // without regard to case; -1 when absent

  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;

private:
  struct TRow {
    QString Name;
    QDateTime Modified;
    qint64 Size = 0;
  };
  TArchiveCache& FArchives;
  QString FFolder;
  bool FZipAsFolders = true;
  QVector<TRow> FRows;
  QFileIconProvider FIcons;
};
