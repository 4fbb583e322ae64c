/*
 * Translates between the task settings fields and the argument string of a scheduled task.
 * ParseOptions sorts the switches of an existing command line into the fields or the user
 * parameters, and collects the other words as relative, quoted task items. BuildOptions and
 * TaskArguments write the fields back in a fixed switch order, expanding the task files against
 * the base path again. NewTaskCall and TaskUserData give the name, arguments and user data of a
 * new task.
 */
#include "tasksched/TaskOptions.h"

#include "common/CommandLine.h"
#include "common/CommandLineText.h"
#include "common/base/StrUtils.h"
#include "common/fs/PathUtils.h"

#include <algorithm>

namespace {
// Indexed by the status-window value, whose items are declared in this same order.
constexpr const char* PromptValues[] = {"wait", "delay", "quiet", "error", "silent"};

// Appends Piece, separated by one blank from what is there.
void AppendWord(std::string& Text, const std::string& Piece) {
  // A piece that is blank after trimming adds nothing, not even a separator.
  const std::string p = Trim(Piece);
  if (p.empty()) return;
  if (!Text.empty()) Text += ' ';
  Text += p;
}

int ToInt(const std::string& s, int Default) {
  try {
    size_t used = 0;
    // std::stoi reads a leading number, so "12s" gives 12; an empty, non-numeric or out-of-range
    // text throws and yields Default.
    const int v = std::stoi(s, &used);
    return used ? v : Default;
  } catch (...) {
    return Default;
  }
}

// On Linux an absolute path starts with the switch character: a word whose
// part before the first ':' holds a further '/' is a path, not a switch.
bool IsSwitchWord(const std::string& Word) {
  if (!IsSwitch(Word)) return false;
  // The key is the text after the switch character up to the first ':', so "/ini:/tmp/a" gives
  // "ini", while "/home/u/x" gives "home/u/x" and counts as a path.
  const std::string key = Word.substr(1, Word.find(':') == std::string::npos ? std::string::npos : Word.find(':') - 1);
  return key.find('/') == std::string::npos;
}

// Index of the first value Word is a prefix of, -1 for none (an empty word matches none).
template <size_t N>
int ValueIndex(const std::string& Word, const char* const (&Values)[N]) {
  if (Word.empty()) return -1;
  for (size_t i = 0; i < N; ++i)
    if (OptionMatches(Word, Values[i])) return int(i);
  return -1;
}
}  // namespace

std::string BuildOptions(TAvAction Action, const TTaskOptionFields& f, bool WithIni) {
  std::string s;
  switch (Action) {
    case aaBackup: s = OptionText("force") + OptionValueText("startapp", "scheduler"); break;
    case aaRestore: s = OptionText("restore"); break;
    case aaCleanup: s = OptionText("clean"); break;
    case aaVerify: s = OptionText("verify"); break;
    default: s = " "; break;
  }
  if (f.NoSplash) s += OptionText("hide");
  if (f.Parallel) s += OptionText("parallel");
  // Each status window writes its prompt word, and only swCloseAuto and swWaitOnErrors add the
  // seconds; the defaults give prompt delay plus wait 3.
  if (f.StatusWindow >= swWaitPrompt && f.StatusWindow <= swNotVisibleExceptErrors)
    s += OptionValueText("prompt", PromptValues[f.StatusWindow]);
  if (f.StatusWindow == swCloseAuto || f.StatusWindow == swWaitOnErrors) s += OptionValueText("wait", f.CloseAfter);
  // A zero error mask and log mode 0 (as in the task) write no switch.
  if (f.ErrActions > 0) s += OptionValueText("erractions", f.ErrActions);
  if (f.Priority == prLow) s += OptionValueText("speed", "slow");
  if (f.Priority == prHigh) s += OptionValueText("speed", "fast");
  if (WithIni && !f.IniFile.empty()) s += OptionValueText("ini", f.IniFile);
  if (f.LogMode > 0) s += OptionValueText("logmode", f.LogMode);
  switch (f.SubsequentAction) {
    case saStandby: s += OptionValueText("suspend", "standby"); break;
    case saHibernate: s += OptionValueText("suspend", "hibernate"); break;
    case saLogoff: s += OptionValueText("end", "logoff"); break;
    case saShutdown: s += OptionValueText("end", "shutdown"); break;
    case saRestart: s += OptionValueText("end", "restart"); break;
    default: break;
  }
  return s;
}

std::vector<std::string> SplitTaskList(const std::string& List) {
  std::vector<std::string> items;
  std::string cur;
  bool quoted = false, any = false;
  for (const char c : List) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ',' && !quoted) {
      // An item that held quotes is kept even when empty, but an unquoted empty item is dropped,
      // so a, "b,c",,d gives a, b,c and d.
      if (any || !Trim(cur).empty()) items.push_back(Trim(cur));
      cur.clear();
      any = false;
    } else {
      cur += c;
    }
  }
  if (any || !Trim(cur).empty()) items.push_back(Trim(cur));
  return items;
}

std::string TaskRelativePath(const std::string& BasePath, const std::string& Path) {
  const std::string base = WithTrailingDelimiter(BasePath);
  // Path must be strictly longer than the base with its delimiter, so the base folder itself is
  // returned unchanged; base /data/t with /data/t/sub/a gives sub/a.
  if (base.empty() || Path.size() <= base.size() || Path.compare(0, base.size(), base) != 0) return Path;
  return Path.substr(base.size());
}

std::string QuoteTaskItem(const std::string& Item) { return QuoteIfContains(Item, " ,"); }

