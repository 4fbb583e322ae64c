#pragma once
// The per-user and system folders the tools put settings, logs and task
// files into. Paths come without a trailing slash; empty when unknown.
#include <string>

enum class TSpecialFolder {
  AppData,            // $XDG_CONFIG_HOME (~/.config)
  LocalAppData,       // $XDG_DATA_HOME (~/.local/share)
  Documents,          // XDG_DOCUMENTS_DIR of user-dirs.dirs (~/Documents)
  Desktop,            // XDG_DESKTOP_DIR of user-dirs.dirs (~/Desktop)
  Profile,            // $HOME
  Favorites,          // no Linux counterpart: the documents folder
  ProgramFiles,       // /usr/bin
  ProgramFilesCommon, // /usr/share
  CommonAppData,      // /etc
  Windows,            // /
  System              // /usr/bin
};

std::string SpecialFolder(TSpecialFolder folder);

// Full path of the running executable, empty when it cannot be read.
std::string ExecutablePath();

// The machine runs a 64-bit kernel.
bool IsWin64();
// IsWin64() and this process is itself 64-bit.
bool Is64BitProcess();
