/*
 * Builds and runs the main window: the constructor creates the state from the start data, the
 * query helper, the widgets, the F1 key and the signal connections in that order, since Connect
 * uses the widget pointers BuildWindow sets. It then makes the applications dialog, restores the
 * window position, makes sure at least one group exists and shows the saved group. Saving runs
 * StoreGroup first and lets the applications dialog write its section into the same settings file.
 * Closing is put off while a run is active and saves the settings at most once; the destructor
 * releases a waiting question before waiting for the job.
 */
#include "starter/ui/AvStarterMain.h"

#include "common/VersionInfo.h"
#include "common/base/Exceptions.h"
#include "common/ui/FormHelpers.h"
#include "common/ui/ShowMessageDlg.h"
#include "common/ui/NamedWidget.h"
#include "common/ui/RangeEdit.h"
#include "starter/ui/ApplicationsDialog.h"
#include "starter/ui/AvStarterState.h"
#include "starter/ui/GuiStarterQuery.h"
#include "starter/ui/StarterText.h"
#include "tasksched/WinTaskScheduler.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The button shows only an icon, so Hint is also given as its accessible name.
QPushButton* IconButton(QWidget* Parent, const char* Name, QStyle::StandardPixmap Icon, const QString& Hint) {
  auto* b = Named(new QPushButton(Parent), Name, Hint);
  b->setIcon(Parent->style()->standardIcon(Icon));
  b->setAccessibleName(Hint);
  return b;
}
}  // namespace

TAvStarterMain::TAvStarterMain(TStarterStart Start, QWidget* Parent)
    : QMainWindow(Parent), S(std::make_unique<TState>(std::move(Start))) {
  setObjectName("AvStarterMain");
  setWindowTitle(QString::fromStdString("AvStarter" + BitnessSuffix() + " (" + VersionText(3) + ")"));
  // Made before the widgets, with the window as its owner.
  FQuery = new TGuiStarterQuery(this);
  BuildWindow();
  BuildKeys();
  Connect();

  FApplications = new TApplicationsDialog(this);
  // The dialog reads its own section from the same settings file the state names; the temporary
  // TMemIniFile lasts only for this call.
  FApplications->LoadSettings(TMemIniFile(S->Location.IniName));
  // A negative stored top or left keeps the window where the system placed it.
  if (S->Settings.Top >= 0 && S->Settings.Left >= 0) move(S->Settings.Left, S->Settings.Top);

  // An empty group list gets one new group, so the combo box is never empty and index 0 exists.
  if (S->Groups().empty()) S->Groups().emplace_back(TrS("New group"));
  for (const TTaskProperties& g : S->Groups()) cbTasks->addItem(QString::fromStdString(g.Desc));
  // A negative stored index shows the first group.
  ShowGroup(S->Settings.TaskIndex >= 0 ? S->Settings.TaskIndex : 0);
  PrepareForm(this);
}

TAvStarterMain::~TAvStarterMain() {
  // A job waiting for an answer is released first; then its thread ends.
  FQuery->Shutdown();
  // Shutdown has to come first: a job blocked on a question to the GUI thread would otherwise
  // never end, and Wait would not return.
  S->Job.Wait();
}

const std::string& TAvStarterMain::IniName() const { return S->Location.IniName; }
const std::string& TAvStarterMain::LogName() const { return S->Location.LogName; }

bool TAvStarterMain::SaveSettings() {
  // StoreGroup runs before any setting is written, so the shown group is saved in its current
  // state.
  StoreGroup();
  S->Settings.Top = y();
  S->Settings.Left = x();
  S->Settings.Height = height();
  S->Settings.Width = width();
  S->Settings.TaskIndex = FTaskIndex;
  try {
    // The callback lets the applications dialog add its own section to the same file in the same
    // write.
    SaveStarterSettings(S->Location.IniName, S->Settings,
                        [this](TMemIniFile& Ini) { FApplications->SaveSettings(Ini); });
  } catch (const Exception& e) {
    ShowErrorText(QString::fromStdString(e.what()));
    return false;
  }
  return true;
}

void TAvStarterMain::closeEvent(QCloseEvent* Event) {
  if (Running()) {
    // The main program is not stopped: the window closes when it has ended.
    FCloseRequested = true;
    Event->ignore();
    return;
  }
  // Settings are saved at most once, even when close events repeat; the window closes even when
  // the save failed, since the result is not checked here.
  if (!FSettingsSaved) {
    SaveSettings();
    FSettingsSaved = true;
  }
  Event->accept();
}

void TAvStarterMain::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  // The base handler has already run; focus goes to the group list only on the first show.
  if (FStarted) return;
  FStarted = true;
  cbTasks->setFocus();
}

