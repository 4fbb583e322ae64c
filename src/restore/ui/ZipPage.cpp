/*
 * Builds the zip page's widgets and wires them to a private state object that owns the transfer
 * list, the tree model and the list model. A load starts through the engine from the archive
 * combo. Its result comes back through a queued call on Context and rebuilds the tree, and the
 * tree's current node then fills the file list. Check-mark changes from either view go into the
 * tree model or the list and end in UpdateCount, which rewrites the count line and emits
 * SelectionChanged. Loading, Abandoned and the engine's Busy state block changes to the list while
 * a job may be writing it.
 */
#include "restore/ui/ZipPage.h"

#include "common/fs/PathUtils.h"
#include "common/base/SafeFormat.h"
#include "common/Size.h"
#include "common/ui/FileChooser.h"
#include "common/ui/HistoryCombo.h"
#include "common/ui/ShowMessageDlg.h"
#include "platform/SpecialFolders.h"
#include "restore/engine/RestoreEngine.h"
#include "restore/app/RestoreSettings.h"
#include "restore/RestoreTexts.h"
#include "restore/RestoreTranslate.h"
#include "restore/zip/ZipLoad.h"
#include "restore/ui/ZipListModel.h"
#include "restore/ui/ZipTreeModel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// TrRestore results are std::string; this turns them into QString for the widgets.
QString Q(const std::string& Text) { return QString::fromStdString(Text); }

// Hands key and resize events of a child to the page.
class TEventHook : public QObject {
public:
  // When the handler returns true, the event is swallowed before the watched object sees it. The
  // hook is parented to Context, so it is destroyed with the models.
  TEventHook(QObject* Parent, std::function<bool(QEvent*)> Handler) : QObject(Parent), FHandler(std::move(Handler)) {}
  bool eventFilter(QObject*, QEvent* Event) override { return FHandler(Event); }

private:
  std::function<bool(QEvent*)> FHandler;
};

// The key of a key press or of the shortcut check before it.
int KeyOf(QEvent* Event, bool& Override) {
  // Qt sends ShortcutOverride first for a key that could be a shortcut. Reporting it lets a filter
  // accept it, so the key then arrives as a KeyPress instead of firing a shortcut.
  Override = Event->type() == QEvent::ShortcutOverride;
  if (!Override && Event->type() != QEvent::KeyPress) return 0;
  const auto* k = static_cast<QKeyEvent*>(Event);
  // Keys held with Ctrl, Alt or Meta yield 0, so shortcuts such as Ctrl+A pass through. Shift is
  // not checked, so Shift+Space still counts as Space.
  if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return 0;
  return k->key();
}
}  // namespace

// Example: Files 3 and Size 2048 give the translated "%u files selected" formatted with 3,
// followed by " (", ZipSizeText(2048) and ")". Each of the three texts gets the size in
// parentheses.
QString ZipCountLine(uint64_t Files, uint64_t Size) {
  const unsigned long long n = Files;
  const std::string count = n == 0   ? TrRestore("No files selected!")
                            : n == 1 ? TrRestore("1 file selected")
                                     : SafeFormat(TrRestore("%u files selected"), {n});
  return QString::fromStdString(count) + " (" + ZipSizeText(static_cast<int64_t>(Size)) + ")";
}

// Holds all page state behind the d pointer. q points back to the page, which parents the widgets
// and emits the signals.
struct TZipPage::TPrivate {
  TPrivate(TZipPage* Q, TRestoreEngine& E) : q(Q), Engine(E) {}

  TZipPage* q;
  TRestoreEngine& Engine;
  // The only data both models read. The engine's load writes into it, so nothing else may change
  // it while Loading is true.
  TFileTransferList List;
  // Owns the models, the event hooks and the connections that reach this
  // object; it goes first, before the list the models read, while the
  // widgets still exist.
  QObject Context;
  // Both models are created as children of Context, so they are destroyed with it.
  TZipTreeModel* Tree = nullptr;
  TZipListModel* Files = nullptr;

