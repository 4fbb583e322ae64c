/*
 * Builds the information dialog once in the constructor and fills it for each message through
 * Setup, which also sizes the window to the new content. The details list starts hidden.
 * ToggleDetails shows or hides the list, resizes the window by a fixed step and flips the button's
 * arrow to point to the next action.
 */
#include "common/ui/DetailInfoDialog.h"

#include "common/base/Translate.h"
#include "common/ui/FormHelpers.h"
#include "common/ui/WindowPlacement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// Texts from TrDialogs arrive as std::string and are read as UTF-8.
QString TrD(const std::string& s) { return QString::fromStdString(s); }
constexpr int DetailsHeight = 94;  // at 96 dpi
constexpr int IconSize = 32;
constexpr int DesignedWidth = 420;
}  // namespace

TDetailInfoDialog::TDetailInfoDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(TrD(TrDialogs("Information")));
  FIcon = new QLabel(this);
  FIcon->setObjectName("imgIcon");
  FIcon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  FSummary = new QLabel(this);
  FSummary->setObjectName("lbSummary");
  FSummary->setTextFormat(Qt::PlainText);
  FSummary->setWordWrap(true);
  FSummary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  FSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* ok = new QPushButton(TrD(TrDialogs("OK")), this);
  ok->setObjectName("btOK");
  ok->setDefault(true);
  FDetails = new QPushButton(TrD(TrDialogs("Details")), this);
  FDetails->setObjectName("btDetails");
  // Not auto-default, so Enter still presses OK while Details has focus.
  FDetails->setAutoDefault(false);
  FLines = new QListWidget(this);
  FLines->setObjectName("lbDetails");
  // The list may shrink to half the height it adds when shown.
  FLines->setMinimumHeight(ScaledPixels(DetailsHeight / 2, screen()));
  FLines->hide();

  auto* top = new QHBoxLayout;
  top->addWidget(FIcon);
  top->addWidget(FSummary, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(FDetails);
  buttons->addWidget(ok);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  // The stretch between the summary and the buttons keeps the buttons at the bottom while the list
  // is hidden; once the list is shown, its stretch factor of 1 claims the extra height.
  layout->addStretch();
  layout->addLayout(buttons);
  layout->addWidget(FLines, 1);

  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(FDetails, &QPushButton::clicked, this, &TDetailInfoDialog::ToggleDetails);
  FDetails->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  // Adds the F11 field help and, while a screen reader runs, tab stops for labels.
  PrepareForm(this);
}

void TDetailInfoDialog::Setup(const QString& Title, const QString& Summary, const QStringList& Lines,
                              int IconNumber) {
  if (!Title.isEmpty()) setWindowTitle(Title);
  static const QStyle::StandardPixmap icons[] = {QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical,
                                                 QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxQuestion};
  if (IconNumber >= 0 && IconNumber < 4) {
    const int size = ScaledPixels(IconSize, screen());
    FIcon->setPixmap(style()->standardIcon(icons[IconNumber]).pixmap(size, size));
    FIcon->show();
  } else {
    FIcon->hide();
  }
  FSummary->setText(Summary);
  FLines->clear();
  FLines->addItems(Lines);
  // Details is enabled only when there are lines to show.
  FDetails->setEnabled(!Lines.isEmpty());
  // Activating the layout first makes the size hints reflect the new summary text before the
  // resize.
  layout()->activate();
  // The width is at least the scaled 420 pixels, and wider only if the content needs it; the
  // height is what the content asks for.
  resize(std::max(ScaledPixels(DesignedWidth, screen()), minimumSizeHint().width()), sizeHint().height());
}

bool TDetailInfoDialog::DetailsShown() const { return !FLines->isHidden(); }

void TDetailInfoDialog::ToggleDetails() {
  const bool show = !DetailsShown();
  // The height is read before the list changes visibility, because showing the list may already
  // enlarge the window.
  const int delta = ScaledPixels(DetailsHeight, screen());
  const int height = this->height();
  FLines->setVisible(show);
  FDetails->setIcon(style()->standardIcon(show ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown));
  // The minimum size must follow the list before the window may shrink
  // (growing it may already resize the window to the new minimum).
  layout()->activate();
  // At 96 dpi, a 150-pixel window becomes 244 when the list opens and returns to 150 when it
  // closes.
  resize(width(), height + (show ? delta : -delta));
}
