#include "starter/ui/GuiStarterQuery.h"

#include "common/ui/GuiThreadCall.h"
#include "common/ui/SharedDialogs.h"
#include "common/ui/ShowMessageDlg.h"
#include "starter/ui/PasswordDialogs.h"

#include <QStringList>

namespace {
QString Q(const std::string& Text) { return QString::fromStdString(Text); }
}  // namespace

TGuiStarterQuery::TGuiStarterQuery(QWidget* Window, QObject* Parent)
    : QObject(Parent ? Parent : Window), FWindow(Window), FCalls(new TGuiThreadCall(this)) {}

void TGuiStarterQuery::Shutdown() { FCalls->Shutdown(); }

bool TGuiStarterQuery::AskPassword(const std::string& Caption, const std::string& Prompt, TSecretBytes& Password) {
  bool ok = false;
  TSecretBytes typed;
  FCalls->RunBlocking([&] { ok = ::AskPassword(Q(Caption), Q(Prompt), typed); });
  if (ok) Password = std::move(typed);
  return ok;
}

int TGuiStarterQuery::Select(const TSelectionRequest& Request) {
  int result = -1;
  FCalls->RunBlocking([&] {
    QStringList buttons;
    for (const std::string& b : Request.Buttons) buttons << Q(b);
    result = SelectOption(DefaultMsgPos, Q(Request.Title), Q(Request.Caption), buttons, Q(Request.Option),
                          Q(Request.CancelText));
  });
  return result;
}

void TGuiStarterQuery::Error(const std::string& Text) {
  FCalls->RunBlocking([&] { ShowErrorText(Q(Text)); });
}
