/*
 * Edits a caller's TTextFilter in a modal dialog with mode radio buttons, a history combo of
 * filter texts, OR/AND evaluation and an optional regular-expression check box. Execute loads the
 * widgets from the filter and keeps a pointer to it in FFilter during exec(). accept writes the
 * mode, regular flag and text back only after the text has parsed on a scratch filter. AND is
 * stored in the text itself as a leading '+', which EvalChanged, HistoryChosen and EditMasks add
 * or strip. LoadFromIni remembers where the history lives and reads it, and SaveToIni writes it
 * back to that same place.
 */
#include "restore/ui/FilterDialog.h"

#include "common/base/IniFileUtils.h"
#include "common/base/SafeFormat.h"
#include "common/ui/FormHelpers.h"
#include "common/ui/HistoryCombo.h"
#include "common/ui/SharedDialogs.h"
#include "common/ui/ShowMessageDlg.h"
#include "common/ui/WindowPlacement.h"
#include "restore/app/RestoreSettings.h"
#include "restore/RestoreTranslate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
QString TrQ(const char* Text) { return QString::fromStdString(TrRestore(Text)); }

// Match-all texts for mask syntax and for regular-expression syntax, swapped by RegularChanged;
// AndMark is the leading character that marks a text evaluated with AND.
const QString MaskMatchAll = QStringLiteral("*");
const QString RegExMatchAll = QStringLiteral(".");
const QChar AndMark = QLatin1Char('+');
}  // namespace

TFilterDialog::TFilterDialog(QWidget* Parent) : QDialog(Parent) {
  setObjectName("FilterDialog");
  setWindowTitle(TrQ("Text filter dialog"));

  gbFilter = new QGroupBox(this);
  gbFilter->setObjectName("gbFilter");
  NoMaskBtn = new QRadioButton(TrQ("All"), gbFilter);
  NoMaskBtn->setObjectName("NoMaskBtn");
  NoMaskBtn->setChecked(true);
  IncMaskBtn = new QRadioButton(TrQ("All matching"), gbFilter);
  IncMaskBtn->setObjectName("IncMaskBtn");
  ExcMaskBtn = new QRadioButton(TrQ("All not matching"), gbFilter);
  ExcMaskBtn->setObjectName("ExcMaskBtn");

  lbMask = new QLabel(TrQ("Filter expressions:"), gbFilter);
  lbMask->setObjectName("lbMask");
  cbFilter = new QComboBox(gbFilter);
  cbFilter->setObjectName("cbFilter");
  MakeHistoryCombo(cbFilter);
  cbFilter->setMaxVisibleItems(HistoryCount);
  cbFilter->setToolTip(TrQ("Filter expressions:"));
  cbFilter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The label's mnemonic moves focus to the combo.
  lbMask->setBuddy(cbFilter);
  btnEditMask = new QPushButton(TrQ("Edit expressions"), gbFilter);
  btnEditMask->setObjectName("btnEditMask");

  rgEval = new QGroupBox(TrQ("Evaluate multiple expressions by"), gbFilter);
  rgEval->setObjectName("rgEval");
  rbEvalOr = new QRadioButton(TrQ("OR operation"), rgEval);
  rbEvalOr->setObjectName("rbEvalOr");
  rbEvalOr->setChecked(true);
  rbEvalAnd = new QRadioButton(TrQ("AND operation"), rgEval);
  rbEvalAnd->setObjectName("rbEvalAnd");
  auto* evalLayout = new QHBoxLayout(rgEval);
  evalLayout->addWidget(rbEvalOr, 1);
  evalLayout->addWidget(rbEvalAnd, 1);

  RegExpCB = new QCheckBox(TrQ("Use regular expressions"), gbFilter);
  RegExpCB->setObjectName("RegExpCB");

  auto* modes = new QHBoxLayout;
  modes->addWidget(NoMaskBtn);
  modes->addWidget(IncMaskBtn);
  modes->addWidget(ExcMaskBtn);
  modes->addStretch(1);
  auto* textRow = new QHBoxLayout;
  textRow->addWidget(cbFilter, 1);
  textRow->addWidget(btnEditMask);
  auto* groupLayout = new QVBoxLayout(gbFilter);
  groupLayout->addLayout(modes);
  groupLayout->addWidget(lbMask);
  groupLayout->addLayout(textRow);
  groupLayout->addWidget(rgEval);
  groupLayout->addWidget(RegExpCB);

  auto* ok = new QPushButton(TrQ("OK"), this);
  ok->setObjectName("OKBtn");
  ok->setDefault(true);
  auto* cancel = new QPushButton(TrQ("Cancel"), this);
  cancel->setObjectName("CancelBtn");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* main = new QVBoxLayout(this);
  main->addWidget(gbFilter);
  main->addLayout(buttons);
  setMinimumWidth(420);

  // Only clicked, which fires for user actions, is connected; Execute sets the buttons in code and
  // then calls ModeChanged itself.
  for (QRadioButton* b : {NoMaskBtn, IncMaskBtn, ExcMaskBtn})
    connect(b, &QRadioButton::clicked, this, &TFilterDialog::ModeChanged);
  // toggled fires for user and program changes alike and keeps the dependent widgets in step.
  // clicked fires only for the user, so FRegularWanted records just the user's choice, not the
  // unchecking that ModeChanged forces.
  connect(RegExpCB, &QCheckBox::toggled, this, &TFilterDialog::RegularChanged);
  connect(RegExpCB, &QCheckBox::clicked, this, [this](bool Checked) { FRegularWanted = Checked; });
  connect(rbEvalOr, &QRadioButton::clicked, this, &TFilterDialog::EvalChanged);
  connect(rbEvalAnd, &QRadioButton::clicked, this, &TFilterDialog::EvalChanged);
  // activated fires when the user picks an entry; the OR/AND buttons then follow that entry's
  // leading '+'.
  connect(cbFilter, &QComboBox::activated, this, &TFilterDialog::HistoryChosen);
  connect(btnEditMask, &QPushButton::clicked, this, &TFilterDialog::EditMasks);
  connect(ok, &QPushButton::clicked, this, &TFilterDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &TFilterDialog::reject);
  PrepareForm(this);
}