  QRadioButton* rbZipSingle = nullptr;
  QRadioButton* rbZipPerDir = nullptr;
  QComboBox* cbArchive = nullptr;
  QPushButton* btSelectArchive = nullptr;
  QPushButton* btReload = nullptr;
  QPushButton* btShowAll = nullptr;
  QPushButton* btShowRoots = nullptr;
  QPushButton* btSelectAll = nullptr;
  QPushButton* btDeselectAll = nullptr;
  QPushButton* btOpenFile = nullptr;
  QTreeView* tvZipDirs = nullptr;
  QTreeView* lvZipFiles = nullptr;
  QLabel* laZipCount = nullptr;
  QSplitter* Splitter = nullptr;

  // The mode in use. The radio buttons follow it through SetModeRadio, and a radio click changes
  // it only once an archive has been chosen.
  bool ZipDirMode = false;
  int64_t BufferSize = DefaultZipBufferSize;
  std::function<QString()> Target;
  QString LastSourceDir;
  bool Loaded = false;
  bool Loading = false;
  bool ChooseOnFailure = false;  // of the running load
  bool Abandoned = false;        // the window closes: the load ends silently
  // Passed to Tree->Build. LoadEnded sets it to true before each build, so empty directory entries
  // become nodes.
  bool EmptyDirs = true;
  // The last text given to ApplySplit. HavePendingSplit stays set until the text could be applied
  // to a visible splitter that has a width.
  std::string PendingSplit;
  bool HavePendingSplit = false;
  bool SplitShown = false;  // the splitter has been laid out on screen
  // The node whose files fill the list. Load clears it because the nodes it points into are
  // destroyed by Tree->Clear.
  TZipNode* ShownNode = nullptr;

  void Build();
  QPushButton* Button(const char* Name, const QString& Text, const QString& Hint);
  bool Load(bool ChooseOnFailure = false);
  void LoadEnded(const TZipLoadResult& Result);
  // -1 cancelled, 0 chosen but no load started, 1 load started.
  int SelectArchiveFor(bool PerDirectory);
  void SetModeRadio(bool PerDirectory);
  void ModeClicked(bool PerDirectory);
  void ShowNode(const QModelIndex& Index);
  void ToggleNode(const QModelIndex& Index);
  void ToggleRow(int Row);
  void ShowNodeHint();
  QString NodeHintText() const;
  // The tree's hint is the current node's state, which the window's field
  // help (F11) shows; it does not pop up over the tree.
  void UpdateNodeHint();
  void SelectAll(bool Checked);
  void RowsChanged();
  void UpdateCount();
  void ShowAll();
  void ShowRoots();
  void ApplyPendingSplit();
  void FitTreeToItsNames();
};

// Auto-default is off, so Enter on the page does not press whichever button has focus.
QPushButton* TZipPage::TPrivate::Button(const char* Name, const QString& Text, const QString& Hint) {
  auto* b = new QPushButton(Text, q);
  b->setObjectName(Name);
  b->setToolTip(Hint);
  b->setAutoDefault(false);
  return b;
}

