/*
 * Works out where the planner's settings file lives and turns the command line into a
 * TPlanerStartup plus the option string that is handed to the main program.
 */
#include "planer/PlanerStartup.h"
#include "common/CommandLine.h"
#include "common/CommandLineText.h"
#include "common/Placeholders.h"
#include "common/ProcessValues.h"
#include "common/ProductHelpers.h"
#include "common/fs/PathUtils.h"
#include <charconv>
#include <filesystem>
#include <system_error>

std::string DefaultPlanerIniName() {
  std::string dir = SettingsDir;
  std::error_code ec;
  // Falls back to AppPath when SettingsDir is empty or is neither an existing directory nor
  // creatable. Errors are reported through ec and do not throw.
  if (dir.empty() || (!std::filesystem::is_directory(dir, ec) && !std::filesystem::create_directories(dir, ec)))
    dir = AppPath;
  const std::string name = JoinPath(dir, ProgramName + ".ini");
  MigrateSettingsFile(name);
  return name;
}

TPlanerStartup ParsePlanerArguments(const std::vector<std::string>& Args, const std::string& DefaultIni) {
  TPlanerStartup s;
  s.IniName = DefaultIni;
  for (const std::string& arg : Args) {
    if (!IsSwitch(arg)) {
      // Each non-switch argument overwrites SchedName, so the last one wins.
      s.SchedName = arg;
      continue;
    }
    std::string sw = arg.substr(1);
    if (ReadOptionValue(sw, "ini")) {
      s.IniName = CompletePath(AppPath, ExpandPathPlaceholders(sw), "ini");
      s.UseAltIni = true;
    } else if (ReadOptionValue(sw, "delay")) {
      int n = 0;
      const auto [end, ec] = std::from_chars(sw.data(), sw.data() + sw.size(), n);
      // "/delay:12" gives 12. "/delay:", "/delay:x" and "/delay:3s" all give 5, because the whole
      // value must parse.
      s.Wait = ec == std::errc() && end == sw.data() + sw.size() ? n : 5;
    } else if (OptionMatches(sw, "interactive")) {
      s.IntAct = true;
    } else if (OptionMatches(sw, "dark")) {
      s.UseDarkMode = true;
    } else {
      // Unrecognised switches are passed on word for word, prefix included, each after a space.
      s.OtherOptions += " " + arg;
    }
  }
  return s;
}

std::string DefaultOptions(const TPlanerStartup& Startup) {
  std::string options = " /hide /logmode:1";
  // The whole "/ini:..." token is quoted when the path contains a space.
  if (Startup.UseAltIni) options += " " + QuoteIfContains("/ini:" + Startup.IniName, " ");
  return options;
}
