/*
 * Builds a question dialog whose answer buttons are created by each Setup call. The constructor
 * lays out the icon, the bold caption, a placeholder widget at layout index 1 and the check box.
 * Setup replaces whatever sits at index 1 with a new grid holding one button per entry of Buttons
 * and a cancel button. An option button stores its index, plus SelectionOptionChecked when the
 * visible box is checked, in FResult and accepts; cancel rejects and leaves FResult at -1.
 */
#include "common/ui/SelectionDialog.h"

#include "common/base/Translate.h"
#include "common/ui/FormHelpers.h"
#include "common/ui/WindowPlacement.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// Scaled for the dialog's screen with ScaledPixels before use.
constexpr int ButtonWidth = 200;  // at 96 dpi
constexpr int PerRow = 3;
}  // namespace

TSelectionDialog::TSelectionDialog(QWidget* Parent) : QDialog(Parent) {
  setObjectName("SelectionDialog");
  auto* icon = new QLabel(this);
  icon->setObjectName("imgIcon");
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
  icon->setAlignment(Qt::AlignTop);
  FCaption = new QLabel(this);
  FCaption->setObjectName("laCaption");
  FCaption->setTextFormat(Qt::PlainText);
  QFont bold = FCaption->font();
  bold.setBold(true);
  FCaption->setFont(bold);
  FOption = new QCheckBox(this);
  FOption->setObjectName("cbOption");

  auto* top = new QHBoxLayout;
  top->addWidget(icon);
  top->addWidget(FCaption, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(new QWidget(this));  // replaced by the button grid in Setup
  layout->addWidget(FOption);
}

void TSelectionDialog::Setup(const QString& Title, const QString& Caption, const QStringList& Buttons,
                             const QString& Option, const QString& CancelText) {
  setWindowTitle(Title);
  FCaption->setText(QString(Caption).replace("\r\n", "\n"));
  FOption->setText(Option);
  FOption->setVisible(!Option.isEmpty());
  FOption->setChecked(false);

  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  // Taking out item 1 and deleting its widget frees the placeholder or the previous grid together
  // with its buttons, so Setup can run more than once.
  delete layout->takeAt(1)->widget();
  auto* grid = new QWidget(this);
  grid->setObjectName("pnButtons");
  auto* rows = new QGridLayout(grid);
  rows->setContentsMargins(0, 0, 0, 0);
  const int width = ScaledPixels(ButtonWidth, screen());
  // The cancel button is the last slot; the last row moves to the right.
  const int count = int(Buttons.size()) + 1;
  // Example: 4 buttons give count 5, lastRow 1 and shift 3 - (5 - 3) = 1, so slots 3 and 4 land in
  // columns 1 and 2. When count is a multiple of three, shift is 0.
  const int lastRow = (count - 1) / PerRow;
  const int shift = PerRow - (count - lastRow * PerRow);
  auto addButton = [&](QPushButton* b, int slot) {
    b->setFixedWidth(width);
    b->setAutoDefault(false);
    const int row = slot / PerRow;
    rows->addWidget(b, row, slot % PerRow + (row == lastRow ? shift : 0));
  };
  for (int i = 0; i < Buttons.size(); ++i) {
    auto* b = new QPushButton(Buttons[i], grid);
    b->setObjectName(QString("btOption%1").arg(i));
    connect(b, &QPushButton::clicked, this, [this, i] {
      // The check box counts only while it is not hidden, which Setup arranges only for a
      // non-empty Option.
      FResult = i + (!FOption->isHidden() && FOption->isChecked() ? SelectionOptionChecked : 0);
      accept();
    });
    addButton(b, i);
  }
  auto* cancel =
      new QPushButton(CancelText.isEmpty() ? QString::fromStdString(TrDialogs("Cancel")) : CancelText, grid);
  cancel->setObjectName("btCancel");
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  addButton(cancel, count - 1);
  layout->insertWidget(1, grid);
  // Reset here so that Cancel, Esc or the close box leave -1.
  FResult = -1;
  cancel->setFocus();
  PrepareForm(this);
}
