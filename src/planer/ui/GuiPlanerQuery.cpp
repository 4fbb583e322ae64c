/*
 * Converts each text to a QString and passes it to the shared message-window helpers, returning
 * the yes/no answer.
 */
#include "planer/ui/GuiPlanerQuery.h"
#include "common/ui/ShowMessageDlg.h"

void TGuiPlanerQuery::ShowError(const std::string& Text) { ShowErrorText(QString::fromStdString(Text)); }

void TGuiPlanerQuery::ShowInfo(const std::string& Text, int Delay) {
  ShowInfoText(QString::fromStdString(Text), Delay);
}

bool TGuiPlanerQuery::AskYesNo(const std::string& Text) { return ConfirmText(QString::fromStdString(Text)); }
