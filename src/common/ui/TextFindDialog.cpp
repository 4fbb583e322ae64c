/*
 * Builds the find dialog as a grid holding the search field, two option boxes, a direction group
 * and two buttons, and it exposes the options through getters and setters. Pressing "Find next"
 * only emits FindNext. The owner then reads FindText, MatchCase, WholeWord and Down and does the
 * search itself.
 */
#include "common/ui/TextFindDialog.h"

#include "common/base/Translate.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
QString TrD(const char* Text) { return QString::fromStdString(TrDialogs(Text)); }
}  // namespace

TTextFindDialog::TTextFindDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("FindDialog");
  setWindowTitle(TrD(N_("Find")));
  setModal(false);

  auto* label = new QLabel(TrD(N_("Fi&nd what:")), this);
  FindEdit = new QLineEdit(this);
  FindEdit->setObjectName("FindText");
  label->setBuddy(FindEdit);
  MatchCaseBox = new QCheckBox(TrD(N_("Match &case")), this);
  MatchCaseBox->setObjectName("MatchCase");
  WholeWordBox = new QCheckBox(TrD(N_("Match &whole word only")), this);
  WholeWordBox->setObjectName("WholeWord");

  auto* direction = new QGroupBox(TrD(N_("Direction")), this);
  UpBtn = new QRadioButton(TrD(N_("&Up")), direction);
  UpBtn->setObjectName("DirUp");
  DownBtn = new QRadioButton(TrD(N_("&Down")), direction);
  DownBtn->setObjectName("DirDown");
  // Down is the starting direction. Both radio buttons share the group box as parent, so checking
  // one unchecks the other, which SetDown relies on.
  DownBtn->setChecked(true);
  auto* dirLayout = new QHBoxLayout(direction);
  dirLayout->addWidget(UpBtn);
  dirLayout->addWidget(DownBtn);

  FindNextBtn = new QPushButton(TrD(N_("Find &next")), this);
  FindNextBtn->setObjectName("FindNextBtn");
  // As the default button, it is pressed by Enter in the search field.
  FindNextBtn->setDefault(true);
  auto* cancel = new QPushButton(TrD(N_("Cancel")), this);
  cancel->setObjectName("CancelBtn");

  auto* grid = new QGridLayout(this);
  grid->addWidget(label, 0, 0);
  grid->addWidget(FindEdit, 0, 1, 1, 2);
  grid->addWidget(FindNextBtn, 0, 3);
  grid->addWidget(MatchCaseBox, 1, 0, 1, 2);
  grid->addWidget(direction, 1, 2, 2, 1);
  grid->addWidget(cancel, 1, 3);
  grid->addWidget(WholeWordBox, 2, 0, 1, 2);

  connect(FindNextBtn, &QPushButton::clicked, this, &TTextFindDialog::FindNext);
  // Cancel only rejects, which hides this non-modal dialog and leaves the typed text and options
  // in place for the next time it is shown.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(FindEdit, &QLineEdit::textChanged, this,
          [this](const QString& t) { FindNextBtn->setEnabled(!t.isEmpty()); });
  // The button starts disabled because the field is empty. setText in SetFindText also emits
  // textChanged, so a non-empty preset enables it.
  FindNextBtn->setEnabled(false);
}

QString TTextFindDialog::FindText() const { return FindEdit->text(); }
void TTextFindDialog::SetFindText(const QString& Text) { FindEdit->setText(Text); }
bool TTextFindDialog::MatchCase() const { return MatchCaseBox->isChecked(); }
bool TTextFindDialog::WholeWord() const { return WholeWordBox->isChecked(); }
bool TTextFindDialog::Down() const { return DownBtn->isChecked(); }
void TTextFindDialog::SetDown(bool Down) { (Down ? DownBtn : UpBtn)->setChecked(true); }
