/*
 * Shows a restore preview in a modal dialog: a flat, read-only tree view over a TPreviewListModel,
 * a shortened base-directory label, a summary, a "Show directories" radio group and a search box.
 * Execute copies the preview's texts into the widgets and lends the model a pointer to the
 * preview's lines only while exec() runs. The show filter, Find, Find next and Execute all share
 * LastMatch. Changing the filter or starting a new Execute resets it so the next search begins at
 * the top. Enter in the search field is turned into Find next by the event filter.
 */
#include "restore/ui/FilePreviewDialog.h"

#include "restore/ui/PreviewListModel.h"
#include "common/fs/PathUtils.h"
#include "common/ui/FormHelpers.h"
#include "common/ui/ShowMessageDlg.h"
#include "restore/RestoreTranslate.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// Looks the text up in the restore translation catalogue and converts the std::string result for
// the Qt widgets.
QString TrQ(const char* Text) { return QString::fromStdString(TrRestore(Text)); }

// The base directory line's length.
constexpr int BaseDirLength = 45;
}  // namespace

// Holds only pointers: every widget and the model are parented to the dialog and freed by Qt,
// while the destructor deletes just this struct.
struct TShowFilePreview::TPrivate {
  TPreviewListModel* Model;
  QTreeView* List;
  QLabel* BaseDir;
  QLabel* Summary;
  QButtonGroup* ShowGroup;
  QLineEdit* Search;
  QPushButton* FindBtn;
  QPushButton* FindNextBtn;
  // Row of the last hit, or -1 for none; Find(true) searches from LastMatch + 1, so -1 makes it
  // start at row 0.
  int LastMatch = -1;
};

TShowFilePreview::TShowFilePreview(QWidget* Parent) : QDialog(Parent), d(new TPrivate) {
  setObjectName("ShowFilePreview");
  setWindowTitle(TrQ("Backup selection preview"));
  setSizeGripEnabled(true);

  d->BaseDir = new QLabel(this);
  d->BaseDir->setObjectName("laBaseDir");

  d->Model = new TPreviewListModel(this);
  d->List = new QTreeView(this);
  d->List->setObjectName("lvFiles");
  d->List->setModel(d->Model);
  d->List->setRootIsDecorated(false);
  d->List->setItemsExpandable(false);
  d->List->setUniformRowHeights(true);
  d->List->setSelectionMode(QAbstractItemView::SingleSelection);
  d->List->setSelectionBehavior(QAbstractItemView::SelectRows);
  d->List->setEditTriggers(QAbstractItemView::NoEditTriggers);
  d->List->setAllColumnsShowFocus(true);
  // With the last section not stretching, the name column takes the spare width while time and
  // size keep 150 and 90 pixels.
  QHeaderView* header = d->List->header();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(TPreviewListModel::pcName, QHeaderView::Stretch);
  header->resizeSection(TPreviewListModel::pcTime, 150);
  header->resizeSection(TPreviewListModel::pcSize, 90);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  auto* showBox = new QGroupBox(TrQ("Show directories"), this);
  showBox->setObjectName("gbShowDirs");
  d->ShowGroup = new QButtonGroup(this);
  auto* showLayout = new QVBoxLayout(showBox);
  // The group id of each radio button is its TPreviewShow value, so checkedId() in ShowChanged and
  // button(Preview.Show) in Execute convert directly between button and mode; N_ only marks the
  // text, and TrQ translates it when the button is made.
  const struct {
    const char* Name;
    const char* Text;
    TPreviewShow Show;
  } shows[] = {{"rbShowAll", N_("All"), psAll},
               {"rbShowSelected", N_("Only selected"), psOnlySelected},
               {"rbShowNotEmpty", N_("Only not empty"), psOnlyNotEmpty}};
  for (const auto& s : shows) {
    auto* b = new QRadioButton(TrQ(s.Text), showBox);
    b->setObjectName(s.Name);
    d->ShowGroup->addButton(b, s.Show);
    showLayout->addWidget(b);
  }

  d->Summary = new QLabel(this);
  d->Summary->setObjectName("laSummary");
  d->Summary->setFrameShape(QFrame::StyledPanel);
  d->Summary->setFrameShadow(QFrame::Sunken);
  d->Summary->setAlignment(Qt::AlignCenter);
  d->Summary->setWordWrap(true);
  d->Summary->setMargin(6);

  auto* searchBox = new QGroupBox(TrQ("Search for matching file or directory"), this);
  searchBox->setObjectName("gbSearch");
  d->Search = new QLineEdit(searchBox);
  d->Search->setObjectName("edSearch");
  // Routes the line edit's key presses through eventFilter before the line edit handles them.
  d->Search->installEventFilter(this);
  d->FindBtn = new QPushButton(TrQ("Find"), searchBox);
  d->FindBtn->setObjectName("btnFind");
  // Neither search button is auto-default, so the OK button stays the dialog's default button.
  d->FindBtn->setAutoDefault(false);
  d->FindNextBtn = new QPushButton(TrQ("Find next"), searchBox);
  d->FindNextBtn->setObjectName("btnFindNext");
  d->FindNextBtn->setAutoDefault(false);
  auto* searchLayout = new QHBoxLayout(searchBox);
  searchLayout->addWidget(d->Search, 1);
  searchLayout->addWidget(d->FindBtn);
  searchLayout->addWidget(d->FindNextBtn);

  auto* ok = new QPushButton(TrQ("OK"), this);
  ok->setObjectName("OKBtn");
  ok->setDefault(true);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(showBox);
  auto* right = new QVBoxLayout;
  right->addWidget(d->Summary, 1);
  right->addWidget(searchBox);
  bottom->addLayout(right, 1);
  auto* okCol = new QVBoxLayout;
  okCol->addStretch(1);
  okCol->addWidget(ok);
  bottom->addLayout(okCol);

  auto* main = new QVBoxLayout(this);
  main->addWidget(d->BaseDir);
  main->addWidget(d->List, 1);
  main->addLayout(bottom);
  resize(640, 480);

  connect(d->ShowGroup, &QButtonGroup::idClicked, this, &TShowFilePreview::ShowChanged);
  connect(d->FindBtn, &QPushButton::clicked, this, [this] { Find(false); });
  connect(d->FindNextBtn, &QPushButton::clicked, this, [this] { Find(true); });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  PrepareForm(this);
}

