/*
 * Builds a one-field text dialog with a descriptor label, a line edit and an OK/Cancel row. Setup
 * fills in the texts, focuses and selects the edit, and sizes the dialog to fit the text. Text
 * reads the edit back after the dialog closes.
 */
#include "common/ui/InputStringDialog.h"

#include "common/base/Translate.h"
#include "common/ui/FormHelpers.h"
#include "common/ui/WindowPlacement.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QString TrD(const std::string& s) { return QString::fromStdString(s); }
constexpr int DesignedClientWidth = 360;  // at 96 dpi
constexpr int TextReserve = 20;           // room beside the text in the field
}  // namespace

TInputStringDialog::TInputStringDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(TrD(TrDialogs("Edit text")));
  FDesc = NewDescriptorLabel(this);
  FEdit = new QLineEdit(this);
  FEdit->setObjectName("edText");
  // The label's mnemonic moves the focus to the edit.
  FDesc->setBuddy(FEdit);

  QHBoxLayout* buttons = NewOkCancelRow(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FDesc);
  layout->addWidget(FEdit);
  layout->addStretch();
  layout->addLayout(buttons);
  // Runs only after every control exists, as PrepareForm requires.
  PrepareForm(this);
}

void TInputStringDialog::Setup(const QString& Title, const QString& Desc, const QString& Text) {
  if (!Title.isEmpty()) setWindowTitle(Title);
  FDesc->setText(Desc);
  // An empty Desc hides the label, so the layout leaves no blank line above the field.
  FDesc->setVisible(!Desc.isEmpty());
  FEdit->setToolTip(Desc);
  FEdit->setText(Text);
  FEdit->selectAll();
  FEdit->setFocus();

  const QScreen* screen = this->screen();
  const int designed = ScaledPixels(DesignedClientWidth, screen);
  const QMargins m = layout()->contentsMargins();
  // The width the text needs, for example a 500 px text plus a reserve of 20 and margins of 9 and
  // 9, gives 538. That is wider than a designed 360, so the dialog grows to 538.
  const int needed = FEdit->fontMetrics().horizontalAdvance(Text) + ScaledPixels(TextReserve, screen) + m.left() +
                     m.right();
  int width = std::max(designed, needed);
  // Capped to the screen's available width. Without a screen no cap applies.
  if (screen) width = std::min(width, screen->availableGeometry().width());
  // Activating the layout makes the size hints reflect the new label text and visibility before
  // they are read.
  layout()->activate();
  resize(std::max(width, minimumSizeHint().width()), sizeHint().height());
}

QString TInputStringDialog::Text() const { return FEdit->text(); }
