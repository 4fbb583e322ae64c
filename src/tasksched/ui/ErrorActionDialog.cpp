/*
 * Shows one check box per error kind in a group whose caption names the subsequent action, and
 * maps the boxes to and from an error-action bit mask.
 */
#include "tasksched/ui/ErrorActionDialog.h"

#include "common/base/SafeFormat.h"
#include "common/base/Translate.h"
#include "common/ui/FormHelpers.h"
#include "common/ui/WindowPlacement.h"
#include "tasksched/TaskOptions.h"
#include "tasksched/ui/QtText.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {
// Box i reads and writes bit Bits[i]; the order matches the caption texts in the constructor.
constexpr int Bits[] = {eaTaskNotFound, eaDestination, eaSourceNotFound, eaInvalidTask, eaOtherErrors};
}

TErrorActionDialog::TErrorActionDialog(QWidget* Parent) : QDialog(Parent) {
  setObjectName("ErrorActionDialog");
  setWindowTitle(Q(TrDialogs("Subsequent action")));
  FGroup = new QGroupBox(this);
  FGroup->setObjectName("gbErrors");
  const QString texts[] = {Q(TrDialogs("Task file not found")), Q(TrDialogs("Destination not accessible")),
                           Q(TrDialogs("Source directory not found")), Q(TrDialogs("Invalid task configuration")),
                           Q(TrDialogs("Other errors during backup"))};
  auto* boxes = new QVBoxLayout(FGroup);
  for (int i = 0; i < 5; ++i) {
    FBoxes[i] = new QCheckBox(texts[i], FGroup);
    // Object names carry the bit value, not the box position.
    FBoxes[i]->setObjectName(QString("cbError%1").arg(Bits[i]));
    boxes->addWidget(FBoxes[i]);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FGroup);
  layout->addLayout(NewOkCancelRow(this));
  PrepareForm(this);
}

bool TErrorActionDialog::Execute(const QString& ActionText, int& Mask) {
  FGroup->setTitle(Q(SafeFormat(TrDialogs("No %s on these errors"), {S(ActionText)})));
  for (int i = 0; i < 5; ++i) FBoxes[i]->setChecked(Mask & Bits[i]);
  PlaceWindow(this, QPoint(-1, -1));
  if (exec() != QDialog::Accepted) return false;
  // On OK, any bits of Mask outside the five known ones are cleared.
  Mask = 0;
  for (int i = 0; i < 5; ++i)
    if (FBoxes[i]->isChecked()) Mask |= Bits[i];
  return true;
}
