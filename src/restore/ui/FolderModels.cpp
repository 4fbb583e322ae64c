/*
 * Provides two Qt models for browsing folders, including folders inside .zip archives.
 * TFolderTreeModel keeps a tree of TNode objects under an invisible root holding "/" and loads
 * each node's children on demand through canFetchMore/fetchMore or ChildNamed. Plain folders are
 * read with QDir, adding .zip files as archive nodes while zip-as-folders is on; archive nodes and
 * their folders are read from the TArchiveCache listing. Model indexes carry raw TNode pointers,
 * so the tree is replaced only inside a model reset. TFolderFilesModel keeps a flat row list for
 * one folder, read from disk or, when SplitZipSource recognises a zip source, from the archive
 * listing.
 */
#include "restore/ui/FolderModels.h"

#include "common/LocaleFormats.h"
#include "restore/RestoreTranslate.h"
#include "restore/zip/ZipSource.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace {
// Case-insensitive, so "DATA.ZIP" counts as an archive.
bool IsZipName(const QString& Name) { return Name.endsWith(".zip", Qt::CaseInsensitive); }
bool LessNoCase(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; }
// Avoids a double slash below "/": Join("/", "home") gives "/home", and Join("/home", "u") gives
// "/home/u".
QString Join(const QString& Dir, const QString& Name) { return Dir.endsWith('/') ? Dir + Name : Dir + "/" + Name; }
}  // namespace

// ---- folder tree ----

TFolderTreeModel::TFolderTreeModel(TArchiveCache& Archives, QObject* Parent)
    : QAbstractItemModel(Parent), FArchives(Archives) {
  // Builds the first tree at once, so FRoot is never null when NodeOf falls back to it.
  Reload();
}

TFolderTreeModel::~TFolderTreeModel() = default;

void TFolderTreeModel::SetZipAsFolders(bool On) {
  // The same value keeps the tree loaded so far.
  if (On == FZipAsFolders) return;
  FZipAsFolders = On;
  Reload();
}

// The reset makes views drop every index, and with it every pointer into the old nodes, before
// those nodes are freed. The root is marked loaded with its single "/" child, while "/" itself
// stays unloaded so its branches are listed on demand.
void TFolderTreeModel::Reload() {
  beginResetModel();
  FRoot = std::make_unique<TNode>();
  FRoot->Loaded = true;
  auto top = std::make_unique<TNode>();
  top->Name = "/";
  top->Path = "/";
  top->Parent = FRoot.get();
  FRoot->Children.push_back(std::move(top));
  endResetModel();
}

TFolderTreeModel::TNode* TFolderTreeModel::NodeOf(const QModelIndex& Index) const {
  return Index.isValid() ? static_cast<TNode*>(Index.internalPointer()) : FRoot.get();
}

QModelIndex TFolderTreeModel::IndexOf(TNode* Node) const {
  // The root has no index. Any other node's row is found by a linear search of its parent's
  // children.
  if (!Node || Node == FRoot.get()) return QModelIndex();
  const auto& siblings = Node->Parent->Children;
  for (size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == Node) return createIndex(static_cast<int>(i), 0, Node);
  return QModelIndex();
}

QModelIndex TFolderTreeModel::index(int Row, int Column, const QModelIndex& Parent) const {
  const TNode* node = NodeOf(Parent);
  // Only column 0 exists; an out-of-range row gives an invalid index.
  if (Column != 0 || Row < 0 || Row >= static_cast<int>(node->Children.size())) return QModelIndex();
  return createIndex(Row, 0, node->Children[static_cast<size_t>(Row)].get());
}

QModelIndex TFolderTreeModel::parent(const QModelIndex& Child) const {
  if (!Child.isValid()) return QModelIndex();
  return IndexOf(NodeOf(Child)->Parent);
}

int TFolderTreeModel::rowCount(const QModelIndex& Parent) const {
  return static_cast<int>(NodeOf(Parent)->Children.size());
}

int TFolderTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant TFolderTreeModel::data(const QModelIndex& Index, int Role) const {
  const TNode* node = NodeOf(Index);
  if (!Index.isValid()) return QVariant();
  switch (Role) {
    case Qt::DisplayRole:
      return node->Name;
    case Qt::ToolTipRole:
      return node->Path;
    case Qt::DecorationRole:
      // Archive nodes take the icon for their file type; plain folders and folders inside archives
      // share the generic folder icon.
      return node->Kind == nkArchive ? FIcons.icon(QFileInfo(node->Path)) : FIcons.icon(QFileIconProvider::Folder);
    default:
      return QVariant();
  }
}

bool TFolderTreeModel::hasChildren(const QModelIndex& Parent) const {
  const TNode* node = NodeOf(Parent);
  // An unloaded node claims children so the view draws an expand mark before anything is listed;
  // once loaded, the real count decides.
  return !node->Loaded || !node->Children.empty();
}

bool TFolderTreeModel::canFetchMore(const QModelIndex& Parent) const { return !NodeOf(Parent)->Loaded; }

void TFolderTreeModel::fetchMore(const QModelIndex& Parent) {
  TNode* node = NodeOf(Parent);
  if (!node->Loaded) Load(node);
}

void TFolderTreeModel::Load(TNode* Node) {
  auto children = ListChildren(Node);
  // Marked loaded before the insert, so the node is listed only once even when it has no children.
  Node->Loaded = true;
  if (children.empty()) {
    // The expand mark of a branch without folders goes away.
    const QModelIndex index = IndexOf(Node);
    emit dataChanged(index, index);
    return;
  }
  // Inserts all children as rows 0 to n-1 in one batch under the node's index.
  beginInsertRows(IndexOf(Node), 0, static_cast<int>(children.size()) - 1);
  Node->Children = std::move(children);
  endInsertRows();
}

std::vector<std::unique_ptr<TFolderTreeModel::TNode>> TFolderTreeModel::ListChildren(TNode* Node) {
  std::vector<std::unique_ptr<TNode>> result;
  // Example: an archive node "/b/d.zip" has Archive "/b/d.zip" and an empty Inner. Its folder
  // "docs" inherits Archive with Inner "docs", and "a" inside that has Inner "docs/a" and Path
  // "/b/d.zip/docs/a".
  auto add = [&](const QString& name, TKind kind) {
    auto child = std::make_unique<TNode>();
    child->Name = name;
    child->Path = Join(Node->Path, name);
    child->Kind = kind;
    child->Parent = Node;
    if (kind == nkArchive) {
      child->Archive = child->Path;
    } else if (kind == nkZipDir) {
      child->Archive = Node->Archive;
      child->Inner = Node->Inner.isEmpty() ? name : Node->Inner + "/" + name;
    }
    result.push_back(std::move(child));
  };
  if (Node->Kind == nkDir) {
    QDir dir(Node->Path);
    // Hidden folders are listed; "." and ".." are not.
    QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    QStringList archives;
    if (FZipAsFolders) {
      for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        if (IsZipName(name)) archives << name;
    }
    for (const QString& a : archives) names << a;
    // Folders and archives are sorted together without regard to case, so archives appear among
    // the folders.
    std::sort(names.begin(), names.end(), LessNoCase);
    for (const QString& name : names) add(name, archives.contains(name) ? nkArchive : nkDir);
  } else {
    // Archive nodes and folders inside archives both read the cached listing by Archive and Inner;
    // an archive's empty Inner stands for its top level.
    const auto listing = FArchives.Get(Node->Archive);
    for (const QString& name : listing->SubDirs(Node->Inner)) add(name, nkZipDir);
  }
  return result;
}

TFolderTreeModel::TNode* TFolderTreeModel::ChildNamed(TNode* Node, const QString& Name) {
  // Loads on demand, so walking a path fills in branches never opened in the view; names are
  // compared with case.
  if (!Node->Loaded) Load(Node);
  for (const auto& child : Node->Children)
    if (child->Name == Name) return child.get();
  return nullptr;
}

