/*
 * Reads and writes the starter's settings file: LocateStarterIni finds it from the ini switch or
 * the settings folder, LoadStarterSettings turns [Config] and the numbered [TaskNN] sections into
 * TStarterSettings, and SaveStarterSettings writes them back. ReadGroup and WriteGroup use the
 * same keys, and both take their section name from GroupSection, so a saved group reads back with
 * the same fields. The exception is entries whose task file has since disappeared. Passwords pass
 * through StorePassword and LoadPassword, so the file holds only their stored form.
 * LocateStarterIni can change the shared SettingsDir, so it has to run before anything that uses
 * that folder.
 */
#include "starter/StarterSettings.h"

#include "common/ProcessValues.h"
#include "common/ProductHelpers.h"
#include "common/fs/FileUtils.h"
#include "common/fs/PathUtils.h"
#include "starter/StarterPasswords.h"

#include <cstdio>
#include <filesystem>

namespace {
constexpr const char* Config = "Config";

// Zero-padded to at least two digits: 3 gives "03" and 12 gives "12", while 100 gives "100"
// because %02d sets only a minimum width.
std::string TwoDigits(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

TTaskProperties ReadGroup(const TMemIniFile& ini, int i) {
  const std::string sec = GroupSection(i);
  TTaskProperties g(ini.ReadString(sec, "Description", sec));
  g.Index = i;
  g.AltLogDir = ini.ReadString(sec, "LogDirectory", "");
  g.User = ini.ReadString(sec, "Username", "");
  g.Pwd = LoadPassword(ini.ReadString(sec, "Password", ""));
  // A group without a stored password always prompts, even when the file says
  // PasswordPrompt=false, so PwdPrompt stays true while Pwd is empty.
  g.PwdPrompt = ini.ReadBool(sec, "PasswordPrompt", true) || g.Pwd.Empty();
  g.NoSplash = ini.ReadBool(sec, "NoSplash", false);
  g.PlaySound = ini.ReadBool(sec, "PlaySound", true);
  g.ParProc = ini.ReadBool(sec, "Parallel", false);
  g.RunAs = ini.ReadBool(sec, "RunAs", false);
  g.StartDelay = ini.ReadInteger(sec, "StartDelay", 0);
  g.Delay = ini.ReadInteger(sec, "WaitTime", 5);
  g.Status = ini.ReadInteger(sec, "StatusWindow", swCloseAutomatically);
  const int count = ini.ReadInteger(sec, "Count", 0);
  // Keys run from TaskFile00 to TaskFile<Count-1>. Empty values are skipped, so positions in the
  // resulting list can differ from the key numbers.
  for (int n = 0; n < count; ++n) {
    std::string file = ini.ReadString(sec, "TaskFile" + TwoDigits(n), "");
    if (file.empty()) continue;
    // A leading '#' marks a disabled entry: "#/b/x.job" is added as "/b/x.job", unchecked.
    const bool enabled = file[0] != '#';
    if (!enabled) file.erase(0, 1);
    // Task files that are gone disappear silently.
    if (FileExists(file)) g.AddTask(file, enabled);
  }
  return g;
}

// The group is taken by reference because an empty name is replaced by the section name in the
// caller's group as well.
void WriteGroup(TMemIniFile& ini, int i, TTaskProperties& g) {
  const std::string sec = GroupSection(i);
  // Erasing first removes keys left from a longer earlier list, such as TaskFile05 when only three
  // entries remain.
  ini.EraseSection(sec);
  if (g.Desc.empty()) g.Desc = sec;
  ini.WriteString(sec, "Description", g.Desc);
  ini.WriteString(sec, "LogDirectory", g.AltLogDir);
  ini.WriteString(sec, "Username", g.User);
  ini.WriteString(sec, "Password", StorePassword(g.Pwd));
  ini.WriteBool(sec, "PasswordPrompt", g.PromptsForPassword());
  ini.WriteBool(sec, "NoSplash", g.NoSplash);
  ini.WriteBool(sec, "PlaySound", g.PlaySound);
  ini.WriteBool(sec, "Parallel", g.ParProc);
  ini.WriteBool(sec, "RunAs", g.RunAs);
  ini.WriteInteger(sec, "StartDelay", g.StartDelay);
  ini.WriteInteger(sec, "WaitTime", g.Delay);
  ini.WriteInteger(sec, "StatusWindow", g.Status);
  ini.WriteInteger(sec, "Count", g.Count());
  // A disabled entry is written with a '#' in front, the inverse of the parsing in ReadGroup.
  for (int n = 0; n < g.Count(); ++n)
    ini.WriteString(sec, "TaskFile" + TwoDigits(n), (g.IsChecked(n) ? "" : "#") + g.TaskFile(n));
}
}  // namespace

std::string GroupSection(int I) { return "Task" + TwoDigits(I); }

TStarterIniLocation LocateStarterIni(const std::string& IniSwitch) {
  TStarterIniLocation loc;
  if (IniSwitch.empty()) {
    std::string dir = SettingsDir;
    // A settings folder that is unset or cannot be created falls back to the program folder.
    if (dir.empty() || !ForceDirectories(dir)) dir = AppPath;
    // Stored with a trailing delimiter so that file names can be appended directly, here and
    // elsewhere.
    SettingsDir = WithTrailingDelimiter(dir);
    loc.IniName = SettingsDir + StarterIniFileName;
    MigrateSettingsFile(loc.IniName);
  } else {
    std::string value = ExpandPathPlaceholders(IniSwitch);
    if (IsAbsolutePath(value)) {
      value = std::filesystem::path(value).lexically_normal().string();
      // A value such as "/data/cfg" (no extension) is treated as a folder and completed with the
      // default file name.
      if (IsPathDelimiter(value.back()) || ExtractFileExt(value).empty())
        value = CompletePath(value, StarterIniFileName, "ini");
      loc.IniName = value;
      loc.AIniPath = ExtractFilePath(value);
      // Later users of the settings folder then work in the folder of the named file.
      SettingsDir = loc.AIniPath;
    } else {
      // A relative value is resolved against the program folder, not the working directory;
      // SettingsDir and AIniPath stay untouched.
      loc.IniName = CompletePath(AppPath, value, "ini");
    }
  }
  // The log file always sits beside the settings file, wherever that was found.
  loc.LogName = ExtractFilePath(loc.IniName) + StarterLogFileName;
  return loc;
}

TStarterSettings LoadStarterSettings(const TMemIniFile& Ini, const std::string& LastTaskGiven) {
  TStarterSettings s;
  s.Top = Ini.ReadInteger(Config, "Top", -1);
  s.Left = Ini.ReadInteger(Config, "Left", -1);
  // A group named on the command line overrides the stored one.
  s.LastTask = LastTaskGiven.empty() ? Ini.ReadString(Config, "LastTask", "") : LastTaskGiven;
  // Without a LastDir key, the folder part of LastTask is used.
  s.LastDir = Ini.ReadString(Config, "LastDir", ExtractFilePath(s.LastTask));
  const int count = Ini.ReadInteger(Config, "TaskCount", 0);
  for (int i = 0; i < count; ++i) s.Groups.push_back(ReadGroup(Ini, i));
  // Defaults to the first group; the loop below then needs an exact, case-sensitive name match,
  // unlike FindGroup.
  s.TaskIndex = s.Groups.empty() ? -1 : 0;
  for (size_t i = 0; i < s.Groups.size(); ++i)
    if (s.Groups[i].Desc == s.LastTask) {
      s.TaskIndex = static_cast<int>(i);
      break;
    }
  return s;
}

TStarterSettings LoadStarterSettings(const std::string& IniName, const std::string& LastTaskGiven) {
  // The ini object is a temporary that lives until the settings have been read from it.
  return LoadStarterSettings(*TUnicodeIniFile::CreateForRead(IniName), LastTaskGiven);
}

void SaveStarterSettings(const std::string& IniName, TStarterSettings& Settings,
                         const std::function<void(TMemIniFile&)>& WriteMore) {
  auto ini = TUnicodeIniFile::CreateForWrite(IniName);
  ini->EraseSection("Global");  // left over from older versions
  const TFileVersionInfo& v = ProgramVersionInfo;
  ini->WriteProgramInfo("Program", v.InternalName.empty() ? std::string("AvStarter") : v.InternalName);
  ini->WriteProgramInfo("Version", v.Version);
  ini->WriteInteger(Config, "Top", Settings.Top);
  ini->WriteInteger(Config, "Left", Settings.Left);
  ini->WriteInteger(Config, "Height", Settings.Height);
  ini->WriteInteger(Config, "Width", Settings.Width);
  // The hook runs before LastTask and the groups are written but before Save, so its sections go
  // into the same write.
  if (WriteMore) WriteMore(*ini);
  ini->WriteString(Config, "LastTask", Settings.LastTask);
  ini->WriteString(Config, "LastDir", Settings.LastDir);
  ini->WriteInteger(Config, "TaskCount", static_cast<int>(Settings.Groups.size()));
  // Sections beyond the count stay; TaskCount keeps them from being read.
  for (size_t i = 0; i < Settings.Groups.size(); ++i)
    WriteGroup(*ini, static_cast<int>(i), Settings.Groups[i]);
  // The file is written here, after all sections are in place.
  ini->Save();
}
