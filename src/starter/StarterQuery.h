#pragma once
// How a starter run asks and reports. A run is a job on a thread of its own
// (StarterJob.h); the members are called from that thread and those that
// return an answer block it until the answer is given. The window hands
// each call to its GUI thread; the unattended front end without a display
// and the tests answer at once.
#include "common/crypto/SecretBytes.h"

#include <string>
#include <vector>

// The selection dialog: buttons in rows of three, the last row with the
// cancel button on the right; an optional check box below.
struct TSelectionRequest {
  std::string Title;
  std::string Caption;                // bold, may hold "\r\n"
  std::vector<std::string> Buttons;
  std::string Option;                 // check box text; empty: none
  std::string CancelText;             // empty: "Cancel"
};

class TStarterQuery {
public:
  virtual ~TStarterQuery() = default;
  // False for a run without display or terminal: nobody can answer, so no
  // question is asked (a group that needs a password is logged as an error,
  // the end action stays as the command line gave it).
  virtual bool CanAsk() const { return true; }
  // The run-time password prompt: true with the typed text (may be empty),
  // false when cancelled.
  virtual bool AskPassword(const std::string& Caption, const std::string& Prompt, TSecretBytes& Password) = 0;
  // Index of the pressed button, + 256 when the option was checked; -1
  // for Cancel or a closed dialog.
  virtual int Select(const TSelectionRequest& Request) = 0;
  // An error message; returns when it was seen (a window) or at once.
  virtual void Error(const std::string& Text) = 0;
};
