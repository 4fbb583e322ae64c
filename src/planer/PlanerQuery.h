#pragma once
// How a schedule run asks and tells the person in front of the screen: the
// window implements it with message boxes, the unattended path never gets
// there (it reports through the event log).
#include <string>

class TPlanerQuery {
public:
  virtual ~TPlanerQuery() = default;
  // Stays until closed.
  virtual void ShowError(const std::string& Text) = 0;
  // Closes itself after Delay seconds (0: stays).
  virtual void ShowInfo(const std::string& Text, int Delay) = 0;
  virtual bool AskYesNo(const std::string& Text) = 0;
};
