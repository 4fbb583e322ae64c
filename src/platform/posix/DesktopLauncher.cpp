/*
 * Writes a desktop launcher file for a program, by default into the user's desktop folder.
 * DesktopLauncherText builds the [Desktop Entry] text. WriteDesktopLauncher creates the folder,
 * writes the file atomically and makes it executable. When gio is found on PATH, it also marks the
 * file trusted through the given runner or RunCommand. Failures return an errno-style code, and
 * the result of the gio step is ignored.
 */
#include "platform/DesktopLauncher.h"

#include "common/base/AtomicFile.h"
#include "platform/DesktopEntry.h"
#include "platform/SpecialFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
// Upper bound for the gio call, in milliseconds.
constexpr int GioTimeoutMs = 10000;

// gio is optional: look it up ourselves so that a missing one is no error.
bool GioInstalled() {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string dirs = path;
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(start, end - start);
    // Empty PATH entries are skipped rather than taken as the current directory.
    if (!dir.empty() && access((dir + "/gio").c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}
}  // namespace

std::string DesktopLauncherPath(const std::string& Name) {
  const std::string desktop = SpecialFolder(TSpecialFolder::Desktop);
  // Without a desktop folder there is no path, and callers get the empty string.
  if (desktop.empty()) return {};
  return desktop + "/" + Name + ".desktop";
}

std::string DesktopLauncherText(const TDesktopLauncher& Launcher) {
  // Exec gets the program followed by the arguments, quoted by DesktopExecValue.
  std::vector<std::string> argv{Launcher.Program};
  argv.insert(argv.end(), Launcher.Arguments.begin(), Launcher.Arguments.end());
  std::string t = "[Desktop Entry]\nType=Application\nVersion=1.4\n";
  t += "Name=" + DesktopEntryString(Launcher.Name) + "\n";
  if (!Launcher.Comment.empty()) t += "Comment=" + DesktopEntryString(Launcher.Comment) + "\n";
  if (!Launcher.Icon.empty()) t += "Icon=" + DesktopEntryString(Launcher.Icon) + "\n";
  t += "Exec=" + DesktopExecValue(argv) + "\n";
  if (!Launcher.WorkDir.empty()) t += "Path=" + DesktopEntryString(Launcher.WorkDir) + "\n";
  t += "Terminal=false\n";
  return t;
}

int WriteDesktopLauncher(const std::string& Path, const TDesktopLauncher& Launcher, const TCommandRunner& Runner) {
  std::error_code ec;
  const fs::path folder = fs::path(Path).parent_path();
  if (!folder.empty()) {
    fs::create_directories(folder, ec);
    if (ec) return ec.value();
  }
  // A non-zero code from the write is returned as is, before the mode is changed.
  if (int rc = AtomicWriteFile(Path, DesktopLauncherText(Launcher))) return rc;
  // File managers start only launchers that are executable.
  if (chmod(Path.c_str(), 0755) != 0) return errno;
  if (GioInstalled()) {
    const std::vector<std::string> argv{"gio", "set", Path, "metadata::trusted", "true"};
    // When a Runner is given it is used instead of RunCommand; the command's outcome does not
    // change the result.
    std::string out;
    // Without a running GVfs the mark is refused; the launcher still works
    // once the user allows it.
    if (Runner) Runner(argv, out);
    else RunCommand(argv, out, GioTimeoutMs);
  }
  // Reaching here means the file is written and executable, whether or not gio was there.
  return 0;
}
