/*
 * Dialog that edits the timestamp tolerance and the one-hour daylight-saving option. The
 * constructor builds the field, the check box and the OK/Cancel buttons. Execute sizes and places
 * the dialog, loads the caller's values and writes them back only when OK is pressed.
 */
#include "restore/ui/TimeCompareDialog.h"

#include "common/ui/FormHelpers.h"
#include "common/ui/RangeEdit.h"
#include "common/ui/WindowPlacement.h"
#include "restore/RestoreTranslate.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// Looks up the restore translation of a caption.
QString TrQ(const char* Text) { return QString::fromStdString(TrRestore(Text)); }

// The screen the dialog belongs to: its parent's, else the primary one.
QScreen* DialogScreen(const QWidget* Dialog) {
  // A dialog without a parent, or whose parent has no screen, uses the primary screen.
  if (const QWidget* p = Dialog->parentWidget(); p && p->screen()) return p->screen();
  return QGuiApplication::primaryScreen();
}
}  // namespace

TTimeCompareDialog::TTimeCompareDialog(QWidget* Parent) : QDialog(Parent) {
  setObjectName("TimeCompareDialog");
  setWindowTitle(TrQ("Settings for file comparison"));

  auto* group = new QGroupBox(TrQ("Timestamp comparison"), this);
  group->setObjectName("gbTimestamp");
  auto* label = new QLabel(TrQ("Time comparison tolerance in s:"), group);
  label->setObjectName("lbTimeDiff");
  FTimeDiff = new TRangeEdit(group);
  FTimeDiff->setObjectName("reTimeDiff");
  // The field accepts whole seconds from 1 to 7200.
  FTimeDiff->SetMinValue(MinTimeDiff);
  FTimeDiff->SetMaxValue(MaxTimeDiff);
  FTimeDiff->setToolTip(TrQ("Number of seconds"));
  label->setBuddy(FTimeDiff);
  FDstIgnore = new QCheckBox(TrQ("Ignore 1 hour winter/summer time difference"), group);
  FDstIgnore->setObjectName("cbDstIgnore");

  auto* grid = new QGridLayout(group);
  grid->addWidget(label, 0, 0);
  grid->addWidget(FTimeDiff, 0, 1);
  grid->addWidget(FDstIgnore, 1, 0, 1, 2);
  // Column 0 takes the extra width, so the field stays at its own width.
  grid->setColumnStretch(0, 1);

  auto* ok = new QPushButton(TrQ("OK"), this);
  ok->setObjectName("OKBtn");
  ok->setDefault(true);
  auto* cancel = new QPushButton(TrQ("Cancel"), this);
  cancel->setObjectName("CancelBtn");
  // OK and Cancel are wired to accept and reject, which Execute reads from exec().
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* main = new QVBoxLayout(this);
  main->addWidget(group);
  main->addLayout(buttons);
  setSizeGripEnabled(false);
  PrepareForm(this);
}

bool TTimeCompareDialog::Execute(QPoint Pos, int& DeltaTime, bool& DstIgnore) {
  // The final size is needed to centre the window.
  ensurePolished();
  adjustSize();
  // Either coordinate being negative centres the dialog, so (-1, 200) is centred as well.
  if (Pos.x() < 0 || Pos.y() < 0) {
    CenterOnScreen(this, DialogScreen(this));
  } else {
    PlaceWindow(this, Pos);
  }
  // The values are loaded after placing the dialog and before it is shown.
  FTimeDiff->SetValue(DeltaTime);
  FDstIgnore->setChecked(DstIgnore);
  FTimeDiff->setFocus();
  // Cancel, Escape and the close box return false and leave both references as they were.
  if (exec() != QDialog::Accepted) return false;
  DeltaTime = FTimeDiff->Value();
  DstIgnore = FDstIgnore->isChecked();
  return true;
}
