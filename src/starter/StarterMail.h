#pragma once
// The starter's side of the error mail: [Mail] with passwords kept as the
// starter keeps them, and the hook that mails the report of an unattended run.
#include "starter/mail/MailData.h"

#include <functional>
#include <string>
#include <vector>

class TMemIniFile;

// StorePassword / LoadPassword for the mail settings.
TPasswordCodec StarterPasswordCodec();
TMailData LoadStarterMailData(const TMemIniFile& Ini);
void SaveStarterMailData(TMemIniFile& Ini, const TMailData& Data);

// The unattended run's mail hook for Data: mails the log when Data is
// enabled and the run counted errors. Empty when mail is disabled.
std::function<void(const std::vector<std::string>& LogList, int ErrCount)> ErrorMailHook(const TMailData& Data);