// Lays out the widgets top to bottom and creates both models under Context. Every signal is
// connected with Context as receiver, so the connections end when Context is destroyed. The final
// UpdateCount fills the count line for the empty list.
void TZipPage::TPrivate::Build() {
  auto* top = new QVBoxLayout(q);
  top->setContentsMargins(0, 0, 0, 0);

  auto* from = new QGroupBox(Q(TrRestore("Restore from")), q);
  auto* fromLayout = new QHBoxLayout(from);
  rbZipSingle = new QRadioButton(Q(TrRestore("Single zip archive")), from);
  rbZipSingle->setObjectName("rbZipSingle");
  rbZipSingle->setChecked(true);
  rbZipPerDir = new QRadioButton(Q(TrRestore("Zip archives per directory")), from);
  rbZipPerDir->setObjectName("rbZipPerDir");
  fromLayout->addWidget(rbZipSingle);
  fromLayout->addWidget(rbZipPerDir);
  fromLayout->addStretch();
  top->addWidget(from);

  auto* archiveRow = new QHBoxLayout;
  auto* laArchive = new QLabel(Q(TrRestore("Archive")), q);
  cbArchive = new QComboBox(q);
  cbArchive->setObjectName("cbArchive");
  MakeHistoryCombo(cbArchive);
  cbArchive->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  laArchive->setBuddy(cbArchive);
  btSelectArchive = Button("btSelectArchive", QStringLiteral("..."), Q(TrRestore("Select zip archive for restore")));
  // The width is the text's advance plus 24 pixels, which keeps the button narrow beside the
  // expanding combo.
  btSelectArchive->setFixedWidth(btSelectArchive->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
  btReload = Button("btReload", QString(), Q(TrRestore("Reload zip archive(s)")));
  btReload->setIcon(q->style()->standardIcon(QStyle::SP_BrowserReload));
  archiveRow->addWidget(laArchive);
  archiveRow->addWidget(cbArchive, 1);
  archiveRow->addWidget(btSelectArchive);
  archiveRow->addWidget(btReload);
  top->addLayout(archiveRow);

  auto* buttons = new QHBoxLayout;
  btShowAll = Button("btShowAll", Q(TrRestore("Show all directories")), Q(TrRestore("Show all directories")));
  btShowRoots = Button("btShowRoots", Q(TrRestore("Show only root directories")), Q(TrRestore("Show only root directories")));
  btSelectAll = Button("btSelectAll", Q(TrRestore("Select all")), Q(TrRestore("Select all")));
  btDeselectAll = Button("btDeselectAll", Q(TrRestore("Deselect all")), Q(TrRestore("Deselect all")));
  btOpenFile = Button("btOpenFile", Q(TrRestore("Open selected file")), Q(TrRestore("Open selected file")));
  for (QPushButton* b : {btShowAll, btShowRoots, btSelectAll, btDeselectAll, btOpenFile}) buttons->addWidget(b);
  buttons->addStretch();
  top->addLayout(buttons);

  Tree = new TZipTreeModel(List, &Context);
  Files = new TZipListModel(List, &Context);
  Splitter = new QSplitter(Qt::Horizontal, q);
  Splitter->setObjectName("spZip");
  Splitter->setChildrenCollapsible(false);
  tvZipDirs = new QTreeView(Splitter);
  tvZipDirs->setObjectName("tvZipDirs");
  tvZipDirs->setHeaderHidden(true);
  tvZipDirs->setUniformRowHeights(true);
  tvZipDirs->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tvZipDirs->setModel(Tree);
  lvZipFiles = new QTreeView(Splitter);
  lvZipFiles->setObjectName("lvZipFiles");
  lvZipFiles->setRootIsDecorated(false);
  lvZipFiles->setItemsExpandable(false);
  lvZipFiles->setUniformRowHeights(true);
  lvZipFiles->setAllColumnsShowFocus(true);
  lvZipFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvZipFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvZipFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvZipFiles->setModel(Files);
  lvZipFiles->header()->setSectionsClickable(true);
  lvZipFiles->header()->setSortIndicatorShown(true);
  // Matches the list model's starting order, name ascending.
  lvZipFiles->header()->setSortIndicator(zcName, Qt::AscendingOrder);
  lvZipFiles->header()->setStretchLastSection(false);
  // Name takes the spare width and Date and Size fit their contents, so the last section is not
  // stretched.
  lvZipFiles->header()->setSectionResizeMode(zcName, QHeaderView::Stretch);
  lvZipFiles->header()->setSectionResizeMode(zcDate, QHeaderView::ResizeToContents);
  lvZipFiles->header()->setSectionResizeMode(zcSize, QHeaderView::ResizeToContents);
  Splitter->addWidget(tvZipDirs);
  Splitter->addWidget(lvZipFiles);
  // Spare width is shared 1:3 between the tree and the list.
  Splitter->setStretchFactor(0, 1);
  Splitter->setStretchFactor(1, 3);
  top->addWidget(Splitter, 1);

  laZipCount = new QLabel(q);
  laZipCount->setObjectName("laZipCount");
  top->addWidget(laZipCount);

  QObject::connect(rbZipSingle, &QRadioButton::clicked, &Context, [this] { ModeClicked(false); });
  QObject::connect(rbZipPerDir, &QRadioButton::clicked, &Context, [this] { ModeClicked(true); });
  // The user picking an item in the combo reloads it, and picking the same item again reloads too.
  QObject::connect(cbArchive, &QComboBox::activated, &Context, [this](int) { Load(); });
  // Opens the dialog for the mode already in use; switching modes goes through ModeClicked.
  QObject::connect(btSelectArchive, &QPushButton::clicked, &Context, [this] { SelectArchiveFor(ZipDirMode); });
  QObject::connect(btReload, &QPushButton::clicked, &Context, [this] { Load(); });
  QObject::connect(btShowAll, &QPushButton::clicked, &Context, [this] { ShowAll(); });
  QObject::connect(btShowRoots, &QPushButton::clicked, &Context, [this] { ShowRoots(); });
  QObject::connect(btSelectAll, &QPushButton::clicked, &Context, [this] { SelectAll(true); });
  QObject::connect(btDeselectAll, &QPushButton::clicked, &Context, [this] { SelectAll(false); });
  QObject::connect(btOpenFile, &QPushButton::clicked, &Context, [this] { q->OpenSelectedFile(); });
  // Moving the tree's current node, by mouse or keyboard, refills the file list.
  QObject::connect(tvZipDirs->selectionModel(), &QItemSelectionModel::currentChanged, &Context,
                   [this](const QModelIndex& Current) { ShowNode(Current); });
  QObject::connect(Tree, &TZipTreeModel::ToggleRequested, &Context, [this](const QModelIndex& i) { ToggleNode(i); });
  QObject::connect(Files, &TZipListModel::ToggleRequested, &Context, [this](int Row) { ToggleRow(Row); });
  // SortBy reverses the order when the same column is clicked again. The indicator is then read
  // back from the model, so the header and the rows agree.
  QObject::connect(lvZipFiles->header(), &QHeaderView::sectionClicked, &Context, [this](int Column) {
    Files->SortBy(Column);
    lvZipFiles->header()->setSortIndicator(Files->SortColumn(), Files->Reverse() ? Qt::DescendingOrder : Qt::AscendingOrder);
  });

  // Swallowing ToolTip on the viewport keeps the node hint from popping up over the tree, while
  // the tool tip text stays set for the field help.
  auto* noTreeTip = new TEventHook(&Context, [](QEvent* e) { return e->type() == QEvent::ToolTip; });
  tvZipDirs->viewport()->installEventFilter(noTreeTip);
  // Filters the tree's own key events. Space toggles the current node's check and F11 shows its
  // hint; every other key passes on.
  tvZipDirs->installEventFilter(new TEventHook(&Context, [this](QEvent* e) {
    if (e->type() == QEvent::ToolTip) return true;
    bool over;
    const int key = KeyOf(e, over);
    if (key != Qt::Key_Space && key != Qt::Key_F11) return false;
    if (over) {
      e->accept();  // the tree handles these keys itself
      return true;
    }
    // Reached on the KeyPress. Returning true afterwards keeps QTreeView's own handling of Space
    // away from the selection.
    if (key == Qt::Key_Space)
      ToggleNode(tvZipDirs->currentIndex());
    else
      ShowNodeHint();
    return true;
  }));
  // Space toggles the current file row. With no current index the row is -1, and ToggleRow ignores
  // it.
  lvZipFiles->installEventFilter(new TEventHook(&Context, [this](QEvent* e) {
    bool over;
    if (KeyOf(e, over) != Qt::Key_Space) return false;
    if (over) {
      e->accept();
      return true;
    }
    ToggleRow(lvZipFiles->currentIndex().row());
    return true;
  }));
  // Sizes set before the splitter has a width would be lost. A pending split is therefore applied
  // on the first Resize or Show that finds the splitter visible and wide, and SplitShown tells
  // SplitText the sizes are real.
  Splitter->installEventFilter(new TEventHook(&Context, [this](QEvent* e) {
    if ((e->type() == QEvent::Resize || e->type() == QEvent::Show) && Splitter->isVisible() && Splitter->width() > 0) {
      SplitShown = true;
      ApplyPendingSplit();
    }
    return false;
  }));
  UpdateCount();
}

// Returns true only when the engine accepted the job. Both models are emptied before the start, so
// no view reads the list while the load fills it.
bool TZipPage::TPrivate::Load(bool ChooseOnFailure) {
  // The list must not change under a restore that walks it, nor under a
  // load that is still running.
  if (Loading || Abandoned || Engine.Busy()) return false;
  const QString name = cbArchive->currentText().trimmed();
  // An empty combo ends at once with ArchivesLoaded(false) and leaves the entries already loaded
  // in place.
  if (name.isEmpty()) {
    emit q->ArchivesLoaded(false);
    return false;
  }
  TZipLoadSettings settings;
  settings.Archive = name.toStdString();
  settings.PerDirectory = ZipDirMode;
  settings.BufferSize = BufferSize;
  // From here Loaded is false and ShownNode is null, since Tree->Clear destroys the nodes
  // ShownNode could point into.
  Loaded = false;
  ShownNode = nullptr;
  Files->Clear();
  Tree->Clear();
  // From here on only the load touches the list.
  UpdateCount();
  // The result comes back on this thread; a page gone by then drops it.
  const bool started = Engine.StartZipLoad(settings, List, [this](const TZipLoadResult& Result) {
    QMetaObject::invokeMethod(&Context, [this, Result] { LoadEnded(Result); }, Qt::QueuedConnection);
  });
  // If the engine refuses the job, Loading stays false and both models stay empty.
  if (!started) return false;
  Loading = true;
  // Stored per load, so LoadEnded knows whether this load should reopen the archive dialog.
  this->ChooseOnFailure = ChooseOnFailure;
  return true;
}

// A failed or abandoned load empties the list, so no partial entries can be restored. A good load
// rebuilds the tree, expands each root and makes the first root current, which fills the file list
// through currentChanged. The tree pane is then widened to fit its names.
void TZipPage::TPrivate::LoadEnded(const TZipLoadResult& r) {
  const bool ok = r.Status == zlLoaded && !Abandoned;
  if (!ok) List.Clear();
  EmptyDirs = true;
  if (ok) {
    Tree->Build(ZipShowCounts(List), EmptyDirs);
    for (int i = 0; i < Tree->rowCount(); ++i) tvZipDirs->expand(Tree->index(i, 0));
    if (Tree->rowCount() > 0) tvZipDirs->setCurrentIndex(Tree->index(0, 0));
    FitTreeToItsNames();
  }
  Loaded = ok;
  Loading = false;
  UpdateCount();
  // An abandoned load shows no messages, but ArchivesLoaded is emitted in every case.
  if (!Abandoned) {
    // A failure shows Message. A success shows the collected Errors lines joined with CRLF, if
    // there are any.
    if (!r.Message.empty() && !ok) ShowErrorText(QString::fromStdString(r.Message));
    if (ok && !r.Errors.empty()) {
      QStringList lines;
      for (const std::string& e : r.Errors) lines << QString::fromStdString(e);
      ShowErrorText(lines.join("\r\n"));
    }
  }
  emit q->ArchivesLoaded(ok);
  // Runs last, after ArchivesLoaded, and opens the dialog for the mode in use.
  if (!ok && ChooseOnFailure && !Abandoned) SelectArchiveFor(ZipDirMode);
}

// Returns -1 while loading, after abandoning, or when the dialog is cancelled. Otherwise the
// choice goes into the combo's history, the mode becomes PerDirectory, and Load's result gives 1
// or 0.
int TZipPage::TPrivate::SelectArchiveFor(bool PerDirectory) {
  if (Loading || Abandoned) return -1;
  TFileRequest request;
  request.Title = PerDirectory ? Q(TrRestore("Select zip archive in root folder for restore"))
                               : Q(TrRestore("Select zip archive for restore"));
  request.Filters = {Q(TrRestore("Zip archives")) + " (*.zip)", Q(TrRestore("all")) + " (*)"};
  request.DefaultSuffix = "zip";
  // A current entry opens the dialog in its folder with its name preselected. Otherwise the dialog
  // starts in LastSourceDir, or in Documents when that is empty.
  const std::string current = cbArchive->currentText().trimmed().toStdString();
  if (!current.empty()) {
    request.Dir = QString::fromStdString(ExtractFileDir(current));
    request.File = QString::fromStdString(ExtractFileName(current));
  } else {
    request.Dir =
        !LastSourceDir.isEmpty() ? LastSourceDir : QString::fromStdString(SpecialFolder(TSpecialFolder::Documents));
  }
  QString chosen;
  if (!FileChooser().OpenFile(q, request, chosen)) return -1;
  AddToHistory(cbArchive, chosen);
  // The mode changes only after a file was chosen, so a cancel keeps the previous mode.
  ZipDirMode = PerDirectory;
  SetModeRadio(PerDirectory);
  return Load() ? 1 : 0;
}

void TZipPage::TPrivate::SetModeRadio(bool PerDirectory) {
  // Signals from both radios are blocked while one is checked, so no handler sees this change.
  QSignalBlocker b1(rbZipSingle), b2(rbZipPerDir);
  (PerDirectory ? rbZipPerDir : rbZipSingle)->setChecked(true);
}

void TZipPage::TPrivate::ModeClicked(bool PerDirectory) {
  // Clicking the radio of the mode already in use does nothing. Another mode first needs an
  // archive chosen for it.
  if (PerDirectory == ZipDirMode) return;
  // Cancelled: the previous mode stays checked.
  if (SelectArchiveFor(PerDirectory) < 0) SetModeRadio(ZipDirMode);
}

void TZipPage::TPrivate::ShowNode(const QModelIndex& Index) {
  // An invalid index gives a null node, and FileRows then returns no rows. Fill sorts by name
  // ascending, so the header indicator is reset to match.
  ShownNode = Tree->Node(Index);
  Files->Fill(Tree->FileRows(ShownNode));
  lvZipFiles->header()->setSortIndicator(zcName, Qt::AscendingOrder);
  UpdateNodeHint();
}

void TZipPage::TPrivate::ToggleNode(const QModelIndex& Index) {
  TZipNode* node = Tree->Node(Index);
  // Ignored while a load owns the list.
  if (!node || Loading) return;
  // Without counts, only nodes without children can be toggled.
  if (!Tree->ShowCounts() && !node->Children.empty()) {
    ShowInfoText(Q(TrRestore("Since there are too many subdirectories\r\nonly selection of the lowest branch is possible!")));
    return;
  }
  // A node becomes fully checked unless it already is, so a partly checked node becomes all
  // checked.
  Tree->SetNodeChecked(node, node->State != nsAll);
  // SetNodeChecked changed list entries behind the list model, so the visible rows are repainted.
  RowsChanged();
  UpdateCount();
}

void TZipPage::TPrivate::ToggleRow(int Row) {
  // Flips one entry in the list, repaints its row, then recounts the shown node and its ancestors
  // in the tree.
  const int li = Files->ListIndex(Row);
  if (li < 0 || Loading) return;
  List.SetSelected(li, !List.GetSelected(li));
  Files->RowChanged(Row);
  Tree->FilesChanged(ShownNode);
  UpdateCount();
}

QString TZipPage::TPrivate::NodeHintText() const {
  // Empty when the tree has no current node. N_ marks the texts for translation, and TrRestore
  // translates them where they are used.
  const TZipNode* node = Tree->Node(tvZipDirs->currentIndex());
  if (!node) return QString();
  const char* state = node->State == nsAll    ? N_("All files selected!")
                      : node->State == nsNone ? N_("No files selected!")
                                              : N_("Some files selected!");
  return Q(TrRestore("Subdirectory")) + ": " + Tree->NodeText(node) + " - " + Q(TrRestore(state));
}

void TZipPage::TPrivate::UpdateNodeHint() { tvZipDirs->setToolTip(NodeHintText()); }

void TZipPage::TPrivate::ShowNodeHint() {
  const QString text = NodeHintText();
  // Without a current node nothing is shown.
  if (!text.isEmpty()) ShowMessageText(text, mdtCustom);
}

void TZipPage::TPrivate::SelectAll(bool Checked) {
  // Checks or unchecks every file and directory entry under all roots, then repaints the list rows
  // and the count.
  if (Loading) return;
  Tree->SetAllChecked(Checked);
  RowsChanged();
  UpdateCount();
}

void TZipPage::TPrivate::RowsChanged() {
  // Every visible row gets a change notice, since any of them may have changed.
  for (int r = 0; r < Files->rowCount(); ++r) Files->RowChanged(r);
}

void TZipPage::TPrivate::UpdateCount() {
  // Every change of a check mark ends here.
  UpdateNodeHint();
  uint64_t count = 0, size = 0;
  for (int i = 0; i < List.Count(); ++i) {
    const TFileTransferInfo& info = List.GetFileTransferInfo(i);
    // Only checked file entries count. A negative USize adds nothing to the total.
    if (IsFileEntryType(info.FType) && info.IsSelected) {
      ++count;
      size += static_cast<uint64_t>(std::max<int64_t>(info.USize, 0));
    }
  }
  const QString line = ZipCountLine(count, size);
  laZipCount->setText(line);
  emit q->SelectionChanged(line);
}

void TZipPage::TPrivate::ShowAll() { tvZipDirs->expandAll(); }

void TZipPage::TPrivate::ShowRoots() {
  tvZipDirs->collapseAll();
  // Everything is collapsed first; only the last root is then expanded again.
  if (Tree->rowCount() > 0) tvZipDirs->expand(Tree->index(Tree->rowCount() - 1, 0));
}

// The tree's names end in their counts; a pane too narrow for them would
// hide the counts until the splitter is dragged. The list keeps at least
// half of the panel.
void TZipPage::TPrivate::FitTreeToItsNames() {
  // A pending split is applied first, so the fit compares against the saved ratio.
  ApplyPendingSplit();
  const int panel = Splitter->width();
  if (!Splitter->isVisible() || panel <= 0) return;
  // Public on the base class; the tree measures with its indentation.
  const int wanted = static_cast<const QAbstractItemView*>(tvZipDirs)->sizeHintForColumn(0) + 2 * tvZipDirs->frameWidth() +
                     tvZipDirs->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tvZipDirs);
  const int tree = std::min(wanted, panel / 2);
  // The tree pane is only ever widened; a pane already that wide is left alone.
  if (Splitter->sizes().value(0) >= tree) return;
  // Example: panel 800, tree 300 and handle 5 give the sizes {300, 495}.
  Splitter->setSizes({tree, std::max(0, panel - tree - Splitter->handleWidth())});
}

