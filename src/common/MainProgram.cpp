/*
 * Builds the main program's command line from a TMainProgramCall and turns the program's exit
 * codes into translated messages. The command line is formed by appending, in a fixed order, only
 * the switches that are set, followed by the task files.
 */
#include "common/MainProgram.h"

#include "common/base/SafeFormat.h"
#include "common/base/Translate.h"

std::string MainProgramCommandLine(const std::string& ProgramPath, const TMainProgramCall& Call) {
  std::string s = QuoteIfBlank(ProgramPath);
  // Each helper appends only set values. The order of the calls below fixes the order of the
  // switches on the command line.
  auto text = [&s](const char* name, const std::string& value) {
    if (!value.empty()) s += OptionValueText(name, value);
  };
  auto number = [&s](const char* name, const std::optional<int>& value) {
    if (value) s += OptionValueText(name, *value);
  };
  auto flag = [&s](const char* name, bool on) {
    if (on) s += OptionText(name);
  };
  text("startapp", Call.StartApp);
  text("prompt", Call.Prompt);
  number("wait", Call.Wait);
  text("ini", Call.Ini);
  text("logdir", Call.LogDir);
  flag("hide", Call.Hide);
  flag("nosound", Call.NoSound);
  flag("elevate", Call.Elevate);
  flag("force", Call.Force);
  flag("noaction", Call.NoAction);
  number("delay", Call.Delay);
  number("xinst", Call.XInst);
  flag("edit", Call.Edit);
  text("mode", Call.Mode);
  text("backupdir", Call.BackupDir);
  flag("parallel", Call.Parallel);
  text("suspend", Call.Suspend);
  text("end", Call.End);
  number("erractions", Call.ErrActions);
  number("logmode", Call.LogMode);
  // Task files come after all switches, and empty names are dropped.
  for (const auto& f : Call.TaskFiles)
    if (!f.empty()) s += " " + QuoteIfBlank(f);
  return s;
}

std::string ExitCodeMessage(int ExitCode) {
  const char* text;
  switch (ExitCode) {
    case 0: return {};
    // N_ only marks the text; TrUnits translates it at the return.
    case 1: text = N_("Task not found"); break;
    case 2: text = N_("Destination path not found"); break;
    case 3: text = N_("Source directory not found"); break;
    case 4: text = N_("Errors during backup"); break;
    case 5: text = N_("The backup was aborted by the user or due to an error"); break;
    case 6: text = N_("Invalid task configuration"); break;
    // Every other code, negative ones included, gets this text.
    default: text = N_("Unexpected error"); break;
  }
  // The "!" is added after translation, so the catalogue entries hold the text without it.
  return TrUnits(text) + "!";
}

std::string NotFoundOnSystemMessage(const std::string& FileName) {
  // FileName is passed as an argument rather than built into the format text.
  return SafeFormat(TrUnits("\"%s\" not found on this system!"), {FileName});
}
