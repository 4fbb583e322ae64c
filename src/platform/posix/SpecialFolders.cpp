/*
 * Maps folder kinds to Linux paths. Per-user folders come from HOME or the password entry, the XDG
 * base-directory variables and the user-dirs.dirs file, while system folders are fixed paths. Also
 * reports the running executable's path from /proc/self/exe and whether the machine and the
 * process are 64-bit. Results carry no trailing slash except "/" itself, and an empty string means
 * the folder could not be determined.
 */
#include "platform/SpecialFolders.h"

#include "platform/SystemInfo.h"

#include <cstring>
#include <fstream>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

namespace {

std::string WithoutTrailingSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

std::string HomeFolder() {
  // The password entry for the effective uid is consulted only when HOME is unset or empty.
  std::string home = GetEnv("HOME");
  if (home.empty()) {
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* res = nullptr;
    if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &res) == 0 && res && res->pw_dir)
      home = res->pw_dir;
  }
  return WithoutTrailingSlash(home);
}

// XDG base folders: the variable when it holds an absolute path (relative
// values are invalid and ignored), else the default below home.
std::string XdgFolder(const char* var, const char* homeRelative) {
  std::string v = GetEnv(var);
  // Example: with XDG_CONFIG_HOME unset or set to "cfg" and HOME set to /home/a, the result is
  // /home/a/.config.
  if (!v.empty() && v[0] == '/') return WithoutTrailingSlash(v);
  std::string home = HomeFolder();
  return home.empty() ? std::string() : home + "/" + homeRelative;
}

// One entry of user-dirs.dirs: NAME="$HOME/sub" or NAME="/abs/path",
// shell-quoted; only $HOME is expanded, as xdg-user-dirs does.
std::string UserDir(const char* name, const char* fallback) {
  std::string home = HomeFolder();
  std::string config = XdgFolder("XDG_CONFIG_HOME", ".config");
  std::string result;
  if (!config.empty()) {
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    const std::string prefix = std::string(name) + "=";
    while (std::getline(in, line)) {
      // Leading blanks are skipped, and the whole "NAME=" prefix must match, so comments and other
      // entries are passed over.
      size_t start = line.find_first_not_of(" \t");
      if (start == std::string::npos || line.compare(start, prefix.size(), prefix) != 0) continue;
      std::string v = line.substr(start + prefix.size());
      while (!v.empty() && (v.back() == '\r' || v.back() == ' ' || v.back() == '\t')) v.pop_back();
      // After trailing blanks and CR are trimmed, the value must be enclosed in double quotes, or
      // the line is skipped.
      if (v.size() < 2 || v.front() != '"' || v.back() != '"') continue;
      v = v.substr(1, v.size() - 2);
      std::string unescaped;
      for (size_t i = 0; i < v.size(); ++i) {
        // A backslash keeps the character after it, and a lone trailing backslash is kept as is.
        if (v[i] == '\\' && i + 1 < v.size()) ++i;
        unescaped += v[i];
      }
      // Example: "$HOME/Work" gives /home/a/Work and "$HOME" alone gives /home/a, while "$HOMEX/a"
      // is not expanded and is then rejected as relative.
      if (unescaped.rfind("$HOME", 0) == 0 && (unescaped.size() == 5 || unescaped[5] == '/')) {
        if (home.empty()) continue;
        unescaped = home + unescaped.substr(5);
      } else if (unescaped.empty() || unescaped[0] != '/') {
        continue;  // relative paths are not allowed there
      }
      result = WithoutTrailingSlash(unescaped);  // the last assignment wins, as in the shell
    }
  }
  // Example: with no usable entry for the desktop, the result is /home/a/Desktop.
  if (result.empty() && !home.empty()) result = home + "/" + fallback;
  return result;
}

}  // namespace

std::string SpecialFolder(TSpecialFolder folder) {
  switch (folder) {
    case TSpecialFolder::AppData: return XdgFolder("XDG_CONFIG_HOME", ".config");
    case TSpecialFolder::LocalAppData: return XdgFolder("XDG_DATA_HOME", ".local/share");
    case TSpecialFolder::Documents: return UserDir("XDG_DOCUMENTS_DIR", "Documents");
    case TSpecialFolder::Desktop: return UserDir("XDG_DESKTOP_DIR", "Desktop");
    case TSpecialFolder::Profile: return HomeFolder();
    // Linux desktops have no favourites folder; documents is the nearest place.
    case TSpecialFolder::Favorites: return UserDir("XDG_DOCUMENTS_DIR", "Documents");
    // These are fixed paths that do not depend on the environment.
    case TSpecialFolder::ProgramFiles: return "/usr/bin";
    case TSpecialFolder::ProgramFilesCommon: return "/usr/share";
    case TSpecialFolder::CommonAppData: return "/etc";
    case TSpecialFolder::Windows: return "/";
    case TSpecialFolder::System: return "/usr/bin";
  }
  return {};
}

std::string ExecutablePath() {
  std::vector<char> buf(4096);
  for (;;) {
    // readlink does not add a terminator, and a result that fills the whole buffer may be
    // truncated, so the buffer is doubled and the read retried.
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return {};
    if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<size_t>(n));
    buf.resize(buf.size() * 2);
  }
}

bool IsWin64() {
  utsname u{};
  // If uname fails, the pointer size of this build decides.
  if (uname(&u) != 0) return sizeof(void*) == 8;
  // 64-bit machine names carry "64" (x86_64, aarch64, ppc64le, riscv64, ...)
  // except these two.
  return std::strstr(u.machine, "64") != nullptr || std::strcmp(u.machine, "s390x") == 0 ||
         std::strcmp(u.machine, "alpha") == 0;
}

// A 32-bit build running on a 64-bit machine gives false.
bool Is64BitProcess() { return IsWin64() && sizeof(void*) == 8; }