void ParseOptions(const std::string& Arguments, const std::string& BasePath, TAvAction& Action,
                  TTaskOptionFields& f) {
  for (const std::string& arg : SplitCommandLine(Arguments)) {
    if (!IsSwitchWord(arg)) {
      // Plain words become task items: made relative, quoted when they hold a blank or comma, and
      // joined with commas so SplitTaskList can read them back.
      const std::string item = QuoteTaskItem(TaskRelativePath(BasePath, arg));
      f.Tasks = f.Tasks.empty() ? item : f.Tasks + "," + item;
      continue;
    }
    const std::string word = arg.substr(1);
    std::string v = word;
    // ReadOptionValue gets v by reference and the matching branch reads the value from it, so v is
    // reset to the whole word before each further test.
    if (ReadOptionValue(v, "end")) {
      static constexpr const char* ends[] = {"logoff", "restart", "poweroff", "shutdown"};
      // Parallel to ends: poweroff and shutdown both give saShutdown, and an unknown value leaves
      // the action unchanged.
      static constexpr int actions[] = {saLogoff, saRestart, saShutdown, saShutdown};
      if (const int i = ValueIndex(v, ends); i >= 0) f.SubsequentAction = actions[i];
    } else if (v = word; ReadOptionValue(v, "suspend")) {
      static constexpr const char* modes[] = {"standby", "hibernate"};
      if (const int i = ValueIndex(v, modes); i >= 0) f.SubsequentAction = i == 0 ? saStandby : saHibernate;
    } else if (v = word; ReadOptionValue(v, "erractions")) {
      // 31 is the sum of the five error-action bits, and a value that is not a number clears the
      // mask.
      f.ErrActions = std::clamp(ToInt(v, 0), 0, 31);
    } else if (v = word; ReadOptionValue(v, "speed")) {
      static constexpr const char* speeds[] = {"fast", "slow"};
      if (const int i = ValueIndex(v, speeds); i >= 0) f.Priority = i == 0 ? prHigh : prLow;
    } else if (v = word; ReadOptionValue(v, "ini")) {
      f.IniFile = v;
    } else if (v = word; ReadOptionValue(v, "wait")) {
      // An unreadable number keeps the current seconds, and the result stays within 1 to 99.
      f.CloseAfter = std::clamp(ToInt(v, f.CloseAfter), 1, 99);
    } else if (v = word; ReadOptionValue(v, "logmode")) {
      f.LogMode = std::clamp(ToInt(v, 1), 0, 3);
    } else if (v = word; ReadOptionValue(v, "prompt")) {
      if (const int i = ValueIndex(v, PromptValues); i >= 0) f.StatusWindow = i;
    } else if (OptionMatches(word, "quiet")) {
      f.StatusWindow = swNotVisible;
    } else if (OptionMatches(word, "hide")) {
      f.NoSplash = true;
    } else if (OptionMatches(word, "parallel")) {
      f.Parallel = true;
    } else if (OptionMatches(word, "force")) {
      // force leaves a mail backup as it is.
      if (Action != aaMailBackup) Action = aaBackup;
    } else if (OptionMatches(word, "clean")) {
      Action = aaCleanup;
    } else if (OptionMatches(word, "restore")) {
      Action = aaRestore;
    } else if (OptionMatches(word, "verify")) {
      Action = aaVerify;
    } else if (OptionMatches(word, "mode")) {
      Action = aaSchedule;
    } else if (v = word; OptionMatches(word, "sched") || ReadOptionValue(v, "startapp")) {
      // Written by the wizard itself; never kept as a user parameter.
    } else {
      // Any other switch is kept with its slash in UserParams, quoted when it holds a blank.
      AppendWord(f.UserParams, QuoteIfBlank("/" + word));
    }
  }
}

std::string TaskArguments(TAvAction Action, const TTaskOptionFields& f, const std::string& BasePath,
                          const std::string& FixedOptions) {
  // Actions without a settings page get only their fixed options, and the fields are ignored.
  if (!ActionShowsSettings(Action)) return Trim(FixedOptions);
  std::string args;
  const std::vector<std::string> items = SplitTaskList(f.Tasks);
  if (Action == aaSchedule) {
    if (!items.empty()) args = QuoteTaskItem(items.front());
  } else {
    // Items that ParseOptions stored relative are expanded back against BasePath here.
    for (const std::string& item : items) AppendWord(args, QuoteTaskItem(ExpandPath(BasePath, item)));
  }
  AppendWord(args, BuildOptions(Action, f, true));
  AppendWord(args, f.UserParams);
  return args;
}

TNewTaskCall NewTaskCall(TAvAction Action, const std::string& Name, const std::string& Options,
                         const std::string& BasePath) {
  TNewTaskCall c;
  if (ActionUsesTaskFiles(Action)) {
    const std::vector<std::string> files = SplitTaskList(Name);
    for (const std::string& file : files) AppendWord(c.Arguments, QuoteTaskItem(TaskRelativePath(BasePath, file)));
    AppendWord(c.Arguments, Options);
    // The task name takes the first file's name without folder and extension, and an empty list
    // leaves only the prefix.
    c.TaskName = ActionTaskPrefix(Action) + (files.empty() ? std::string() : RemoveExtension(ExtractFileName(files.front())));
  } else if (Action == aaSchedule) {
    c.TaskName = ActionTaskPrefix(Action) + Name;
    c.Arguments = QuoteTaskItem(Name) + " " + Trim(Options);
  } else {
    c.TaskName = ActionTaskPrefix(Action) + Name;
    c.Arguments = Trim(Options);
  }
  return c;
}

std::string TaskUserData(TAvAction Action, const std::string& Name) {
  const std::string tag = ActionUserTag(Action);
  if (Action == aaSchedule || Action == aaStarter || Action == aaMailBackup) return tag + "-" + Name;
  return tag;
}