TShowFilePreview::~TShowFilePreview() { delete d; }

void TShowFilePreview::SetCreationTimes(bool Created) { d->Model->SetCreationTimes(Created); }

void TShowFilePreview::SetInvertedWording(bool Inverted) { d->Model->SetInvertedWording(Inverted); }

void TShowFilePreview::Execute(const TRestorePreview& Preview) {
  setWindowTitle(Preview.Title.empty() ? TrQ("Backup selection preview") : QString::fromStdString(Preview.Title));
  d->BaseDir->setText(QString::fromStdString(ShortenPath(Preview.BaseDir, BaseDirLength)));
  d->BaseDir->setToolTip(QString::fromStdString(Preview.BaseDir));
  d->Summary->setText(QString::fromStdString(Preview.Summary));
  d->Model->SetHeaderColor(StyleColor(QPalette::Link, PreviewHeaderDefaultColor()));
  // setChecked does not emit clicked, so idClicked and ShowChanged do not run here; the model is
  // given the mode explicitly on the next line.
  if (QAbstractButton* b = d->ShowGroup->button(Preview.Show)) b->setChecked(true);
  d->Model->SetShow(Preview.Show);
  // The model keeps the address of Preview.Lines, so Preview must stay alive until exec() returns.
  d->Model->SetLines(&Preview.Lines);
  d->LastMatch = -1;
  d->List->scrollToTop();
  // Blocks in a local event loop until OK accepts the dialog.
  exec();
  // The lines belong to the caller.
  d->Model->SetLines(nullptr);
}

bool TShowFilePreview::eventFilter(QObject* Watched, QEvent* Event) {
  // Only Return and Enter in the search field are taken; returning true consumes them, so the
  // default OK button is not triggered.
  if (Watched == d->Search && Event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(Event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      Find(true);
      return true;
    }
  }
  return QDialog::eventFilter(Watched, Event);
}

void TShowFilePreview::ShowChanged() {
  // Changing which rows are visible makes the old row number meaningless, so searching starts from
  // the top again.
  d->Model->SetShow(static_cast<TPreviewShow>(d->ShowGroup->checkedId()));
  d->LastMatch = -1;
}

// Find starts at row 0, Find next one row after the last hit. With hits at rows 3 and 8: Find
// gives 3, Find next gives 8, the next Find next finds nothing, shows the message and resets, and
// one more Find next gives 3 again.
void TShowFilePreview::Find(bool Next) {
  const int from = Next ? d->LastMatch + 1 : 0;
  const int row = d->Model->FindRow(d->Search->text(), from);
  if (row < 0) {
    // The next "Find next" starts again at the top.
    d->LastMatch = -1;
    QPushButton* button = Next ? d->FindNextBtn : d->FindBtn;
    // The message is anchored at the top-right corner of the button that stands for the search;
    // Enter in the field counts as Find next.
    ShowInfoAt(button->mapToGlobal(QPoint(button->width(), 0)), TrQ("No more matches found!"));
    return;
  }
  d->LastMatch = row;
  const QModelIndex index = d->Model->index(row, 0);
  d->List->setCurrentIndex(index);
  // Selects the whole row and clears any earlier selection, in addition to moving the current
  // index.
  d->List->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  d->List->scrollTo(index);
}
