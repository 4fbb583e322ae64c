#pragma once
// Running a group: the main program is started under the group's account,
// once with all task files or once per task in parallel; its exit codes are
// reported as errors, shown at once in the interactive run or collected in
// the log of the unattended run. The calls block until the main program
// has ended, so they run inside a job (StarterJob.h) when a window waits.
#include "starter/StarterQuery.h"
#include "starter/TaskProperties.h"

#include <string>
#include <vector>

// Fixed line prefixes of the starter log.
inline constexpr const char* LogStartPrefix = "  ==> ";
inline constexpr const char* LogGroupPrefix = "  ->  ";
inline constexpr const char* LogTaskPrefix = "      ";
inline constexpr const char* LogErrorPrefix = "  *** ";

// Results of a start of the main program.
inline constexpr int RunOk = 0;
inline constexpr int RunBackupErrors = 4;  // "Errors during backup"
inline constexpr int RunStartFailed = 7;
inline constexpr int RunExecFailed = 8;

struct TRunEnvironment {
  std::string MainProgramPath;  // the main program
  std::string AIniPath;         // folder of a settings file named by the ini switch, else empty
  std::string Caption;          // the main window's caption: title of the password prompt
};

// QuoteIfBlank(main program) + /startapp:avstarter /prompt:<mode> + the
// group's optional switches + /force /noaction.
std::string BuildCommonCommandLine(const TTaskProperties& Group, const TRunEnvironment& Env);

class TGroupRun {
public:
  TGroupRun(TStarterQuery& Query, TRunEnvironment Env, bool Interactive);

  // Runs the group's enabled entries. False only when the password prompt
  // was cancelled; every failure is reported and the run goes on.
  bool RunGroup(const TTaskProperties& Group);

  // Opens entry Entry (the first when it is outside the list) in the main
  // program's editor and waits for it; a non-zero result is shown as an
  // error. The fixed password is used when there is one, else it is asked.
  void EditTask(const TTaskProperties& Group, int Entry);

  // Unattended: "  *** " + Text into LogList, one more error. Interactive:
  // an error message, except result 4 when the group's status window mode
  // (Status) is 2 or higher, which has shown those errors already.
  void Report(int Result, const std::string& Text, int Status);

  // Adds a line to the log of the run.
  void Log(const std::string& Line) { FLogList.push_back(Line); }

  bool Interactive() const { return FInteractive; }
  const std::vector<std::string>& LogList() const { return FLogList; }
  int ErrCount() const { return FErrCount; }
  void ClearLog();
  TStarterQuery& Query() { return FQuery; }
  const TRunEnvironment& Environment() const { return FEnv; }

private:
  bool GroupPassword(const TTaskProperties& Group, TSecretBytes& Password);
  void RunParallel(const TTaskProperties& Group, const std::string& Common, const TSecretBytes& Password);
  void RunSequential(const TTaskProperties& Group, const std::string& Common, const TSecretBytes& Password);

  TStarterQuery& FQuery;
  TRunEnvironment FEnv;
  bool FInteractive;
  std::vector<std::string> FLogList;
  int FErrCount = 0;
};
