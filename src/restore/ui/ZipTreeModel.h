#pragma once
// The directory tree of the zip page over the loaded transfer list: one
// node per directory (entries of one directory met several times share a
// node), file counts "name (n+m)" and the tri-state marks 0 none, 1 all,
// 2 partly checked. The model keeps the list's check marks and the nodes
// in step; the page decides what a toggle request does.
#include "restore/zip/AvFileList.h"

#include <QAbstractItemModel>

#include <memory>
#include <string>
#include <vector>

// Node states (the tree's state images).
enum TZipNodeState { nsNone = 0, nsAll = 1, nsPartly = 2 };

struct TZipNode {
  std::string Name;
  TZipNode* Parent = nullptr;
  int Row = 0;
  std::vector<std::unique_ptr<TZipNode>> Children;
  std::vector<int> DirEntries;  // list indices of the directory's entries
  int Files = 0;                // file entries directly in it
  int SubFiles = 0;             // file entries in all its subdirectories
  int Selected = 0;             // checked file entries directly in it
  TZipNodeState State = nsAll;
};

// A directory entry of the list (also an empty one), not an archive that
// was marked empty.
bool IsZipDirEntry(const TFileTransferList& List, int Index);
// Where the file run that follows a directory entry ends.
bool EndsZipFileRun(const TFileTransferList& List, int Index);

class TZipTreeModel : public QAbstractItemModel {
  Q_OBJECT
public:
  // The raw node state (0, 1, 2) beside Qt::CheckStateRole.
  static constexpr int StateRole = Qt::UserRole + 1;

  explicit TZipTreeModel(TFileTransferList& List, QObject* Parent = nullptr);
  ~TZipTreeModel() override;

  // Builds the nodes from the list; ShowCounts adds "(n+m)" to the texts.
  // Empty directories get nodes when EmptyDirs is set.
  void Build(bool ShowCounts, bool EmptyDirs);
  // Drops every node (before the list is refilled).
  void Clear();
  bool ShowCounts() const { return FShowCounts; }
  bool EmptyDirs() const { return FEmptyDirs; }

  TZipNode* Node(const QModelIndex& Index) const;
  QModelIndex IndexOf(const TZipNode* Node) const;
  int RootCount() const { return static_cast<int>(FRoots.size()); }
  QString NodeText(const TZipNode* Node) const;

  // List indices of the file entries of a node's directory.
  std::vector<int> FileRows(const TZipNode* Node) const;
  // Checks or unchecks the node's files, directory entries and (with
  // children) its whole subtree; the parents follow.
  void SetNodeChecked(TZipNode* Node, bool Checked);
  // Every file and directory entry, every node.
  void SetAllChecked(bool Checked);
  // The files of Node changed their check marks: its state and its
  // parents' follow.
  void FilesChanged(TZipNode* Node);

  QModelIndex index(int Row, int Column, const QModelIndex& Parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& Child) const override;
  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;
  // A click on the check mark (or Space through the delegate) asks for a
  // toggle; the value is not used.
  bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;

signals:
  void ToggleRequested(const QModelIndex& Index);

private:
  TZipNode* AddRoot(const std::string& Name);
  void Count(TZipNode* Node);
  void SetSubtree(TZipNode* Node, bool Checked);
  // The state from the node's own files and its children.
  void Recompute(TZipNode* Node);
  void SetDirEntries(TZipNode* Node);
  void NotifySubtree(TZipNode* Node);
  void NotifyNode(TZipNode* Node);

  TFileTransferList& FList;
  std::vector<std::unique_ptr<TZipNode>> FRoots;
  bool FShowCounts = true;
  bool FEmptyDirs = true;
};
