/*
 * Runs the shortcut-options dialog. Execute parses an existing command line into TShortcutOptions
 * and presets the groups, action buttons and check boxes from it. It runs the dialog modally and,
 * on OK, builds a new command line from the widgets. The settings path from the old command line
 * is carried through unchanged. accept validates only the group selection and the name through
 * CheckShortcut, and UpdateTerminate keeps the terminate box in step with the chosen action.
 */
#include "starter/ui/ShortcutDialog.h"

#include "common/base/SafeFormat.h"
#include "starter/ui/StarterText.h"
#include "common/ui/FormHelpers.h"
#include "common/ui/ShowMessageDlg.h"
#include "common/ui/WindowPlacement.h"
#include "starter/ShortcutCommandLine.h"
#include "tasksched/ScheduleUnits.h"
#include "tasksched/ui/QtText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Object names in button-id order; each radio button's id is its index here and is used directly
// as the EndAction value.
constexpr const char* ActionNames[] = {"rbNone", "rbPrompt", "rbStandby", "rbHibernate", "rbLogoff", "rbShutdown", "rbRestart"};

std::vector<std::string> StdList(const QStringList& l) {
  std::vector<std::string> r;
  for (const QString& s : l) r.push_back(S(s));
  return r;
}
}  // namespace

TShortcutDialog::TShortcutDialog(QWidget* Parent) : QDialog(Parent) {
  setObjectName("ShortcutDialog");
  auto* groupsLabel = new QLabel(Q(TrS("Backup groups:")), this);
  lbGroups = new QListWidget(this);
  lbGroups->setObjectName("lbGroups");
  // MultiSelection toggles each clicked group without any modifier key.
  lbGroups->setSelectionMode(QAbstractItemView::MultiSelection);
  groupsLabel->setBuddy(lbGroups);

  auto* actions = new QGroupBox(Q(TrS("Action after backups")), this);
  actions->setObjectName("rgAction");
  FActions = new QButtonGroup(this);
  auto* actionsLayout = new QGridLayout(actions);
  const QString texts[] = {Q(TrS("None")),      Q(TrS("Prompt")), Q(TrS("Standby")), Q(TrS("Hibernate")),
                           Q(TrS("Logoff")), Q(TrS("Shutdown")), Q(TrS("Restart"))};
  for (int i = 0; i < 7; ++i) {
    auto* rb = new QRadioButton(texts[i], actions);
    rb->setObjectName(ActionNames[i]);
    FActions->addButton(rb, i);
    // Four rows per column: ids 0 to 3 fill the first column and 4 to 6 the second, so Logoff (4)
    // sits at row 0, column 1.
    actionsLayout->addWidget(rb, i % 4, i / 4);
  }
  cbTerminate = new QCheckBox(Q(TrS("Terminate all running programs before starting backups")), this);
  cbTerminate->setObjectName("cbTerminate");
  cbWriteLog = new QCheckBox(Q(TrS("Write log file")), this);
  cbWriteLog->setObjectName("cbWriteLog");
  cbLockScreen = new QCheckBox(Q(TrS("Lock screen during backup")), this);
  cbLockScreen->setObjectName("cbLockScreen");
  auto* pathLabel = new QLabel(Q(TrS("Path for settings and log:")), this);
  lbSettingsPath = new QLabel(this);
  lbSettingsPath->setObjectName("lbSettingsPath");
  lbName = new QLabel(this);
  edName = new QLineEdit(this);
  edName->setObjectName("edName");
  lbName->setBuddy(edName);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(groupsLabel);
  layout->addWidget(lbGroups, 1);
  layout->addWidget(pathLabel);
  layout->addWidget(lbSettingsPath);
  layout->addWidget(actions);
  layout->addWidget(cbTerminate);
  layout->addWidget(cbWriteLog);
  layout->addWidget(cbLockScreen);
  layout->addWidget(lbName);
  layout->addWidget(edName);
  QPushButton* cancel = nullptr;
  layout->addLayout(NewOkCancelRow(this, &cancel));
  // The OK button is found by the object name NewOkCancelRow gives it, so that Execute can relabel
  // it.
  btOK = findChild<QPushButton*>("btOK");
  // idToggled also fires for the button that loses its check; UpdateTerminate reads checkedId, so
  // it gets the same result either way.
  connect(FActions, &QButtonGroup::idToggled, this, [this] { UpdateTerminate(); });
  resize(420, 560);
  PrepareForm(this);
}

