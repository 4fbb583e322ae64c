/*
 * Builds a directory tree from the flat transfer list and keeps each node's check state in step
 * with the list's selected flags. Build walks the list once. A root entry starts a top-level node,
 * a directory entry finds or creates the node for its path, and the file entries after it count
 * toward that node until the next root, sub-root or directory entry. Count then sums the totals
 * bottom-up and sets each state. Check changes go through SetSubtree, with Recompute run on the
 * ancestors, and each touched node emits dataChanged.
 */
#include "restore/ui/ZipTreeModel.h"

#include "common/fs/PathUtils.h"

#include <unordered_map>

// Every ftDir entry counts as a directory. An ftEmpty entry counts only when its name is a dot
// followed by a path delimiter.
bool IsZipDirEntry(const TFileTransferList& List, int Index) {
  const TFileType ft = List.FileType(Index);
  if (ft == ftDir) return true;
  if (ft != ftEmpty) return false;
  // Archives that gave no file are marked empty too; only directory
  // entries are named ".<delimiter>path".
  const std::string& name = List.Strings(Index);
  return name.size() >= 2 && name[0] == '.' && IsPathDelimiter(name[1]);
}

// The file run of a directory entry stops at the next root, sub-root or directory entry.
bool EndsZipFileRun(const TFileTransferList& List, int Index) {
  const TFileType ft = List.FileType(Index);
  return ft == ftRoot || ft == ftSubRoot || IsZipDirEntry(List, Index);
}

TZipTreeModel::TZipTreeModel(TFileTransferList& List, QObject* Parent) : QAbstractItemModel(Parent), FList(List) {}

TZipTreeModel::~TZipTreeModel() = default;

// Row is the node's position in FRoots, which index() and IndexOf rely on.
TZipNode* TZipTreeModel::AddRoot(const std::string& Name) {
  auto node = std::make_unique<TZipNode>();
  node->Name = Name;
  node->Row = static_cast<int>(FRoots.size());
  FRoots.push_back(std::move(node));
  return FRoots.back().get();
}

void TZipTreeModel::Clear() {
  beginResetModel();
  FRoots.clear();
  endResetModel();
}

