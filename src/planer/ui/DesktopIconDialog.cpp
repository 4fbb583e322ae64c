/*
 * Shows and edits the options of one desktop shortcut. Execute loads the name, description and a
 * parsed options string into the controls, runs the dialog modally and, on OK, rebuilds the
 * options string from them. The chosen action enables the error-action button, and parallel
 * processing hides the changeable checkbox. ActErr carries the error-action mask from the button's
 * sub-dialog to the rebuild, and FOpt carries switches without a control through unchanged.
 */
#include "planer/ui/DesktopIconDialog.h"
#include "common/base/SafeFormat.h"
#include "common/ui/FormHelpers.h"
#include "common/ui/NamedWidget.h"
#include "common/ui/ShowHelp.h"
#include "planer/PlanerTranslate.h"
#include "planer/ShortcutOptions.h"
#include "tasksched/ui/ErrorActionDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
QString T(const char* Text) { return QString::fromStdString(TrPlaner(Text)); }

// These are only marked for translation here; T translates them when the combo boxes are filled.
// Each entry's position is the index stored as Status or Action in the options, so the order must
// not change.
const char* const StatusItems[] = {N_("Not visible"), N_("Close automatically"), N_("Always wait for prompt"),
                                   N_("Wait for prompt only on errors"), N_("Show only on errors")};
const char* const ActionItems[] = {N_("None"),    N_("Sleep"),    N_("Hibernate"),         N_("Logoff"),
                                   N_("Restart"), N_("Shutdown"), N_("Lock and shutdown"), N_("Hybrid shutdown")};
}  // namespace

TDesktopIconDialog::TDesktopIconDialog(QWidget* Parent) : QDialog(Parent) {
  setObjectName("DesktopIconDialog");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  edName = Named(new QLineEdit(this), "edName");
  edDescription = Named(new QLineEdit(this), "edDescription");
  edTasks = Named(new QLineEdit(this), "edTasks");
  edTasks->setReadOnly(true);
  cbStatus = Named(new QComboBox(this), "cbStatus");
  for (const char* item : StatusItems) cbStatus->addItem(T(item));
  cbAction = Named(new QComboBox(this), "cbAction");
  for (const char* item : ActionItems) cbAction->addItem(T(item));
  form->addRow(T("Name of desktop shortcut:"), edName);
  form->addRow(T("Description:"), edDescription);
  form->addRow(T("Tasks to be executed:"), edTasks);
  form->addRow(T("Status window"), cbStatus);
  form->addRow(T("Action after backup"), cbAction);
  layout->addLayout(form);

  cbChangeable = Named(new QCheckBox(T("Action changeable by user"), this), "cbChangeable");
  btErrorActions = Named(new QPushButton(T("Action handling on errors"), this), "btErrorActions");
  cbNoSplash = Named(new QCheckBox(T("No splash screen"), this), "cbNoSplash");
  cbRunAs = Named(new QCheckBox(T("Run as administrator"), this), "cbRunAs");
  cbParallel = Named(new QCheckBox(T("Parallel processing of tasks"), this), "cbParallel");
  for (QWidget* w : std::initializer_list<QWidget*>{cbChangeable, btErrorActions, cbNoSplash, cbRunAs, cbParallel})
    layout->addWidget(w);
  layout->addLayout(NewOkCancelRow(this));

  connect(cbAction, &QComboBox::currentIndexChanged, this, &TDesktopIconDialog::ActionChanged);
  connect(cbParallel, &QCheckBox::toggled, this, &TDesktopIconDialog::ParallelChanged);
  connect(btErrorActions, &QPushButton::clicked, this, &TDesktopIconDialog::ErrorActionsClicked);
  connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
          [] { ShowHelp("av-dlink.html"); });
  PrepareForm(this);
}

void TDesktopIconDialog::ActionChanged(int Index) {
  // The button is enabled only for indices above scNone, so error actions can be set only when
  // some action follows the backup; the tooltip names the current action.
  btErrorActions->setEnabled(Index > scNone);
  btErrorActions->setToolTip(
      QString::fromStdString(SafeFormat(TrPlaner("Disable %s on errors"), {cbAction->currentText().toStdString()})));
}

// Hides cbChangeable while parallel processing is on; its checked state is still read on OK.
void TDesktopIconDialog::ParallelChanged(bool On) { cbChangeable->setVisible(!On); }

void TDesktopIconDialog::ErrorActionsClicked() {
  TErrorActionDialog dialog(this);
  // The sub-dialog edits a copy, so Cancel leaves ActErr as it was.
  int mask = ActErr;
  if (dialog.Execute(cbAction->currentText(), mask)) ActErr = mask;
}

bool TDesktopIconDialog::Execute(const QString& Caption, const QString& Tasks,
                                 const std::vector<std::string>& AutoTasks, int& AutoTaskNr, int& RunAs,
                                 std::string& Options, std::string& Description, std::string& Name) {
  // The automatic-task selection is for callers outside the planner.
  Q_UNUSED(AutoTasks);
  // The planner never picks an automatic task, so the caller always gets -1.
  AutoTaskNr = -1;
  setWindowTitle(Caption);
  edName->setText(QString::fromStdString(Name));
  edDescription->setText(QString::fromStdString(Description));
  edTasks->setText(Tasks);
  const TShortcutOptions in = ParseShortcutOptions(Options);
  cbStatus->setCurrentIndex(in.Status);
  cbAction->setCurrentIndex(in.Action);
  // setCurrentIndex emits no signal when the index is already current, so the button state is set
  // by a direct call.
  ActionChanged(in.Action);
  cbChangeable->setChecked(true);
  cbNoSplash->setChecked(in.NoSplash);
  cbRunAs->setVisible(RunAs >= 0);
  cbRunAs->setChecked(false);
  // Several tasks only: a schedule is one.
  FSeveralTasks = Tasks.contains(',');
  cbParallel->setVisible(FSeveralTasks);
  cbParallel->setChecked(false);
  // setChecked(false) on an unchecked box emits no toggled signal either, so cbChangeable's
  // visibility is set directly.
  ParallelChanged(false);
  // Each run starts with an empty error-action mask; only the button's sub-dialog sets it.
  ActErr = 0;
  FOpt = in.Other;
  edName->setFocus();
  // On Cancel, nothing passed by reference has changed except AutoTaskNr.
  if (exec() != QDialog::Accepted) return false;

  TShortcutOptions out;
  out.Status = cbStatus->currentIndex();
  out.Action = cbAction->currentIndex();
  out.ActionChangeable = cbChangeable->isChecked();
  out.NoSplash = cbNoSplash->isChecked();
  // Parallel is written only for a comma-separated task list; for example, Tasks "A,B" with the
  // box checked. A single task never gets it.
  out.Parallel = FSeveralTasks && cbParallel->isChecked();
  out.ErrActions = ActErr;
  out.Other = FOpt;
  Options = BuildShortcutOptions(out);
  // A negative RunAs means the checkbox was hidden, and the value stays as the caller passed it.
  if (RunAs >= 0) RunAs = cbRunAs->isChecked() ? 1 : 0;
  Name = edName->text().toStdString();
  Description = edDescription->text().toStdString();
  return true;
}