void TFilterDialog::LoadFromIni(const std::string& IniName, const std::string& IniSection) {
  FIniName = IniName;
  FSection = IniSection;
  // The names are stored even when one is empty, and SaveToIni then skips writing too.
  if (FIniName.empty() || FSection.empty()) return;
  const TMemIniFile ini(FIniName);
  ReadHistory(ini, FSection, HistoryPrefix, false, HistoryCount, cbFilter);
}

bool TFilterDialog::SaveToIni() {
  // Having no history place counts as success.
  if (FIniName.empty() || FSection.empty()) return true;
  TMemIniFile ini(FIniName);  // keeps the encoding and the other sections
  WriteHistory(ini, FSection, HistoryPrefix, false, HistoryCount, cbFilter, true);
  try {
    ini.UpdateFile();
  } catch (const EIniWriteError& e) {
    // Called while the window closes: report here rather than unwind through Qt.
    ShowErrorText(QString::fromStdString(e.what()));
    return false;
  }
  return true;
}

bool TFilterDialog::Execute(QPoint Pos, const QString& Titel, const QString& Desc, bool ShowRegular,
                            bool ShowListBtn, TTextFilter& Filter) {
  setWindowTitle(Titel);
  gbFilter->setTitle(Desc);
  RegExpCB->setVisible(ShowRegular);
  btnEditMask->setVisible(ShowListBtn);
  const QString text = QString::fromStdString(Filter.Filter());
  (text.startsWith(AndMark) ? rbEvalAnd : rbEvalOr)->setChecked(true);
  FFilter = &Filter;
  AddToHistory(cbFilter, text);
  // Without the check box the text can only be a mask list.
  FRegularWanted = ShowRegular && Filter.Regular();
  RegExpCB->setChecked(FRegularWanted);
  // Called directly because setChecked emits toggled only when the state really changes; this call
  // aligns the AND/OR group and the match-all text in either case.
  RegularChanged();
  switch (Filter.Mode()) {
    case fmInclude: IncMaskBtn->setChecked(true); break;
    case fmExclude: ExcMaskBtn->setChecked(true); break;
    default: NoMaskBtn->setChecked(true); break;
  }
  ModeChanged();
  adjustSize();
  PlaceWindow(this, Pos);
  const bool ok = exec() == QDialog::Accepted;
  // Cleared so that an accept outside Execute just closes the dialog.
  FFilter = nullptr;
  return ok;
}

// With "All", the text controls are disabled and the text becomes "*". Unchecking the box first
// emits toggled, so RegularChanged has already turned a "." back into "*". With a filtering mode,
// the box shows the remembered wish again.
void TFilterDialog::ModeChanged() {
  const bool all = NoMaskBtn->isChecked();
  RegExpCB->setEnabled(!all);
  // A disabled check box shows unchecked; the wish comes back with a filtering mode.
  RegExpCB->setChecked(!all && FRegularWanted);
  // The list editor splits on a separator, which only fits mask lists.
  btnEditMask->setEnabled(!RegExpCB->isChecked());
  cbFilter->setEnabled(!all);
  rgEval->setEnabled(!all);
  if (all) cbFilter->setEditText(MaskMatchAll);
  lbMask->setEnabled(!all);
  // Focus moves only while shown, so the call from Execute before exec() leaves focus alone.
  if (isVisible() && !all) cbFilter->setFocus();
}

