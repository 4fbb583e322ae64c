/*
 * Runs LoadZipArchives with the engine's query: password requests go straight to Query.Password,
 * while each scan callback first opens the status window if it is not yet open, so a question
 * asked before any callback comes without it.
 */
#include "restore/engine/ZipLoadJob.h"

#include "restore/RestoreTexts.h"
#include "restore/RestoreTranslate.h"

TZipLoadResult RunZipLoad(const TZipLoadSettings& Settings, TFileTransferList& List, TRestoreQuery& Query,
                          const std::function<bool()>& Stopped, TSecretBytes& Password) {
  bool shown = false;
  const auto show = [&] {
    if (shown) return;
    Query.StatusShow(TrRestore("Scanning zip archive"), "", true);
    shown = true;
  };
  const auto stopped = [&] { return Stopped() || Query.StatusStopped(); };
  TScanCallbacks callbacks;
  callbacks.Stopped = [&] {
    show();
    return stopped();
  };
  callbacks.Status = [&](const std::string& Text) {
    show();
    Query.StatusText(Text);
  };
  callbacks.Counter = [&](size_t Found) {
    show();
    Query.StatusInfo(TrRestore("Found: ") + FileCountText(Found));
  };
  TZipLoadResult r = LoadZipArchives(
      Settings, Password, [&Query](const TPasswordRequest& Request) { return Query.Password(Request); }, callbacks,
      List);
  // Only a shown window is checked again: a load that reached zlLoaded while stopped becomes
  // zlStopped with its list emptied, and the window is closed only if it was opened.
  if (r.Status == zlLoaded && shown && stopped()) {
    r.Status = zlStopped;
    r.Message = TrRestore("Canceled by user");
    List.Clear();
  }
  if (shown) Query.StatusClose();
  return r;
}
