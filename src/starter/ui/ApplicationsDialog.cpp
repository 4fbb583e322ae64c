/*
 * Builds a dialog holding an account field and two program rows, each with a chooser button and a
 * Start button that calls StartClicked with its own choice. Start checks the program text with
 * CheckApplication, closes the dialog with the choice as its result and passes the account, a
 * password and the command line to FStarter. The password is the group's fixed one when
 * GroupPasswordServes accepts the account, empty for the current account, and asked for otherwise.
 * Execute copies the group's account and password for one modal run and clears the password after
 * it. LoadSettings and SaveSettings keep the geometry, the file manager, the command line and the
 * history under one section.
 */
#include "starter/ui/ApplicationsDialog.h"

#include "common/ui/NamedWidget.h"
#include "common/CommandLineText.h"
#include "common/ProcessValues.h"
#include "common/base/IniFileUtils.h"
#include "common/fs/FileUtils.h"
#include "common/fs/PathUtils.h"
#include "common/ui/FileChooser.h"
#include "common/ui/FormHelpers.h"
#include "common/ui/HistoryCombo.h"
#include "common/ui/ShowMessageDlg.h"
#include "common/ui/WindowPlacement.h"
#include "platform/Process.h"
#include "starter/StartApplication.h"
#include "starter/ui/PasswordDialogs.h"
#include "starter/ui/StarterText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// Every key this dialog reads or writes lives in this one section.
const char* Section = "Applications";
// Caps the combo box and the number of history entries read and written alike.
constexpr int MaxHistory = 50;
constexpr int PasswordMinLength = 8;


// An icon-only button; Hint becomes its tooltip.
QPushButton* NewSelectButton(QWidget* Parent, const char* Name, const QString& Hint) {
  QPushButton* b = NamedButton(Parent, Name, QString());
  b->setIcon(Parent->style()->standardIcon(QStyle::SP_DirOpenIcon));
  b->setToolTip(Hint);
  return b;
}

// A program is chosen among every file: Linux programs carry no extension.
bool ChooseProgram(QWidget* Parent, const QString& Title, const QString& Current, QString& Chosen) {
  // The chooser opens in the directory of Current when that directory exists, otherwise in
  // ProgPath.
  TFileRequest request;
  request.Title = Title;
  const std::string dir = ExtractFileDir(Current.toStdString());
  request.Dir = QString::fromStdString(!dir.empty() && DirectoryExists(dir) ? dir : ProgPath);
  // "(*)" matches every file name.
  request.Filters = {TrQ("Programs") + " (*)"};
  return FileChooser().OpenFile(Parent, request, Chosen);
}
}  // namespace

