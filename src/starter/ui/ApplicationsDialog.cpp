#include "starter/ui/ApplicationsDialog.h"

#include "common/CommandLineText.h"
#include "common/ProcessValues.h"
#include "common/base/IniFileUtils.h"
#include "common/base/SafeFormat.h"
#include "common/base/StrUtils.h"
#include "common/fs/FileUtils.h"
#include "common/fs/PathUtils.h"
#include "common/ui/FileChooser.h"
#include "common/ui/FormHelpers.h"
#include "common/ui/HistoryCombo.h"
#include "common/ui/ShowMessageDlg.h"
#include "common/ui/WindowPlacement.h"
#include "platform/Process.h"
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
const char* Section = "Applications";
constexpr int MaxHistory = 50;
constexpr int PasswordMinLength = 8;

QPushButton* NewButton(QWidget* Parent, const char* Name, const QString& Text) {
  auto* b = new QPushButton(Text, Parent);
  b->setObjectName(Name);
  b->setAutoDefault(false);
  return b;
}

QPushButton* NewSelectButton(QWidget* Parent, const char* Name, const QString& Hint) {
  QPushButton* b = NewButton(Parent, Name, QString());
  b->setIcon(Parent->style()->standardIcon(QStyle::SP_DirOpenIcon));
  b->setToolTip(Hint);
  return b;
}

// A program is chosen among every file: Linux programs carry no extension.
bool ChooseProgram(QWidget* Parent, const QString& Title, const QString& Current, QString& Chosen) {
  TFileRequest request;
  request.Title = Title;
  const std::string dir = ExtractFileDir(Current.toStdString());
  request.Dir = QString::fromStdString(!dir.empty() && DirectoryExists(dir) ? dir : ProgPath);
  request.Filters = {TrQ("Programs") + " (*)"};
  return FileChooser().OpenFile(Parent, request, Chosen);
}
}  // namespace

TApplicationsDialog::TApplicationsDialog(QWidget* Parent) : QDialog(Parent) {
  setObjectName("ApplicationsDialog");
  setWindowTitle(TrQ("Start an application under different user account"));
  FStarter = [](const std::string& User, const std::string& Password, const std::string& CommandLine) {
    StartAsUser(User, Password, CommandLine).Release();
  };

  auto* userLabel = new QLabel(TrQ("User account:"), this);
  FUser = new QLineEdit(this);
  FUser->setObjectName("edUser");
  userLabel->setBuddy(FUser);

  auto* fm = new QGroupBox(TrQ("User selected file manager"), this);
  FFileManager = new QLineEdit(fm);
  FFileManager->setObjectName("edFileManager");
  auto* selectFm = NewSelectButton(fm, "btSelectFileManager", TrQ("Select file manager"));
  auto* startFm = NewButton(fm, "btStartFileManager", TrQ("Start"));
  auto* fmRow = new QHBoxLayout(fm);
  fmRow->addWidget(FFileManager, 1);
  fmRow->addWidget(selectFm);
  fmRow->addWidget(startFm);

  auto* app = new QGroupBox(TrQ("Other application"), this);
  FApplication = new QComboBox(app);
  FApplication->setObjectName("cbApplication");
  MakeHistoryCombo(FApplication);
  FApplication->setMaxCount(MaxHistory);
  auto* selectApp = NewSelectButton(app, "btSelectApplication", TrQ("Select application"));
  auto* startApp = NewButton(app, "btStartApplication", TrQ("Start"));
  auto* appRow = new QHBoxLayout(app);
  appRow->addWidget(FApplication, 1);
  appRow->addWidget(selectApp);
  appRow->addWidget(startApp);

  auto* close = NewButton(this, "btClose", TrQ("Close"));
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
  resize(520, sizeHint().height());

  connect(selectFm, &QPushButton::clicked, this, &TApplicationsDialog::SelectFileManager);
  connect(selectApp, &QPushButton::clicked, this, &TApplicationsDialog::SelectApplication);
  connect(startFm, &QPushButton::clicked, this, [this] { StartClicked(chFileManager); });
  connect(startApp, &QPushButton::clicked, this, [this] { StartClicked(chApplication); });
  PrepareForm(this);
}

void TApplicationsDialog::LoadSettings(const TMemIniFile& Ini) {
  const int w = Ini.ReadInteger(Section, "Width", 0), h = Ini.ReadInteger(Section, "Height", 0);
  if (w > 0 && h > 0) {
    setGeometry(Ini.ReadInteger(Section, "Left", x()), Ini.ReadInteger(Section, "Top", y()), w, h);
    FPlaced = true;
  }
  FFileManager->setText(QString::fromStdString(Ini.ReadString(Section, "FileManager", "")));
  ReadHistory(Ini, Section, "App", false, MaxHistory, FApplication);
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

void TApplicationsDialog::Execute(const QString& Account, const TSecretBytes& GroupPassword) {
  FAccount = Account;
  FGroupPassword = GroupPassword;
  FUser->setText(Account);
  if (!FPlaced) {
    PlaceWindow(this, DefaultMsgPos);
    FPlaced = true;
  }
  exec();
  FGroupPassword.Clear();
}

void TApplicationsDialog::SelectFileManager() {
  QString chosen;
  if (ChooseProgram(this, TrQ("Select file manager"), FFileManager->text(), chosen)) FFileManager->setText(chosen);
}

void TApplicationsDialog::SelectApplication() {
  QString current = FApplication->currentText().trimmed();
  const std::vector<std::string> parts = SplitCommandLine(current.toStdString());
  QString chosen;
  if (!ChooseProgram(this, TrQ("Select application"), parts.empty() ? QString() : QString::fromStdString(parts[0]),
                     chosen))
    return;
  AddToHistory(FApplication, QString::fromStdString(QuoteIfBlank(chosen.toStdString())));
}

void TApplicationsDialog::StartClicked(TChoice Choice) {
  std::string commandLine;
  if (Choice == chFileManager) {
    const std::string path = FFileManager->text().trimmed().toStdString();
    if (!FileExists(path)) {
      ShowErrorText(TrQ("Please specify a file manager!"));
      FFileManager->setFocus();
      return;
    }
    commandLine = QuoteIfBlank(path);
  } else {
    commandLine = FApplication->currentText().trimmed().toStdString();
    const std::vector<std::string> parts = SplitCommandLine(commandLine);
    if (parts.empty() || !FileExists(parts[0])) {
      ShowErrorText(TrQ("Please specify an application!"));
      FApplication->setFocus();
      return;
    }
  }
  done(Choice);
  Start(commandLine);
}

void TApplicationsDialog::Start(const std::string& CommandLine) {
  const QString account = FUser->text().trimmed();
  const std::string user = account.toStdString();
  TSecretBytes password;
  if (!FGroupPassword.Empty() && SameText(user, FAccount.toStdString())) {
    password = FGroupPassword;
  } else if (!IsCurrentAccount(user)) {
    // The current account needs no password: the program starts as this user.
    if (!EnterNewPassword(TrQ("Password for user: ") + account, PasswordMinLength, false, false, password)) return;
  }
  try {
    FStarter(user, password.Bytes(), CommandLine);
  } catch (const EProcessError& e) {
    ShowErrorText(QString::fromStdString(SafeFormat(TrS("Error starting application: %s"), {std::string(e.what())})));
  }
}
