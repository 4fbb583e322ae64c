// Placeholders for folders in paths given on the command line.
#include "common/Placeholders.h"
#include "common/ProcessValues.h"
#include "common/base/StrUtils.h"
#include "platform/SpecialFolders.h"
#include "platform/SystemInfo.h"

#include <functional>
#include <utility>

namespace {

// A lone "/" is kept because of the size check, while "/home/u//" becomes "/home/u".
std::string NoTrailingDelimiter(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string Folder(TSpecialFolder which) { return NoTrailingDelimiter(SpecialFolder(which)); }

// An unset or empty variable falls back to the special folder.
std::string EnvOr(const char* name, TSpecialFolder fallback) {
  const std::string value = GetEnv(name);
  return value.empty() ? Folder(fallback) : NoTrailingDelimiter(value);
}

}  // namespace

std::string ExpandPathPlaceholders(const std::string& Text) {
  using Value = std::function<std::string()>;
  // Entries are tried from top to bottom on the text as already replaced. Each value is computed
  // only when its name is found, so folders and user or computer names are looked up only when
  // needed. Because the closing '%' is part of every name, "%user%" never matches inside
  // "%username%". %public% has no fallback and becomes empty when PUBLIC is unset.
  const std::pair<const char*, Value> table[] = {
      {"%perspath%", [] { return Folder(TSpecialFolder::Documents); }},
      {"%apppath%", [] { return Folder(TSpecialFolder::AppData); }},
      {"%appdata%", [] { return Folder(TSpecialFolder::AppData); }},
      {"%localappdata%", [] { return Folder(TSpecialFolder::LocalAppData); }},
      {"%profile%", [] { return Folder(TSpecialFolder::Profile); }},
      {"%userprofile%", [] { return Folder(TSpecialFolder::Profile); }},
      {"%desktop%", [] { return Folder(TSpecialFolder::Desktop); }},
      {"%favorites%", [] { return Folder(TSpecialFolder::Favorites); }},
      {"%progfiles%", [] { return Folder(TSpecialFolder::ProgramFiles); }},
      {"%progpath%", [] { return NoTrailingDelimiter(ProgramDir); }},
      {"%username%", [] { return UserName(); }},
      {"%user%", [] { return UserName(); }},
      {"%computername%", [] { return ComputerName(); }},
      {"%computer%", [] { return ComputerName(); }},
      // The folder shared by all users: the environment's, else the system's.
      {"%allusersprofile%", [] { return EnvOr("ALLUSERSPROFILE", TSpecialFolder::CommonAppData); }},
      {"%programdata%", [] { return EnvOr("ALLUSERSPROFILE", TSpecialFolder::CommonAppData); }},
      {"%public%", [] { return NoTrailingDelimiter(GetEnv("PUBLIC")); }},
      {"%programfiles%", [] { return EnvOr("ProgramW6432", TSpecialFolder::ProgramFiles); }},
      {"%commonprogramfiles%", [] { return EnvOr("CommonProgramW6432", TSpecialFolder::ProgramFilesCommon); }},
      {"%programfiles(x86)%", [] { return EnvOr("ProgramFiles(x86)", TSpecialFolder::ProgramFiles); }},
      {"%commonprogramfiles(x86)%",
       [] { return EnvOr("CommonProgramFiles(x86)", TSpecialFolder::ProgramFilesCommon); }},
  };
  std::string r = Text;
  // Returns at once when no placeholder can be present, and skips building any value.
  if (r.find('%') == std::string::npos) return r;
  for (const auto& [name, value] : table)
    if (FindText(r, name) != std::string::npos) r = ReplaceText(r, name, value());
  return r;
}
