/*
 * Converts between a shortcut's option text and the dialog fields. ParseShortcutOptions reads the
 * prompt, end, suspend and hide switches into TShortcutOptions and keeps other switches in Other,
 * and BuildShortcutOptions writes the fields back as switch text. ShortcutArguments and
 * PlanerLauncher turn a schedule name and options into a desktop launcher. The two tables are
 * indexed by TShortcutStatus and TShortcutAction values, so their order must match those enums.
 */
#include "planer/ShortcutOptions.h"
#include "common/CommandLine.h"
#include "common/CommandLineText.h"
#include "common/base/StrUtils.h"
#include "common/fs/PathUtils.h"
#include <iterator>

namespace {
// Index is the TShortcutStatus value: ssCloseAuto maps to "delay" and ssShowOnErrors to "silent".
const char* const PromptValues[] = {"quiet", "delay", "wait", "error", "silent"};
// The switch of each action, in list order (none for "None").
const char* const ActionSwitches[] = {"", "suspend:standby", "suspend:hibernate", "end:logoff", "end:restart",
                                      "end:shutdown", "end:lockdown", "end:hybrid"};

// The action whose switch is Keyword ":" Value, or -1.
int ActionOf(const std::string& Keyword, const std::string& Value) {
  // Starts at 1, so the empty entry for scNone never matches; the whole "keyword:value" is
  // compared without regard to case.
  for (int i = 1; i < int(std::size(ActionSwitches)); ++i)
    if (SameText(ActionSwitches[i], Keyword + ":" + Value)) return i;
  return -1;
}
}  // namespace

TShortcutOptions ParseShortcutOptions(const std::string& Options) {
  TShortcutOptions f;
  for (const std::string& word : SplitCommandLine(Options)) {
    if (!IsSwitch(word)) continue;
    const std::string sw = word.substr(1);
    const size_t colon = sw.find(':');
    if (colon != std::string::npos) {
      const std::string key = sw.substr(0, colon), value = sw.substr(colon + 1);
      if (OptionMatches(key, "prompt")) {
        // quiet, wait, error and delay select their item; any other value is dropped.
        for (int item : {ssNotVisible, ssWaitPrompt, ssWaitOnErrors, ssCloseAuto})
          if (SameText(value, PromptValues[item])) f.Status = item;
        continue;
      }
      int action = -1;
      if (OptionMatches(key, "end"))
        action = ActionOf("end", value);
      else if (OptionMatches(key, "suspend"))
        action = ActionOf("suspend", value);
      // An end or suspend switch with an unknown value, and any other switch with a colon, falls
      // through and is kept in Other.
      if (action >= 0) {
        f.Action = action;
        continue;
      }
    } else if (OptionMatches(sw, "hide")) {
      f.NoSplash = true;
      continue;
    }
    // Only the first character is replaced, so a switch typed with '-' is kept with '/'; example:
    // -logmode:1 becomes " /logmode:1".
    f.Other += " " + QuoteIfBlank("/" + sw);
  }
  return f;
}

std::string BuildShortcutOptions(const TShortcutOptions& f) {
  std::string s = std::string(" /prompt:") + PromptValues[f.Status];
  if (f.Parallel) s += " /parallel";
  if (f.NoSplash) s += " /hide";
  // /noaction is written only when the action may not be changed and the run is not parallel.
  if (!f.ActionChangeable && !f.Parallel) s += " /noaction";
  // Example: Action scRestart adds " /end:restart".
  if (f.Action > scNone) s += std::string(" /") + ActionSwitches[f.Action];
  if (f.ErrActions != 0) s += " /erractions:" + std::to_string(f.ErrActions);
  return s + f.Other;
}

std::string ShortcutBaseName(const std::string& ScheduleName) {
  return RemoveExtension(ExtractFileName(ScheduleName));
}

std::string ShortcutArguments(const std::string& ScheduleName, const std::string& Options) {
  std::string quoted = "\"";
  // Example: the name a"b becomes "a""b" in quotes, followed by the options and " /interactive".
  for (char c : ScheduleName) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"" + Options + " /interactive";
}

TDesktopLauncher PlanerLauncher(const std::string& ShortcutName, const std::string& Program,
                                const std::string& ScheduleName, const std::string& Options,
                                const std::string& Description, const std::string& WorkDir) {
  TDesktopLauncher l;
  l.Name = ShortcutName;
  l.Program = Program;
  // The built text is split again into single arguments with the same splitter the parser uses.
  l.Arguments = SplitCommandLine(ShortcutArguments(ScheduleName, Options));
  l.Icon = "arcavo-avplaner";
  l.WorkDir = WorkDir;
  l.Comment = Description;
  return l;
}
