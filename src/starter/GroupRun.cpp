/*
 * Starts the main program for a group's checked task entries under the group's account and turns
 * its exit codes into reports. RunGroup checks the list and the password and builds the switches
 * that every start shares. It then calls RunSequential, which starts one process with all files,
 * or RunParallel, which starts one process per entry and polls them together. Report sends each
 * failure to the query at once or, unattended, into LogList and ErrCount, which grow across runs
 * until ClearLog.
 */
#include "starter/GroupRun.h"

#include "common/CommandLineText.h"
#include "common/MainProgram.h"
#include "common/base/SafeFormat.h"
#include "common/base/Translate.h"
#include "common/fs/PathUtils.h"
#include "common/fs/WinError.h"
#include "platform/Process.h"
#include "starter/StarterPasswords.h"

#include <utility>

namespace {
// Polling slice of a parallel run: one check of every instance per slice.
constexpr int PollSliceMs = 100;

// Maps the group's status-window mode to the value of the prompt switch; a status not listed, such
// as swCloseAutomatically, gives "delay".
std::string PromptMode(int status) {
  switch (status) {
    case swNone: return "quiet";
    case swAlwaysWait: return "wait";
    case swWaitOnErrors: return "error";
    case swOnlyOnErrors: return "silent";
    default: return "delay";
  }
}

std::string TaskSuffix(const std::string& file) { return " - " + Tr("Backup task") + ": " + file; }

// The result of a finished main program and the report text for it (empty
// for success).
int Interpret(uint32_t code, std::string& text) {
  // Example: code 0 gives RunOk with no text; ProgramCodeFlag plus 4 gives 4 with the "reported
  // by" text; a code without the flag is taken as a system error number and gives RunExecFailed.
  text.clear();
  if (code == 0) return RunOk;
  // With the flag set only the low byte carries the main program's own result, so a flagged 0
  // still returns RunOk with empty text.
  if (code & ProgramCodeFlag) {
    const int result = static_cast<int>(code & 0xFF);
    if (result != RunOk) text = SafeFormat(Tr("Error reported by Arcavo: %s"), {ExitCodeMessage(result)});
    return result;
  }
  text = SafeFormat(Tr("Error on executing Arcavo: %s"), {WinErrorText(static_cast<int>(code))});
  return RunExecFailed;
}

std::string StartFailedText(const EProcessError& e) { return SafeFormat(Tr("Error on starting Arcavo: %s"), {e.what()}); }
}  // namespace

std::string BuildCommonCommandLine(const TTaskProperties& Group, const TRunEnvironment& Env) {
  std::string s = QuoteIfBlank(Env.MainProgramPath) + OptionValueText("startapp", "avstarter") +
                  OptionText("prompt") + ":" + PromptMode(Group.Status);
  if (!Env.AIniPath.empty()) s += OptionValueText("ini", Env.AIniPath);
  if (!Group.AltLogDir.empty()) s += OptionValueText("logdir", Group.AltLogDir);
  if (Group.NoSplash) s += OptionText("hide");
  if (!Group.PlaySound) s += OptionText("nosound");
  if (Group.RunAs) s += OptionText("elevate");
  // The wait switch carries Group.Delay only for automatic closing and wait-on-errors; every other
  // mode omits it.
  if (Group.Status == swCloseAutomatically || Group.Status == swWaitOnErrors)
    s += OptionValueText("wait", Group.Delay);
  return s + OptionText("force") + OptionText("noaction");
}

TGroupRun::TGroupRun(TStarterQuery& Query, TRunEnvironment Env, bool Interactive)
    : FQuery(Query), FEnv(std::move(Env)), FInteractive(Interactive) {}

void TGroupRun::ClearLog() {
  FLogList.clear();
  FErrCount = 0;
}

// Unattended, every report counts as an error whatever Result is; interactive reports never touch
// ErrCount.
void TGroupRun::Report(int Result, const std::string& Text, int Status) {
  if (!FInteractive) {
    Log(LogErrorPrefix + Text);
    ++FErrCount;
  } else if (!(Result == RunBackupErrors && Status >= swAlwaysWait)) {
    // The main program's status window has shown those errors already.
    FQuery.Error(Text);
  }
}

// Order matters: a group that does not prompt always uses its stored password, even an empty one;
// a prompting group under the current account gets an empty password; only otherwise is the user
// asked, and a refusal means cancel.
bool TGroupRun::GroupPassword(const TTaskProperties& Group, TSecretBytes& Password) {
  Password.Clear();
  if (!Group.PromptsForPassword()) {
    Password = Group.Pwd;
    return true;
  }
  if (IsCurrentAccount(Group.User)) return true;  // a plain start needs none
  return FQuery.AskPassword(FEnv.Caption, GroupPasswordPrompt(Group.User, Group.Desc), Password);
}