void TShortcutDialog::UpdateTerminate() {
  const bool can = EndActionCanTerminate(FActions->checkedId());
  cbTerminate->setEnabled(can);
  // An action that cannot terminate programs also clears the box.
  if (!can) cbTerminate->setChecked(false);
}

bool TShortcutDialog::Execute(const QString& Title, const QString& NameCaption, const QString& OkCaption,
                              QString& CommandLine, QString& Name, const QStringList& GroupNames, bool ShowLock,
                              const QString& SettingsPath) {
  setWindowTitle(Title);
  lbName->setText(NameCaption);
  btOK->setText(OkCaption);
  FGroups = GroupNames;
  FShowLock = ShowLock;
  const TShortcutOptions o = ShortcutOptionsFrom(S(CommandLine), StdList(GroupNames));
  lbGroups->clear();
  lbGroups->addItems(GroupNames);
  // Groups named in the command line but missing from GroupNames are ignored, so they drop out of
  // the rebuilt command line.
  for (const std::string& g : o.Groups) {
    const int row = GroupNames.indexOf(Q(g));
    if (row >= 0) lbGroups->item(row)->setSelected(true);
  }
  FActions->button(o.EndAction)->setChecked(true);
  // Called directly because checking a button that is already checked emits no toggle.
  UpdateTerminate();
  cbTerminate->setChecked(o.Terminate);
  cbWriteLog->setChecked(o.WriteLog);
  cbLockScreen->setVisible(ShowLock);
  // Without ShowLock the box is hidden and forced off.
  cbLockScreen->setChecked(ShowLock && o.LockScreen);
  FIniPath = Q(o.IniPath);
  // A settings file named in the command line takes precedence over SettingsPath, which is shown
  // only when none is named. FIniPath is written back unchanged.
  const QString shown = FIniPath.isEmpty() ? SettingsPath : FIniPath;
  lbSettingsPath->setText(lbSettingsPath->fontMetrics().elidedText(shown, Qt::ElideMiddle, lbGroups->width()));
  lbSettingsPath->setToolTip(shown);
  edName->setText(Name);
  PlaceWindow(this, QPoint(-1, -1));
  if (exec() != QDialog::Accepted) return false;

  TShortcutOptions r;
  for (int row = 0; row < lbGroups->count(); ++row)
    if (lbGroups->item(row)->isSelected()) r.Groups.push_back(S(GroupNames[row]));
  r.EndAction = FActions->checkedId();
  r.Terminate = cbTerminate->isChecked();
  r.WriteLog = cbWriteLog->isChecked();
  r.LockScreen = cbLockScreen->isChecked();
  r.IniPath = S(FIniPath);
  CommandLine = Q(BuildShortcutCommandLine(r, ShowLock));
  Name = edName->text().trimmed();
  return true;
}

void TShortcutDialog::accept() {
  TShortcutOptions o;
  for (QListWidgetItem* item : lbGroups->selectedItems()) o.Groups.push_back(S(item->text()));
  const QString name = edName->text().trimmed();
  // Each failure shows its message, focuses the field to correct and keeps the dialog open.
  switch (CheckShortcut(o, S(name))) {
    case spNoGroup:
      ShowErrorText(Q(TrS("Please select at least one backup group!")));
      lbGroups->setFocus();
      return;
    case spNoName:
      ShowErrorText(Q(TrS("Please specify a name for this task!")));
      edName->setFocus();
      return;
    case spInvalidName:
      ShowErrorText(Q(SafeFormat(TrS("\"%s\" contains invalid characters (%s)!"), {S(name), InvalidFileNameCharList()})));
      edName->setFocus();
      return;
    case spNone: break;
  }
  QDialog::accept();
}
