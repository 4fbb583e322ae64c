#pragma once
// The query of an unattended run without display: nobody can answer, so it
// asks nothing and writes its messages to standard error (the run's log
// holds the errors as well).
#include "starter/StarterQuery.h"

class TBatchQuery : public TStarterQuery {
public:
  bool CanAsk() const override { return false; }
  bool AskPassword(const std::string& Caption, const std::string& Prompt, TSecretBytes& Password) override;
  int Select(const TSelectionRequest& Request) override;
  void Error(const std::string& Text) override;
};
