#include "starter/ui/StarterWindowMain.h"

#include "common/CommandLine.h"
#include "common/ui/ProgramStart.h"
#include "starter/StarterStart.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {
// Plain dialogs on the GUI thread until the real window brings its own.
class TSimpleQuery : public TStarterQuery {
public:
  bool AskPassword(const std::string& Caption, const std::string& Prompt, TSecretBytes& Password) override {
    bool ok = false;
    const QString text = QInputDialog::getText(nullptr, QString::fromStdString(Caption),
                                               QString::fromStdString(Prompt), QLineEdit::Password, {}, &ok);
    Password = TSecretBytes(text.toStdString());
    return ok;
  }
  int Select(const TSelectionRequest& Request) override {
    QMessageBox box(QMessageBox::Question, QString::fromStdString(Request.Title), QString::fromStdString(Request.Caption));
    std::vector<QPushButton*> buttons;
    for (const std::string& b : Request.Buttons)
      buttons.push_back(box.addButton(QString::fromStdString(b), QMessageBox::AcceptRole));
    box.addButton(QMessageBox::Cancel);
    box.exec();
    for (size_t i = 0; i < buttons.size(); ++i)
      if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
    return -1;
  }
  void Error(const std::string& Text) override {
    QMessageBox::critical(nullptr, "AvStarter", QString::fromStdString(Text));
  }
};
}  // namespace

int RunStarterWindow(int argc, char** argv) {
  SetProgramArguments(argc, argv);
  if (!ParseStarterCommandLine(ProgramArguments()).Force) return RunProgram(argc, argv, StarterBuiltInName, StarterDomains());
  QApplication app(argc, argv);
  StartQtProgram(app, argc, argv, StarterDomains());
  TStarterStart s = LoadStarterStart();
  TSimpleQuery query;
  const TUnattendedResult r = RunUnattended(s.CommandLine, s.Settings, s.Location, s.Env, query);
  return UnattendedExitStatus(r);
}
