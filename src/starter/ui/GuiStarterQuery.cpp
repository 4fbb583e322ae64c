/*
 * Carries a run's questions to the GUI thread. Each method copies its strings into QStrings, hands
 * a lambda to RunBlocking, and reads the answer from state the lambda filled. When RunBlocking
 * returns false, the method gives the cancel answer: false or -1.
 */
#include "starter/ui/GuiStarterQuery.h"

#include "common/ui/GuiThreadCall.h"
#include "common/ui/SharedDialogs.h"
#include "common/ui/ShowMessageDlg.h"
#include "starter/ui/PasswordDialogs.h"

#include <QStringList>

#include <memory>

namespace {
QString Q(const std::string& Text) { return QString::fromStdString(Text); }
}  // namespace

// The dialogs write their answers into state shared with the GUI thread:
// a job released by Shutdown returns while a dialog may still be open.

TGuiStarterQuery::TGuiStarterQuery(QWidget* Window, QObject* Parent)
    : QObject(Parent ? Parent : Window), FWindow(Window), FCalls(new TGuiThreadCall(this)) {}

void TGuiStarterQuery::Shutdown() { FCalls->Shutdown(); }

bool TGuiStarterQuery::AskPassword(const std::string& Caption, const std::string& Prompt, TSecretBytes& Password) {
  struct TAnswer {
    bool Ok = false;
    TSecretBytes Typed;
  };
  // The answer is held by a shared_ptr so that it stays alive for the lambda even if this call has
  // already returned. The password is moved out only on OK.
  auto answer = std::make_shared<TAnswer>();
  const QString caption = Q(Caption), prompt = Q(Prompt);
  if (!FCalls->RunBlocking([answer, caption, prompt] { answer->Ok = ::AskPassword(caption, prompt, answer->Typed); }))
    return false;
  if (answer->Ok) Password = std::move(answer->Typed);
  return answer->Ok;
}

int TGuiStarterQuery::Select(const TSelectionRequest& Request) {
  // -1 stays the result unless the dialog runs and sets it.
  auto result = std::make_shared<int>(-1);
  QStringList buttons;
  for (const std::string& b : Request.Buttons) buttons << Q(b);
  const QString title = Q(Request.Title), caption = Q(Request.Caption), option = Q(Request.Option),
                cancel = Q(Request.CancelText);
  if (!FCalls->RunBlocking([=] { *result = SelectOption(DefaultMsgPos, title, caption, buttons, option, cancel); }))
    return -1;
  return *result;
}

void TGuiStarterQuery::Error(const std::string& Text) {
  const QString text = Q(Text);
  FCalls->RunBlocking([text] { ShowErrorText(text); });
}