void TAvStarterMain::BuildWindow() {
  // Every widget made here is owned by the central widget or by a box inside it.
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);

  // The group list.
  auto* groupRow = new QHBoxLayout;
  auto* groupLabel = new QLabel(TrQ("Backup group:"), central);
  cbTasks = Named(new QComboBox(central), "cbTasks", TrQ("Select backup group"));
  cbTasks->setMinimumWidth(260);
  groupLabel->setBuddy(cbTasks);
  btAddGroup = IconButton(central, "btAddGroup", QStyle::SP_FileDialogNewFolder, TrQ("Add new group"));
  btEditGroups = IconButton(central, "btEditGroups", QStyle::SP_FileDialogListView, TrQ("Edit group list"));
  groupRow->addWidget(groupLabel);
  groupRow->addWidget(cbTasks, 1);
  groupRow->addWidget(btAddGroup);
  groupRow->addWidget(btEditGroups);
  layout->addLayout(groupRow);

  auto* middle = new QHBoxLayout;
  // The task list and its buttons.
  auto* tasks = Named(new QGroupBox(TrQ("Backup tasks"), central), "gbTasks");
  auto* taskLayout = new QHBoxLayout(tasks);
  lvTasks = Named(new QListWidget(tasks), "lvTasks", TrQ("Backup tasks of the group (checked: will be run)"));
  lvTasks->setMinimumWidth(300);
  // The selected task on light blue with navy text, as the users know it;
  // the dark style keeps its own colours.
  QPalette taskColours = lvTasks->palette();
  taskColours.setColor(QPalette::Highlight, StyleColor(QPalette::Highlight, QColor(166, 202, 240)));
  taskColours.setColor(QPalette::HighlightedText, StyleFontColor(QPalette::Highlight, QColor(0, 0, 128)));
  lvTasks->setPalette(taskColours);
  auto* taskButtons = new QVBoxLayout;
  btAddTask = IconButton(tasks, "btAddTask", QStyle::SP_FileDialogStart, TrQ("Add backup task to list"));
  btRemoveTask = IconButton(tasks, "btRemoveTask", QStyle::SP_TrashIcon, TrQ("Remove backup task from list"));
  btTaskUp = IconButton(tasks, "btTaskUp", QStyle::SP_ArrowUp, TrQ("Move backup task one up"));
  btTaskDown = IconButton(tasks, "btTaskDown", QStyle::SP_ArrowDown, TrQ("Move backup task one down"));
  btEditTask = IconButton(tasks, "btEditTask", QStyle::SP_FileDialogContentsView, TrQ("Edit backup task"));
  btShowLog = IconButton(tasks, "btShowLog", QStyle::SP_FileDialogDetailedView, TrQ("Show backup log file"));
  for (QPushButton* b : {btAddTask, btRemoveTask, btTaskUp, btTaskDown, btEditTask, btShowLog})
    taskButtons->addWidget(b);
  taskButtons->addStretch();
  taskLayout->addWidget(lvTasks, 1);
  taskLayout->addLayout(taskButtons);
  middle->addWidget(tasks, 1);

  // The options of the group.
  auto* options = new QVBoxLayout;
  auto* status = Named(new QGroupBox(TrQ("Status window"), central), "gbStatus");
  auto* statusLayout = new QVBoxLayout(status);
  // N_ only marks the texts for translation; TrQ translates them when the buttons are made.
  const char* modes[] = {N_("None"), N_("Close automatically"), N_("Always wait for prompt"),
                         N_("Wait for prompt only on errors"), N_("Show only on errors")};
  // Button i gets text modes[i] and the name rbStatus0 to rbStatus4, in that order.
  for (int i = 0; i < 5; ++i) {
    rbStatus[i] = new QRadioButton(TrQ(modes[i]), status);
    rbStatus[i]->setObjectName(QString("rbStatus%1").arg(i));
    statusLayout->addWidget(rbStatus[i]);
  }
  // The label and the seconds field share one panel inside the status box.
  pnDisplayTime = Named(new QWidget(status), "pnDisplayTime");
  auto* displayRow = new QHBoxLayout(pnDisplayTime);
  displayRow->setContentsMargins(0, 0, 0, 0);
  auto* displayLabel = new QLabel(TrQ("Display time (s):"), pnDisplayTime);
  edDelay = Named(new TRangeEdit(pnDisplayTime), "edDelay", TrQ("Seconds the status window stays open"));
  // The display time is limited to 1 to 99 seconds.
  edDelay->SetMinValue(1);
  edDelay->SetMaxValue(99);
  edDelay->SetRangeCheck(true);
  displayLabel->setBuddy(edDelay);
  displayRow->addWidget(displayLabel);
  displayRow->addWidget(edDelay);
  displayRow->addStretch();
  statusLayout->addWidget(pnDisplayTime);
  options->addWidget(status);

  cbNoSplash = Named(new QCheckBox(TrQ("No splash screen"), central), "cbNoSplash");
  cbPlaySound = Named(new QCheckBox(TrQ("Play sound"), central), "cbPlaySound");
  cbRunAs = Named(new QCheckBox(TrQ("Run as administrator"), central), "cbRunAs");
  cbParallel = Named(new QCheckBox(TrQ("Parallel processing of tasks"), central), "cbParallel");
  for (QCheckBox* c : {cbNoSplash, cbPlaySound, cbRunAs, cbParallel}) options->addWidget(c);
  auto* delayRow = new QHBoxLayout;
  cbStartDelay = Named(new QCheckBox(TrQ("Delay between tasks"), central), "cbStartDelay");
  edStartDelay = Named(new TRangeEdit(central), "edStartDelay", TrQ("Seconds between the starts of parallel tasks"));
  // From 0 to 3600 seconds in steps of 5; 0 stands for no delay and unchecks cbStartDelay through
  // the connections in Connect.
  edStartDelay->SetMinValue(0);
  edStartDelay->SetMaxValue(3600);
  edStartDelay->setSingleStep(5);
  edStartDelay->SetRangeCheck(true);
  // Indented by 20 pixels beneath the parallel option, which is the last checkbox added above.
  delayRow->addSpacing(20);
  delayRow->addWidget(cbStartDelay);
  delayRow->addWidget(edStartDelay);
  delayRow->addStretch();
  options->addLayout(delayRow);

  auto* logLabel = new QLabel(TrQ("Directory for log files"), central);
  auto* logRow = new QHBoxLayout;
  edLogDir = Named(new QLineEdit(central), "edLogDir", TrQ("Directory for log files"));
  logLabel->setBuddy(edLogDir);
  btLogDir = IconButton(central, "btLogDir", QStyle::SP_DirOpenIcon, TrQ("Select log directory"));
  logRow->addWidget(edLogDir, 1);
  logRow->addWidget(btLogDir);
  options->addWidget(logLabel);
  options->addLayout(logRow);

  // The account the tasks run under, and its password.
  auto* account = Named(new QGroupBox(TrQ("User account"), central), "gbAccount");
  auto* accountLayout = new QGridLayout(account);
  auto* userLabel = new QLabel(TrQ("User name:"), account);
  edUser = Named(new QLineEdit(account), "edUser",
                 TrQ("Account the backups run under (empty: the current user)"));
  userLabel->setBuddy(edUser);
  rbPrompt = Named(new QRadioButton(TrQ("Prompt for password"), account), "rbPrompt");
  rbFixed = Named(new QRadioButton(TrQ("Use fixed password"), account), "rbFixed");
  btPassword =
      IconButton(account, "btPassword", QStyle::SP_DialogApplyButton, TrQ("Enter fixed password for user account"));
  // In the grid the user name spans columns 1 and 2, and the password button sits in column 2
  // beside "Use fixed password".
  accountLayout->addWidget(userLabel, 0, 0);
  accountLayout->addWidget(edUser, 0, 1, 1, 2);
  accountLayout->addWidget(rbPrompt, 1, 0, 1, 2);
  accountLayout->addWidget(rbFixed, 2, 0, 1, 2);
  accountLayout->addWidget(btPassword, 2, 2);
  options->addWidget(account);
  options->addStretch();
  middle->addLayout(options);
  layout->addLayout(middle, 1);

  // The window's buttons.
  auto* buttons = new QHBoxLayout;
  btStart = Named(new QPushButton(TrQ("Start backup"), central), "btStart", TrQ("Start the backups of this group"));
  btStart->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  // As the default button, Enter in the window starts the backup.
  btStart->setDefault(true);
  btStarterLog = IconButton(central, "btStarterLog", QStyle::SP_FileDialogInfoView, TrQ("Show AvStarter log file"));
  btApplications = IconButton(central, "btApplications", QStyle::SP_ComputerIcon,
                              TrQ("Start an application under different user account"));
  btShortcuts = IconButton(central, "btShortcuts", QStyle::SP_DesktopIcon, TrQ("Shortcuts and scheduled tasks"));
  // The menu is owned by the button and opens from it; each action calls its member slot directly.
  auto* shortcuts = new QMenu(btShortcuts);
  shortcuts->setObjectName("pmShortcuts");
  Named(shortcuts->addAction(TrQ("Create Desktop shortcut to start backups"), this,
                             &TAvStarterMain::DesktopShortcutClicked),
        "acDesktopShortcut");
  Named(shortcuts->addAction(TrQ("Create Windows Scheduled Task"), this, &TAvStarterMain::CreateScheduledTaskClicked),
        "acCreateTask");
  Named(shortcuts->addAction(TrQ("Edit Windows scheduled task"), this, &TAvStarterMain::EditScheduledTaskClicked),
        "acEditTask");
  btShortcuts->setMenu(shortcuts);
  btHelp = IconButton(central, "btHelp", QStyle::SP_DialogHelpButton, TrQ("Program help"));
  btQuit = Named(new QPushButton(TrQ("Quit"), central), "btQuit", TrQ("Quit program and save settings"));
  buttons->addWidget(btStart);
  buttons->addStretch();
  for (QPushButton* b : {btStarterLog, btApplications, btShortcuts, btHelp, btQuit}) buttons->addWidget(b);
  layout->addLayout(buttons);
  setCentralWidget(central);
  // Initial size 860 by 560; the constructor restores only the position from the settings.
  resize(860, 560);
}

