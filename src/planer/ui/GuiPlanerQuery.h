#pragma once
// The planner's questions and reports as message windows.
#include "planer/PlanerQuery.h"

class TGuiPlanerQuery : public TPlanerQuery {
public:
  void ShowError(const std::string& Text) override;
  void ShowInfo(const std::string& Text, int Delay) override;
  bool AskYesNo(const std::string& Text) override;
};
