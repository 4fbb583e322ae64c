/*
 * Writes a launcher for one schedule to the desktop folder, asking before overwriting and showing
 * any failure in a message window.
 */
#include "planer/ui/PlanerShortcut.h"
#include "common/base/SafeFormat.h"
#include "common/ui/ShowMessageDlg.h"
#include "planer/PlanerTranslate.h"
#include "planer/ShortcutOptions.h"
#include "platform/SpecialFolders.h"
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

bool CreatePlanerShortcut(const std::string& ShortcutName, const std::string& ScheduleName,
                          const std::string& Options, const std::string& Description, const std::string& WorkDir) {
  const std::string path = DesktopLauncherPath(ShortcutName);
  std::error_code ec;
  // exists() uses the error_code form, so a path it cannot check counts as absent instead of
  // throwing. The user's No ends the call without writing.
  if (!path.empty() && std::filesystem::exists(path, ec) &&
      !ConfirmText(QString::fromStdString(
          SafeFormat(TrPlaner("Replace existing desktop shortcut: %s?"), {ShortcutName}))))
    return false;
  // An unknown desktop folder is reported as ENOENT, which gives the same error message as a
  // failed write.
  const int rc = path.empty() ? ENOENT
                              : WriteDesktopLauncher(path, PlanerLauncher(ShortcutName, ExecutablePath(), ScheduleName,
                                                                          Options, Description, WorkDir));
  if (rc != 0) {
    ShowErrorText(QString::fromStdString(TrPlaner("Error creating desktop shortcut!") + "\r\n" + std::strerror(rc)));
    return false;
  }
  return true;
}
