/*
 * Settles whether windows use the dark style. DecideStyle turns the dark switch and the shared
 * configuration into a decision, and UseDarkStyle asks the desktop only when that decision is
 * System. The desktop is queried through external commands run by a replaceable runner: first the
 * settings portal over gdbus, then gsettings.
 */
#include "common/DarkMode.h"

#include "common/CommandLine.h"
#include "common/base/IniFileUtils.h"

#include <cctype>

namespace {
// Each helper command is given at most this many milliseconds by RunCommand.
constexpr int HelperTimeoutMs = 1500;

TCommandRunner& CustomRunner() {
  static TCommandRunner runner;
  return runner;
}

bool DefaultRunner(const std::vector<std::string>& argv, std::string& output) {
  return RunCommand(argv, output, HelperTimeoutMs);
}

// The portal answers "(<<uint32 1>>,)" (or "(<uint32 1>,)").
bool ParsePortalScheme(const std::string& out, unsigned& value) {
  const size_t p = out.find("uint32");
  if (p == std::string::npos) return false;
  size_t i = p + 6;
  while (i < out.size() && out[i] == ' ') ++i;
  if (i >= out.size() || !std::isdigit(static_cast<unsigned char>(out[i]))) return false;
  value = 0;
  // Digits stop being added once the value reaches 1000, so a long run of digits cannot overflow;
  // such a value is not 1 anyway.
  while (i < out.size() && std::isdigit(static_cast<unsigned char>(out[i])) && value < 1000)
    value = value * 10 + static_cast<unsigned>(out[i++] - '0');
  return true;
}
}  // namespace

bool IsSystemDarkMode(const TCommandRunner& Run) {
  std::string out;
  if (Run({"gdbus", "call", "--session", "--timeout", "1", "--dest", "org.freedesktop.portal.Desktop",
           "--object-path", "/org/freedesktop/portal/desktop", "--method",
           "org.freedesktop.portal.Settings.Read", "org.freedesktop.appearance", "color-scheme"},
          out)) {
    unsigned scheme = 0;
    // A portal reply without a readable number falls through to gsettings, and so does a failed
    // call.
    if (ParsePortalScheme(out, scheme)) return scheme == 1;
  }
  out.clear();
  if (Run({"gsettings", "get", "org.gnome.desktop.interface", "color-scheme"}, out))
    return out.find("prefer-dark") != std::string::npos;
  return false;
}

bool IsSystemDarkMode() {
  const TCommandRunner& custom = CustomRunner();
  // An empty custom runner tests false, so the default runner, which runs the real commands, is
  // used.
  return IsSystemDarkMode(custom ? custom : TCommandRunner(DefaultRunner));
}

void SetDarkModeCommandRunner(TCommandRunner Run) { CustomRunner() = std::move(Run); }

TStyleDecision DecideStyle(bool DarkSwitch, const std::string& SharedConfigFile) {
  if (DarkSwitch) return TStyleDecision::Dark;
  if (!SharedConfigFile.empty() && ReadBoolFromFile(SharedConfigFile, "Config", "DarkMode", false))
    return TStyleDecision::System;
  return TStyleDecision::Light;
}

bool UseDarkStyle(TStyleDecision Decision) {
  switch (Decision) {
    case TStyleDecision::Dark: return true;
    case TStyleDecision::System: return IsSystemDarkMode();
    case TStyleDecision::Light: break;
  }
  return false;
}

bool DarkSwitchGiven() {
  for (const std::string& arg : ProgramArguments()) {
    // A bare "/" or "-" is skipped because its empty remainder would match every keyword.
    if (!IsSwitch(arg) || arg.size() < 2) continue;
    // Only a switch without ':' counts, and any prefix matches, so "/d" and "-dar" both ask for
    // the dark style.
    if (arg.find(':') == std::string::npos && OptionMatches(arg.substr(1), "dark")) return true;
  }
  return false;
}