void TZipTreeModel::Build(bool ShowCounts, bool EmptyDirs) {
  beginResetModel();
  FRoots.clear();
  FShowCounts = ShowCounts;
  FEmptyDirs = EmptyDirs;
  // Maps each node to its children by name, so a path seen again reuses its nodes instead of
  // duplicating them.
  std::unordered_map<const TZipNode*, std::unordered_map<std::string, TZipNode*>> children;
  TZipNode* root = nullptr;
  TZipNode* current = nullptr;  // the directory whose files follow
  std::string rootDir;
  for (int i = 0; i < FList.Count(); ++i) {
    const TFileTransferInfo& info = FList.GetFileTransferInfo(i);
    if (info.FType == ftRoot) {
      root = AddRoot(FList.Strings(i));
      // Directory paths under this root are made relative to its Source.
      rootDir = FList.Source(i);
      current = nullptr;
      continue;
    }
    // A sub-root ends the file run but adds no node.
    if (info.FType == ftSubRoot) {
      current = nullptr;
      continue;
    }
    if (IsZipDirEntry(FList, i)) {
      current = nullptr;
      // With EmptyDirs false, empty directories add no node, but they still end the previous file
      // run.
      if (info.FType == ftEmpty && !EmptyDirs) continue;
      // Directory entries that come before any root hang under a root named ".".
      if (!root) root = AddRoot(".");
      std::string path = FList.Source(i);
      const std::string prefix = IncludeTrailingPathDelimiter(rootDir);
      // Example: with root source R, the path R, delimiter, a, delimiter, b loses the prefix and
      // yields node a, then node b under it.
      if (!rootDir.empty() && path.compare(0, prefix.size(), prefix) == 0) path.erase(0, prefix.size());
      TZipNode* node = root;
      size_t start = 0;
      while (start < path.size()) {
        size_t end = path.find(PathDelimiter(), start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        start = end + 1;
        // Empty parts from doubled or trailing delimiters, and ".", add no level.
        if (part.empty() || part == ".") continue;
        // Directory names compare as the file system does: exactly.
        TZipNode*& child = children[node][part];
        if (!child) {
          auto made = std::make_unique<TZipNode>();
          made->Name = part;
          made->Parent = node;
          made->Row = static_cast<int>(node->Children.size());
          child = made.get();
          node->Children.push_back(std::move(made));
        }
        node = child;
      }
      // Several directory entries can map to one node. All of them are kept, so their files and
      // flags are handled together.
      node->DirEntries.push_back(i);
      current = node;
      continue;
    }
    // Files before any directory entry of a root belong to no node and are not counted.
    if (current && IsFileEntryType(info.FType)) {
      ++current->Files;
      if (info.IsSelected) ++current->Selected;
    }
  }
  for (auto& r : FRoots) Count(r.get());
  endResetModel();
}

// Post-order: the children get their counts and states first, because Recompute reads their
// states. SubFiles counts the files of all descendants but not the node's own; children with 2+0
// and 3+1 give 6.
void TZipTreeModel::Count(TZipNode* Node) {
  Node->SubFiles = 0;
  for (auto& c : Node->Children) {
    Count(c.get());
    Node->SubFiles += c->Files + c->SubFiles;
  }
  Recompute(Node);
  SetDirEntries(Node);
}

// Example: 4 files, 4 selected and every child nsAll gives nsAll. A node with no files and no
// children is also nsAll, since 0 equals 0.
void TZipTreeModel::Recompute(TZipNode* Node) {
  bool childrenAll = true, childrenNone = true;
  for (auto& c : Node->Children) {
    childrenAll = childrenAll && c->State == nsAll;
    childrenNone = childrenNone && c->State == nsNone;
  }
  if (childrenAll && Node->Selected == Node->Files)
    Node->State = nsAll;
  else if (childrenNone && Node->Selected == 0 && !FEmptyDirs)
    Node->State = nsNone;
  else
    // With empty directories shown the directory itself is still restored.
    Node->State = nsPartly;
}

void TZipTreeModel::SetDirEntries(TZipNode* Node) {
  // A directory entry is selected unless its node is nsNone, so a partly checked directory is
  // still restored.
  for (int d : Node->DirEntries) FList.SetSelected(d, Node->State != nsNone);
}

// Collects the file entries after each of the node's directory entries, up to the end of that run.
// A subdirectory's files are not included, because its directory entry ends the run.
std::vector<int> TZipTreeModel::FileRows(const TZipNode* Node) const {
  std::vector<int> rows;
  if (!Node) return rows;
  for (int d : Node->DirEntries)
    for (int i = d + 1; i < FList.Count() && !EndsZipFileRun(FList, i); ++i)
      if (IsFileEntryType(FList.FileType(i))) rows.push_back(i);
  return rows;
}

// Sets the list flags and counters for the node and all its descendants, without notices; the
// callers emit those.
void TZipTreeModel::SetSubtree(TZipNode* Node, bool Checked) {
  for (int i : FileRows(Node)) FList.SetSelected(i, Checked);
  Node->Selected = Checked ? Node->Files : 0;
  Node->State = Checked ? nsAll : nsNone;
  SetDirEntries(Node);
  for (auto& c : Node->Children) SetSubtree(c.get(), Checked);
}

void TZipTreeModel::SetNodeChecked(TZipNode* Node, bool Checked) {
  if (!Node) return;
  SetSubtree(Node, Checked);
  NotifySubtree(Node);
  // Ancestors are recomputed bottom-up, so each one reads states its children already hold.
  for (TZipNode* p = Node->Parent; p; p = p->Parent) {
    Recompute(p);
    SetDirEntries(p);
    NotifyNode(p);
  }
}

void TZipTreeModel::SetAllChecked(bool Checked) {
  // This loop also reaches entries that belong to no node, such as files before a root's first
  // directory entry. SetSubtree then resets the directory entries that do belong to nodes.
  for (int i = 0; i < FList.Count(); ++i)
    if (IsFileEntryType(FList.FileType(i)) || IsZipDirEntry(FList, i)) FList.SetSelected(i, Checked);
  for (auto& r : FRoots) {
    SetSubtree(r.get(), Checked);
    NotifySubtree(r.get());
  }
}

void TZipTreeModel::FilesChanged(TZipNode* Node) {
  if (!Node) return;
  // Recounts the node's selected files from the list, then recomputes the node and all of its
  // ancestors.
  Node->Selected = 0;
  for (int i : FileRows(Node))
    if (FList.GetSelected(i)) ++Node->Selected;
  for (TZipNode* n = Node; n; n = n->Parent) {
    Recompute(n);
    SetDirEntries(n);
    NotifyNode(n);
  }
}

void TZipTreeModel::NotifyNode(TZipNode* Node) {
  const QModelIndex i = IndexOf(Node);
  emit dataChanged(i, i, {Qt::CheckStateRole, StateRole});
}

void TZipTreeModel::NotifySubtree(TZipNode* Node) {
  NotifyNode(Node);
  for (auto& c : Node->Children) NotifySubtree(c.get());
}

QString TZipTreeModel::NodeText(const TZipNode* Node) const {
  if (!Node) return QString();
  QString text = QString::fromStdString(Node->Name);
  // Example: a node "docs" with 3 files of its own and 12 below it reads "docs (3+12)".
  if (FShowCounts) text += QStringLiteral(" (%1+%2)").arg(Node->Files).arg(Node->SubFiles);
  return text;
}

TZipNode* TZipTreeModel::Node(const QModelIndex& Index) const {
  // The internal pointer holds the node; index() and IndexOf put it there.
  return Index.isValid() ? static_cast<TZipNode*>(Index.internalPointer()) : nullptr;
}

QModelIndex TZipTreeModel::IndexOf(const TZipNode* Node) const {
  return Node ? createIndex(Node->Row, 0, const_cast<TZipNode*>(Node)) : QModelIndex();
}

QModelIndex TZipTreeModel::index(int Row, int Column, const QModelIndex& Parent) const {
  if (Column != 0 || Row < 0) return QModelIndex();
  if (!Parent.isValid())
    return Row < static_cast<int>(FRoots.size()) ? createIndex(Row, 0, FRoots[Row].get()) : QModelIndex();
  const TZipNode* p = Node(Parent);
  return Row < static_cast<int>(p->Children.size()) ? createIndex(Row, 0, p->Children[Row].get()) : QModelIndex();
}

QModelIndex TZipTreeModel::parent(const QModelIndex& Child) const {
  const TZipNode* n = Node(Child);
  // A root's Parent is null, which gives the invalid index.
  return n ? IndexOf(n->Parent) : QModelIndex();
}

int TZipTreeModel::rowCount(const QModelIndex& Parent) const {
  if (!Parent.isValid()) return static_cast<int>(FRoots.size());
  if (Parent.column() != 0) return 0;
  return static_cast<int>(Node(Parent)->Children.size());
}

int TZipTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant TZipTreeModel::data(const QModelIndex& Index, int Role) const {
  const TZipNode* n = Node(Index);
  if (!n) return QVariant();
  switch (Role) {
    case Qt::DisplayRole:
      return NodeText(n);
    case Qt::CheckStateRole:
      return n->State == nsAll ? Qt::Checked : n->State == nsNone ? Qt::Unchecked : Qt::PartiallyChecked;
    case StateRole:
      return static_cast<int>(n->State);
    default:
      return QVariant();
  }
}

Qt::ItemFlags TZipTreeModel::flags(const QModelIndex& Index) const {
  if (!Index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

bool TZipTreeModel::setData(const QModelIndex& Index, const QVariant&, int Role) {
  // The value is ignored and nothing is changed here; the page decides the new state after
  // ToggleRequested.
  if (Role != Qt::CheckStateRole || !Node(Index)) return false;
  emit ToggleRequested(Index);
  return true;
}
