#pragma once
// The options a scheduled task hands to the program it starts, as the
// wizard's settings page shows them, and the command-line text they stand
// for (BuildOptions) or come from (ParseOptions).
#include "tasksched/AvAction.h"

#include <string>
#include <vector>

// Items of "Status window", in list order (switch values wait, delay, quiet,
// error, silent).
enum TStatusWindow { swWaitPrompt, swCloseAuto, swNotVisible, swWaitOnErrors, swNotVisibleExceptErrors };
// Items of "Subsequent action".
enum TSubsequentAction { saNone, saStandby, saHibernate, saLogoff, saShutdown, saRestart };
// Items of "Process priority".
enum TTaskPriority { prNormal, prLow, prHigh };

// Bits of the error-action mask (/erractions:n): no subsequent action after
// these errors.
enum TErrorActionBit : int {
  eaTaskNotFound = 1, eaDestination = 2, eaSourceNotFound = 4, eaInvalidTask = 8, eaOtherErrors = 16
};

struct TTaskOptionFields {
  std::string Tasks;       // comma-separated task files (or the schedule name), quoted where needed
  std::string UserParams;  // user-defined parameters, each "/word", blank-separated
  std::string IniFile;
  int StatusWindow = swCloseAuto;
  int CloseAfter = 3;      // seconds, 1..99
  bool NoSplash = true;
  bool Parallel = false;
  int SubsequentAction = saNone;
  int ErrActions = 0;
  int LogMode = 0;         // 0 as in task, 1 short, 2 long, 3 verbose
  int Priority = prNormal;
};

// The option text of the fields, in the fixed switch order; WithIni adds
// the ini switch (only when the task is written).
std::string BuildOptions(TAvAction Action, const TTaskOptionFields& Fields, bool WithIni);

// Reads existing arguments into Fields (left at their values where no switch
// says otherwise): switches may be abbreviated; force, clean, restore,
// verify and mode change Action; unknown switches go to UserParams; other
// words are tasks, made relative to BasePath and appended to Tasks.
void ParseOptions(const std::string& Arguments, const std::string& BasePath, TAvAction& Action,
                  TTaskOptionFields& Fields);

// The items of a comma-separated task list, double quotes respected and removed.
std::vector<std::string> SplitTaskList(const std::string& List);
// Path relative to BasePath when it lies below it, else unchanged.
std::string TaskRelativePath(const std::string& BasePath, const std::string& Path);
// An item as it goes into a list or a command line: quoted when it holds a
// blank or a comma.
std::string QuoteTaskItem(const std::string& Item);

// The arguments a task gets when the wizard closes with OK: for the
// schedule the first item of the tasks field, for the main program's actions
// every task file expanded against BasePath; then the options (with the
// ini switch) and the user-defined parameters. The starter and the mail
// backup get FixedOptions.
std::string TaskArguments(TAvAction Action, const TTaskOptionFields& Fields, const std::string& BasePath,
                          const std::string& FixedOptions);

// Task name and arguments of a new task: Name is the schedule or group name,
// or a comma-separated list of task files for the main program's actions.
struct TNewTaskCall {
  std::string TaskName;
  std::string Arguments;
};
TNewTaskCall NewTaskCall(TAvAction Action, const std::string& Name, const std::string& Options,
                         const std::string& BasePath);

// The user data a task of this kind carries: tag + "-" + name for the
// schedule, the starter and the mail backup, the tag alone otherwise.
std::string TaskUserData(TAvAction Action, const std::string& Name);