TApplicationsDialog::TApplicationsDialog(QWidget* Parent) : QDialog(Parent) {
  setObjectName("ApplicationsDialog");
  setWindowTitle(TrQ("Start an application under different user account"));
  // The default starter; SetStarter replaces it.
  FStarter = StartApplicationAs;

  auto* userLabel = new QLabel(TrQ("User account:"), this);
  FUser = new QLineEdit(this);
  FUser->setObjectName("edUser");
  userLabel->setBuddy(FUser);

  FFileManager = new QLineEdit(this);
  FFileManager->setObjectName("edFileManager");
  FApplication = new QComboBox(this);
  FApplication->setObjectName("cbApplication");
  MakeHistoryCombo(FApplication);
  FApplication->setMaxCount(MaxHistory);
  // A program field with its "Select" and "Start" buttons, in a box.
  auto programBox = [this](const QString& Title, QWidget* Field, const char* SelectName, const QString& SelectHint,
                           const char* StartName, void (TApplicationsDialog::*Select)(), TChoice Choice) {
    auto* box = new QGroupBox(Title, this);
    // The field was made with the dialog as parent and moves into the box here.
    Field->setParent(box);
    auto* row = new QHBoxLayout(box);
    row->addWidget(Field, 1);
    auto* select = NewSelectButton(box, SelectName, SelectHint);
    auto* start = NamedButton(box, StartName, TrQ("Start"));
    row->addWidget(select);
    row->addWidget(start);
    connect(select, &QPushButton::clicked, this, Select);
    // Choice is captured by value, so each Start button reports its own row.
    connect(start, &QPushButton::clicked, this, [this, Choice] { StartClicked(Choice); });
    return box;
  };
  QGroupBox* fm = programBox(TrQ("User selected file manager"), FFileManager, "btSelectFileManager",
                             TrQ("Select file manager"), "btStartFileManager", &TApplicationsDialog::SelectFileManager,
                             chFileManager);
  QGroupBox* app = programBox(TrQ("Other application"), FApplication, "btSelectApplication",
                              TrQ("Select application"), "btStartApplication",
                              &TApplicationsDialog::SelectApplication, chApplication);

  auto* close = NamedButton(this, "btClose", TrQ("Close"));
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  auto* userRow = new QHBoxLayout;
  userRow->addWidget(userLabel);
  userRow->addWidget(FUser, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(userRow);
  layout->addWidget(fm);
  layout->addWidget(app);
  layout->addStretch();
  layout->addLayout(bottom);
  // Width 520; the height follows the layout's size hint.
  resize(520, sizeHint().height());

  PrepareForm(this);
}

// Geometry is restored only when a positive width and height are stored; left and top default to
// the current position, and FPlaced then keeps Execute from moving the window.
void TApplicationsDialog::LoadSettings(const TMemIniFile& Ini) {
  const int w = Ini.ReadInteger(Section, "Width", 0), h = Ini.ReadInteger(Section, "Height", 0);
  if (w > 0 && h > 0) {
    setGeometry(Ini.ReadInteger(Section, "Left", x()), Ini.ReadInteger(Section, "Top", y()), w, h);
    FPlaced = true;
  }
  FFileManager->setText(QString::fromStdString(Ini.ReadString(Section, "FileManager", "")));
  ReadHistory(Ini, Section, "App", false, MaxHistory, FApplication);
  // Set after the history is read, so the field shows the stored command line.
  FApplication->setEditText(QString::fromStdString(Ini.ReadString(Section, "Application", "")));
}

void TApplicationsDialog::SaveSettings(TMemIniFile& Ini) const {
  WriteHistory(Ini, Section, "App", false, MaxHistory, FApplication);
  Ini.WriteInteger(Section, "Top", y());
  Ini.WriteInteger(Section, "Left", x());
  Ini.WriteInteger(Section, "Height", height());
  Ini.WriteInteger(Section, "Width", width());
  Ini.WriteString(Section, "FileManager", FFileManager->text().toStdString());
  Ini.WriteString(Section, "Application", FApplication->currentText().toStdString());
}

// Only the user and password of Group are kept, and the password is cleared once exec returns, so
// it stays in the dialog only while the dialog is shown.
void TApplicationsDialog::Execute(const TTaskProperties& Group) {
  FGroup.User = Group.User;
  FGroup.Pwd = Group.Pwd;
  FUser->setText(QString::fromStdString(Group.User));
  // Without stored geometry the window is placed once, on its first show.
  if (!FPlaced) {
    PlaceWindow(this, DefaultMsgPos);
    FPlaced = true;
  }
  exec();
  FGroup.Pwd.Clear();
}

void TApplicationsDialog::SelectFileManager() {
  QString chosen;
  if (ChooseProgram(this, TrQ("Select file manager"), FFileManager->text(), chosen)) FFileManager->setText(chosen);
}

void TApplicationsDialog::SelectApplication() {
  QString current = FApplication->currentText().trimmed();
  // The first element SplitCommandLine returns decides where the chooser opens.
  const std::vector<std::string> parts = SplitCommandLine(current.toStdString());
  QString chosen;
  if (!ChooseProgram(this, TrQ("Select application"), parts.empty() ? QString() : QString::fromStdString(parts[0]),
                     chosen))
    return;
  // Only the chosen program, passed through QuoteIfBlank, goes to AddToHistory; arguments that
  // were in the field are not added to it.
  AddToHistory(FApplication, QString::fromStdString(QuoteIfBlank(chosen.toStdString())));
}

void TApplicationsDialog::StartClicked(TChoice Choice) {
  const bool fileManager = Choice == chFileManager;
  const std::string program = (fileManager ? FFileManager->text() : FApplication->currentText()).trimmed().toStdString();
  // A non-empty text is the problem to show; the dialog then stays open with the field focused.
  const std::string problem = CheckApplication(fileManager ? akFileManager : akApplication, program);
  if (!problem.empty()) {
    ShowErrorText(QString::fromStdString(problem));
    (fileManager ? static_cast<QWidget*>(FFileManager) : FApplication)->setFocus();
    return;
  }
  // The modal loop ends only after this handler returns, so Start still sees FGroup.Pwd before
  // Execute clears it; the dialog's result is 2 or 3.
  done(Choice);
  // The file manager field holds one program and is passed through QuoteIfBlank; the application
  // text is used as the whole command line.
  Start(fileManager ? QuoteIfBlank(program) : program);
}

void TApplicationsDialog::Start(const std::string& CommandLine) {
  // The account is the trimmed user field, which may differ from the group's account.
  const std::string account = FUser->text().trimmed().toStdString();
  TSecretBytes password;
  // The group's fixed password is used when GroupPasswordServes accepts this account; a cancelled
  // password dialog below returns without starting anything.
  if (GroupPasswordServes(FGroup, account)) {
    password = FGroup.Pwd;
  } else if (!IsCurrentAccount(account)) {
    // The current account needs no password: the program starts as this user.
    if (!EnterNewPassword(QString::fromStdString(ApplicationPasswordTitle(account)),
                          int(ApplicationPasswordMinLength), false, false, password))
      return;
  }
  // An empty result means the program was started; any other text is shown as an error after the
  // dialog has already closed.
  const std::string error = FStarter(account, password, CommandLine);
  if (!error.empty()) ShowErrorText(QString::fromStdString(error));
}