bool TGroupRun::RunGroup(const TTaskProperties& Group) {
  // An empty group is reported but returns true, because false is kept for a cancelled password
  // prompt.
  if (Group.Count() == 0) {
    Report(RunStartFailed, Tr("No backup tasks specified!"), Group.Status);
    return true;
  }
  TSecretBytes password;
  // Checked before GroupPassword so that a query that cannot ask produces a reported error instead
  // of AskPassword's false, which would read as a cancel.
  if (Group.PromptsForPassword() && !IsCurrentAccount(Group.User) && !FQuery.CanAsk()) {
    Report(RunStartFailed, SafeFormat(Tr("No password for user \"%s\" - the group was not started"), {Group.User}),
           Group.Status);
    return true;
  }
  if (!GroupPassword(Group, password)) return false;
  const std::string common = BuildCommonCommandLine(Group, FEnv);
  if (Group.ParProc) RunParallel(Group, common, password);
  else RunSequential(Group, common, password);
  return true;
}

void TGroupRun::RunParallel(const TTaskProperties& Group, const std::string& Common, const TSecretBytes& Password) {
  std::vector<TProcessHandle> running(Group.Tasks.size());
  for (int i = 0; i < Group.Count(); ++i) {
    if (!Group.IsChecked(i)) continue;
    const std::string file = Group.TaskFile(i);
    Log(LogTaskPrefix + Tr("Backup task") + ": " + file);
    std::string cmd = Common;
    // Starts are staggered by entry index, unchecked entries included: with StartDelay 5, entry 0
    // gets no delay, entry 1 delay:5, entry 3 delay:15; xinst is the 1-based index.
    if (Group.StartDelay > 0 && i > 0) cmd += OptionValueText("delay", i * Group.StartDelay);
    cmd += OptionValueText("xinst", i + 1) + " " + QuoteIfBlank(file);
    try {
      // A start that throws leaves its slot as constructed, like the slots of unchecked entries,
      // and the poll loop skips slots that are not Valid.
      running[static_cast<size_t>(i)] = StartAsUser(Group.User, Password.Bytes(), cmd);
    } catch (const EProcessError& e) {
      Report(RunStartFailed, StartFailedText(e), Group.Status);
    }
  }
  // Every instance was started before the first poll; the run ends when
  // the last one has ended.
  for (bool any = true; any;) {
    any = false;
    for (size_t i = 0; i < running.size(); ++i) {
      if (!running[i].Valid()) continue;
      // Each pass waits up to PollSliceMs per running instance; any timeout keeps the outer loop
      // going for another pass.
      const uint32_t code = WaitProcess(running[i], PollSliceMs);
      if (code == WaitTimeout) {
        any = true;
        continue;
      }
      std::string text;
      const int result = Interpret(code, text);
      // Only positive results are reported, each tagged with its task file so the log tells the
      // instances apart.
      if (result > 0) Report(result, text + TaskSuffix(Group.TaskFile(static_cast<int>(i))), Group.Status);
    }
  }
}

void TGroupRun::RunSequential(const TTaskProperties& Group, const std::string& Common, const TSecretBytes& Password) {
  std::string cmd = Common;
  for (int i = 0; i < Group.Count(); ++i) {
    if (!Group.IsChecked(i)) continue;
    const std::string file = Group.TaskFile(i);
    // All checked files go onto one command line and run in a single process, in list order.
    cmd += " " + QuoteIfBlank(file);
    Log(LogTaskPrefix + Tr("Backup task") + ": " + file);
  }
  TProcessHandle h;
  try {
    h = StartAsUser(Group.User, Password.Bytes(), cmd);
  } catch (const EProcessError& e) {
    Report(RunStartFailed, StartFailedText(e), Group.Status);
    return;
  }
  std::string text;
  // One result covers the whole group, so the report names no task, unlike the parallel case.
  const int result = Interpret(WaitProcess(h, 0), text);
  if (result != RunOk) Report(result, text, Group.Status);
}

void TGroupRun::EditTask(const TTaskProperties& Group, int Entry) {
  if (Group.Count() == 0) {
    FQuery.Error(Tr("No backup tasks specified!"));
    return;
  }
  // An out-of-range Entry, including -1, falls back to the first entry instead of failing.
  if (Entry < 0 || Entry >= Group.Count()) Entry = 0;
  const std::string file = Group.TaskFile(Entry);
  std::string cmd = QuoteIfBlank(FEnv.MainProgramPath) + OptionValueText("startapp", "avstarter");
  if (!Group.AltLogDir.empty()) cmd += OptionValueText("logdir", Group.AltLogDir);
  cmd += " " + QuoteIfBlank(file) + OptionText("edit");
  // Unlike a run, editing takes Group.Pwd whenever it is set, whatever PromptsForPassword says; it
  // asks only when that is empty and another account is needed, and a refused prompt ends
  // silently.
  TSecretBytes password = Group.Pwd;
  if (password.Empty() && !IsCurrentAccount(Group.User) &&
      !FQuery.AskPassword(FEnv.Caption, TaskPasswordPrompt(Group.User, ExtractFileName(file)), password))
    return;
  TProcessHandle h;
  try {
    h = StartAsUser(Group.User, password.Bytes(), cmd);
  } catch (const EProcessError& e) {
    // Errors while editing go straight to the query, never into LogList or ErrCount.
    FQuery.Error(StartFailedText(e));
    return;
  }
  std::string text;
  if (Interpret(WaitProcess(h, 0), text) != RunOk) FQuery.Error(text);
}