void TZipPage::TPrivate::ApplyPendingSplit() {
  const int panel = Splitter->width();
  // The flag is cleared only when the split is applied, so a call before the splitter shows keeps
  // it pending.
  if (!HavePendingSplit || !Splitter->isVisible() || panel <= 0) return;
  HavePendingSplit = false;
  // SplitWidth turns the saved text into the list's width for this panel; the tree gets the rest
  // minus the handle.
  const int list = SplitWidth(PendingSplit, panel);
  Splitter->setSizes({std::max(0, panel - list - Splitter->handleWidth()), list});
}

TZipPage::TZipPage(TRestoreEngine& Engine, QWidget* Parent) : QWidget(Parent), d(new TPrivate(this, Engine)) {
  d->Build();
}

TZipPage::~TZipPage() {
  // The load writes into the list this page owns.
  if (d->Loading) {
    // Stop, then Wait, so the job no longer writes into List when delete d destroys it.
    d->Engine.Stop();
    d->Engine.Wait();
  }
  // Context is declared after List, so it is destroyed first, ending its connections and any
  // queued LoadEnded before List goes.
  delete d;
}

QComboBox* TZipPage::ArchiveCombo() const { return d->cbArchive; }
bool TZipPage::ZipDirMode() const { return d->ZipDirMode; }