QModelIndex TFolderTreeModel::IndexOfPath(const QString& Path) {
  // Example: "/home//u/../v" cleans to "/home/v" and is walked as "home" then "v" from the "/"
  // node; "/" alone gives the "/" node itself, and relative paths give an invalid index.
  const QString clean = QDir::cleanPath(Path);
  if (!clean.startsWith('/')) return QModelIndex();
  TNode* node = FRoot->Children.front().get();
  for (const QString& part : clean.split('/', Qt::SkipEmptyParts)) {
    node = ChildNamed(node, part);
    if (!node) return QModelIndex();
  }
  return IndexOf(node);
}

QString TFolderTreeModel::PathOf(const QModelIndex& Index) const {
  return Index.isValid() ? NodeOf(Index)->Path : QString();
}

// ---- file list ----

TFolderFilesModel::TFolderFilesModel(TArchiveCache& Archives, QObject* Parent)
    : QAbstractTableModel(Parent), FArchives(Archives) {}

void TFolderFilesModel::SetFolder(const QString& Folder, bool ZipAsFolders) {
  FFolder = Folder;
  FZipAsFolders = ZipAsFolders;
  Reload();
}

// An empty folder gives no rows. A zip source lists the files of its inner folder from the archive
// cache. A disk folder lists hidden files too, sorted by name without regard to case, and leaves
// out .zip files while they show as folders in the tree.
void TFolderFilesModel::Reload() {
  beginResetModel();
  FRows.clear();
  std::string archive, inner;
  if (FFolder.isEmpty()) {
    // nothing chosen yet
  } else if (SplitZipSource(FFolder.toStdString(), archive, inner)) {
    const auto listing = FArchives.Get(QString::fromStdString(archive));
    for (const TArchiveEntry& e : listing->Files(QString::fromStdString(inner))) {
      TRow row;
      // Keeps the part after the last '/': "docs/a.txt" gives "a.txt", and a path without '/' is
      // kept whole because lastIndexOf returns -1.
      row.Name = e.Path.mid(e.Path.lastIndexOf('/') + 1);
      row.Modified = e.Modified;
      row.Size = e.Size;
      FRows.push_back(row);
    }
  } else {
    const QFileInfoList files = QDir(FFolder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : files) {
      if (FZipAsFolders && IsZipName(info.fileName())) continue;
      TRow row;
      row.Name = info.fileName();
      row.Modified = info.lastModified();
      row.Size = info.size();
      FRows.push_back(row);
    }
  }
  endResetModel();
}

QString TFolderFilesModel::Name(int Row) const {
  // Rows out of range give an empty string.
  return Row >= 0 && Row < FRows.size() ? FRows[Row].Name : QString();
}

int TFolderFilesModel::Find(const QString& Name) const {
  for (int i = 0; i < FRows.size(); ++i)
    if (QString::compare(FRows[i].Name, Name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// The table is flat: a valid parent has no rows or columns.
int TFolderFilesModel::rowCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : FRows.size(); }

int TFolderFilesModel::columnCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : 3; }

QVariant TFolderFilesModel::data(const QModelIndex& Index, int Role) const {
  if (!Index.isValid() || Index.row() >= FRows.size()) return QVariant();
  const TRow& row = FRows[Index.row()];
  if (Role == Qt::DisplayRole) {
    switch (Index.column()) {
      case fcName:
        return row.Name;
      case fcModified:
        // Converted to Unix seconds for the shared date formatting helper.
        return QString::fromStdString(UnixDateTimeText(static_cast<time_t>(row.Modified.toSecsSinceEpoch())));
      case fcSize:
        return QString::fromStdString(LocaleSizeText(static_cast<uint64_t>(row.Size)));
    }
  } else if (Role == Qt::DecorationRole && Index.column() == fcName) {
    return FIcons.icon(QFileIconProvider::File);
  } else if (Role == Qt::TextAlignmentRole && Index.column() == fcSize) {
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  }
  return QVariant();
}

QVariant TFolderFilesModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  // Only horizontal display headers get text.
  if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole) return QVariant();
  switch (Section) {
    case fcName:
      return QString::fromStdString(TrRestore("Name"));
    case fcModified:
      return QString::fromStdString(TrRestore("Modified"));
    case fcSize:
      return QString::fromStdString(TrRestore("Size"));
  }
  return QVariant();
}
