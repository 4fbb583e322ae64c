/*
 * Unattended answers: every password request clears the password and refuses, every selection
 * returns -1, and errors print to standard error.
 */
#include "starter/BatchQuery.h"

#include <cstdio>

bool TBatchQuery::AskPassword(const std::string&, const std::string&, TSecretBytes& Password) {
  Password.Clear();
  return false;
}

int TBatchQuery::Select(const TSelectionRequest&) { return -1; }

void TBatchQuery::Error(const std::string& Text) {
  std::fprintf(stderr, "AvStarter: %s\n", Text.c_str());
  std::fflush(stderr);
}