void TAvStarterMain::BuildKeys() {
  // F1 calls the same slot as the help button.
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(help, &QShortcut::activated, this, &TAvStarterMain::HelpClicked);
}

void TAvStarterMain::Connect() {
  // activated fires only on a user's choice, not when the index is set in code.
  connect(cbTasks, &QComboBox::activated, this, &TAvStarterMain::GroupChosen);
  connect(btAddGroup, &QPushButton::clicked, this, &TAvStarterMain::AddGroupClicked);
  connect(btEditGroups, &QPushButton::clicked, this, &TAvStarterMain::EditGroupsClicked);
  connect(btAddTask, &QPushButton::clicked, this, &TAvStarterMain::AddTaskClicked);
  connect(btRemoveTask, &QPushButton::clicked, this, &TAvStarterMain::RemoveTaskClicked);
  // -1 moves a task up, 1 moves it down.
  connect(btTaskUp, &QPushButton::clicked, this, [this] { MoveTask(-1); });
  connect(btTaskDown, &QPushButton::clicked, this, [this] { MoveTask(1); });
  connect(btEditTask, &QPushButton::clicked, this, &TAvStarterMain::EditTaskClicked);
  connect(lvTasks, &QListWidget::itemDoubleClicked, this, &TAvStarterMain::EditTaskClicked);
  connect(btShowLog, &QPushButton::clicked, this, &TAvStarterMain::ShowBackupLogClicked);
  // toggled fires for the button turned off as well as for the one turned on, so UpdateDisplayTime
  // runs twice per change.
  for (QRadioButton* rb : rbStatus) connect(rb, &QRadioButton::toggled, this, &TAvStarterMain::UpdateDisplayTime);
  connect(cbParallel, &QCheckBox::toggled, this, &TAvStarterMain::UpdateParallelControls);
  // clicked comes only from the user: checking it while the delay is 0 sets 20 seconds, unchecking
  // it sets 0.
  connect(cbStartDelay, &QCheckBox::clicked, this, [this](bool Checked) {
    // Checked with no delay yet gives 20 seconds; unchecked means none.
    if (Checked && edStartDelay->Value() == 0) edStartDelay->SetValue(20);
    if (!Checked) edStartDelay->SetValue(0);
  });
  // Typing a value checks or unchecks the box; setChecked emits no clicked, so unchecking sets 0,
  // valueChanged(0) calls setChecked(false) and the chain stops there.
  connect(edStartDelay, &QSpinBox::valueChanged, this, [this](int Value) { cbStartDelay->setChecked(Value != 0); });
  connect(btLogDir, &QPushButton::clicked, this, &TAvStarterMain::SelectLogDirClicked);
  // The log button is brought up to date on every edit of the directory text.
  connect(edLogDir, &QLineEdit::textChanged, this, &TAvStarterMain::UpdateLogButton);
  connect(rbPrompt, &QRadioButton::clicked, this, &TAvStarterMain::PromptClicked);
  connect(rbFixed, &QRadioButton::clicked, this, &TAvStarterMain::FixedClicked);
  connect(btPassword, &QPushButton::clicked, this, &TAvStarterMain::PasswordClicked);
  connect(btStart, &QPushButton::clicked, this, &TAvStarterMain::StartClicked);
  connect(btStarterLog, &QPushButton::clicked, this, &TAvStarterMain::ShowStarterLogClicked);
  connect(btApplications, &QPushButton::clicked, this, &TAvStarterMain::ApplicationsClicked);
  connect(btHelp, &QPushButton::clicked, this, &TAvStarterMain::HelpClicked);
  // Quit goes through close, so closeEvent's running check and its settings save apply.
  connect(btQuit, &QPushButton::clicked, this, &QWidget::close);
}

// The global screen point at the bottom-left corner of Control.
QPoint TAvStarterMain::BelowOf(const QWidget* Control) const {
  return Control->mapToGlobal(QPoint(0, Control->height()));
}