void TFilterDialog::RegularChanged() {
  const bool regular = RegExpCB->isChecked();
  btnEditMask->setEnabled(!regular);
  // The OR/AND group is visible exactly when the list editor is enabled, that is, for mask lists.
  rgEval->setVisible(btnEditMask->isEnabled());
  // Keep a match-all text matching all in the other syntax.
  const QString text = cbFilter->currentText();
  // Example: "*" becomes "." when the box is checked, and "." becomes "*" when it is unchecked;
  // any other text stays as typed.
  if (regular && text == MaskMatchAll)
    cbFilter->setEditText(RegExMatchAll);
  else if (!regular && text == RegExMatchAll)
    cbFilter->setEditText(MaskMatchAll);
}

bool TFilterDialog::AndSelected() const { return rbEvalAnd->isChecked(); }

// Example: "*.txt|*.doc" with AND becomes "+*.txt|*.doc"; switching back to OR removes the single
// leading '+'.
void TFilterDialog::EvalChanged() {
  QString text = cbFilter->currentText();
  if (AndSelected()) {
    if (!text.startsWith(AndMark)) text.prepend(AndMark);
  } else if (text.startsWith(AndMark)) {
    text.remove(0, 1);
  }
  cbFilter->setEditText(text);
}

void TFilterDialog::HistoryChosen(int Index) {
  (cbFilter->itemText(Index).startsWith(AndMark) ? rbEvalAnd : rbEvalOr)->setChecked(true);
}

void TFilterDialog::EditMasks() {
  QString text = cbFilter->currentText();
  if (text.startsWith(AndMark)) text.remove(0, 1);
  // The separator comes from the filter being edited, or '|' when the dialog is used outside
  // Execute.
  const QChar sep = QLatin1Char(FFilter ? FFilter->Separator() : '|');
  // Empty parts are dropped, so "a||b" gives two items.
  QStringList items = text.split(sep, Qt::SkipEmptyParts);
  const QStringList defaults = items;
  const QPoint pos = btnEditMask->mapToGlobal(QPoint(0, btnEditMask->height()));
  // On cancel, the combo text stays as it was; the current items are also passed as the defaults.
  if (!EditItemList(pos, windowTitle() + ":", lbMask->text(), items, defaults)) return;
  QString joined = items.join(sep);
  // The AND mark was stripped before splitting and is put back in front of the joined list.
  if (AndSelected()) joined.prepend(AndMark);
  cbFilter->setEditText(joined);
  cbFilter->setFocus();
}

void TFilterDialog::accept() {
  // Outside Execute there is no filter to update, so OK just closes.
  if (!FFilter) {
    QDialog::accept();
    return;
  }
  std::string text = cbFilter->currentText().toStdString();
  bool regular = false;
  // An empty text becomes "*" and is never treated as a regular expression.
  if (text.empty())
    text = MaskMatchAll.toStdString();
  else
    regular = RegExpCB->isVisibleTo(this) && RegExpCB->isChecked();
  const TFilterMode mode = IncMaskBtn->isChecked() ? fmInclude : ExcMaskBtn->isChecked() ? fmExclude : fmOff;

  if (mode != fmOff) {
    // Try the text on a scratch filter first, so a refused text leaves the
    // caller's filter as it was, whether the user corrects it or cancels.
    TTextFilter probe(FFilter->IsFileFilter(), true);
    probe.SetSeparator(FFilter->Separator());
    probe.SetRegular(regular);
    try {
      probe.SetFilter(text);
    } catch (const EFilterError&) {
      // The example patterns shown depend on the syntax in use.
      const std::string message =
          regular ? SafeFormat(TrRestore("Invalid filter mask!\r\nShould resemble %s or %s"), {"\\D", "A+[bc]."})
                  : SafeFormat(TrRestore("Invalid filter mask!\r\nShould resemble %s or %s"), {"*", "[ab]*"});
      ShowErrorText(QString::fromStdString(message));
      cbFilter->setFocus();
      // Returning without QDialog::accept keeps the dialog open for a correction.
      return;
    }
  }
  // For "All", only the regular flag and the mode change; the caller's filter keeps its old text.
  FFilter->SetRegular(regular);
  FFilter->SetMode(mode);
  if (mode != fmOff) {
    FFilter->SetFilter(text);
    // The history takes the text as the filter now returns it after SetFilter.
    AddToHistory(cbFilter, QString::fromStdString(FFilter->Filter()));
  }
  QDialog::accept();
}

// Include and exclude quote the filter text; any other mode reads "All files".
QString FilterDisplayText(const TTextFilter& Filter) {
  switch (Filter.Mode()) {
    case fmInclude: return QString::fromStdString(SafeFormat(TrRestore("only %s"), {Filter.Filter()}));
    case fmExclude: return QString::fromStdString(SafeFormat(TrRestore("all except %s"), {Filter.Filter()}));
    default: return TrQ("All files");
  }
}

// The regular flag is ignored when the mode is off.
bool FilterDisplayRegular(const TTextFilter& Filter) { return Filter.Regular() && Filter.Mode() != fmOff; }
