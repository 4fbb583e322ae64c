/*
 * Plugs the starter's password storage into the shared mail settings code and builds the hook that
 * mails an unattended run's log.
 */
#include "starter/StarterMail.h"

#include "common/base/IniFileUtils.h"
#include "starter/StarterPasswords.h"
#include "starter/mail/ErrorMail.h"

TPasswordCodec StarterPasswordCodec() {
  return {[](const std::string& Plain) { return StorePassword(TSecretBytes(Plain)); },
          [](const std::string& Stored) { return LoadPassword(Stored).Bytes(); }};
}

TMailData LoadStarterMailData(const TMemIniFile& Ini) {
  TMailData d = DefaultMailData();
  ReadMailData(Ini, StarterPasswordCodec(), d);
  return d;
}

void SaveStarterMailData(TMemIniFile& Ini, const TMailData& Data) {
  WriteMailData(Ini, StarterPasswordCodec(), Data);
}

std::function<void(const std::vector<std::string>&, int)> ErrorMailHook(const TMailData& Data) {
  if (!Data.Enabled) return {};
  // The lambda holds its own copy of Data, so later changes to the caller's settings do not reach
  // it; runs without errors send nothing.
  return [Data](const std::vector<std::string>& LogList, int ErrCount) {
    if (ErrCount > 0) MailRunReport(Data, static_cast<unsigned>(ErrCount), LogList);
  };
}