void TZipPage::SetZipDirMode(bool PerDirectory) {
  d->ZipDirMode = PerDirectory;
  d->SetModeRadio(PerDirectory);
}

// A zero or negative size falls back to DefaultZipBufferSize.
void TZipPage::SetBufferSize(int64_t Size) { d->BufferSize = Size > 0 ? Size : DefaultZipBufferSize; }
void TZipPage::SetTargetProvider(std::function<QString()> Provider) { d->Files->SetTargetProvider(std::move(Provider)); }
void TZipPage::SetLastSourceDir(const QString& Dir) { d->LastSourceDir = Dir; }

bool TZipPage::LoadArchives(bool ChooseOnFailure) { return d->Load(ChooseOnFailure); }

// Abandoned is set before Stop, so the late LoadEnded empties the list and shows neither a message
// nor the dialog. Nothing here resets Abandoned, so later loads and archive dialogs are refused.
void TZipPage::AbandonLoad() {
  if (!d->Loading) return;
  d->Abandoned = true;
  d->Engine.Stop();
}
bool TZipPage::SelectArchive() { return d->SelectArchiveFor(d->ZipDirMode) > 0; }
void TZipPage::SelectAllEntries(bool Checked) { d->SelectAll(Checked); }
void TZipPage::ShowNodeHint() { d->ShowNodeHint(); }

// Uses the current row, not the whole selection. The engine is pointed at this page's list before
// the open job starts with the entry's list index.
void TZipPage::OpenSelectedFile() {
  if (d->Loading) return;
  const int li = d->Files->ListIndex(d->lvZipFiles->currentIndex().row());
  if (li < 0) {
    ShowErrorText(Q(TrRestore("No files selected!")));
    return;
  }
  d->Engine.SetZipFileList(&d->List);
  d->Engine.StartOpenZipEntry(li);
}

bool TZipPage::Loaded() const { return d->Loaded; }
bool TZipPage::Loading() const { return d->Loading; }
TFileTransferList& TZipPage::FileList() { return d->List; }
TRestoreMode TZipPage::Mode() const { return d->ZipDirMode ? rmZipPerDirectory : rmZipSingle; }

std::string TZipPage::SplitText() const {
  // Live sizes are read only after the splitter has been shown and no split is pending. Otherwise
  // the stored text comes back unchanged, so saving before the page was shown keeps the setting.
  const QList<int> sizes = d->Splitter->sizes();
  const int panel = d->Splitter->width();
  // Never shown: what was applied stays as it was.
  if (d->HavePendingSplit || !d->SplitShown || panel <= 0 || sizes.size() < 2) return d->PendingSplit;
  return ::SplitText(sizes[1], panel);
}

void TZipPage::ApplySplit(const std::string& Value) {
  // The text is stored and applied now if possible, otherwise on the splitter's next Resize or
  // Show.
  d->PendingSplit = Value;
  d->HavePendingSplit = true;
  d->ApplyPendingSplit();
}
