#pragma once
// Helpers of the starter tests: a query that answers from the test and
// records what was asked, groups of task files, and a sandboxed folder
// holding the stand-in main program.
#include "starter/GroupRun.h"
#include "starter/StarterQuery.h"
#include "support/FixtureFiles.h"
#include "support/ScopedEnv.h"
#include "support/StandIn.h"
#include "support/TestEnv.h"

#include <deque>
#include <mutex>
#include <string>
#include <vector>

class TRecordingQuery : public TStarterQuery {
public:
  bool Askable = true;
  std::deque<std::string> Passwords;  // answers of AskPassword; none left: Cancel
  int SelectAnswer = -1;

  std::vector<std::string> Errors, Prompts;
  std::vector<TSelectionRequest> Selections;

  bool CanAsk() const override { return Askable; }
  bool AskPassword(const std::string& Caption, const std::string& Prompt, TSecretBytes& Password) override {
    std::lock_guard<std::mutex> lock(FLock);
    Prompts.push_back(Caption + "|" + Prompt);
    if (Passwords.empty()) return false;
    Password = TSecretBytes(Passwords.front());
    Passwords.pop_front();
    return true;
  }
  int Select(const TSelectionRequest& Request) override {
    std::lock_guard<std::mutex> lock(FLock);
    Selections.push_back(Request);
    return SelectAnswer;
  }
  void Error(const std::string& Text) override {
    std::lock_guard<std::mutex> lock(FLock);
    Errors.push_back(Text);
  }

private:
  std::mutex FLock;
};

using TCalls = std::vector<std::vector<std::string>>;

// A folder with the stand-in main program and task files; the stand-in
// records into Record.
struct TStandInFolder {
  ScopedTempDir Dir;
  std::string Program = PlaceStandIn(Dir.Path());
  std::string Record = Dir / "calls";
  ScopedEnv RecordEnv{"ARCAVO_STANDIN_RECORD", Record};
  ScopedEnv ExitEnv{"ARCAVO_STANDIN_EXIT", nullptr};
  ScopedEnv GateEnv{"ARCAVO_STANDIN_GATE", nullptr};

  // A task file; ExitCode >= 0 makes the stand-in end with it for this task.
  std::string Task(const std::string& Name, int ExitCode = -1) const {
    const std::string path = Dir / Name;
    WriteFileBytes(path, ExitCode >= 0 ? "StandInExit=" + std::to_string(ExitCode) + "\n" : "[Global]\n");
    return path;
  }
  TRunEnvironment Env() const { return TRunEnvironment{Program, "", "AvStarter"}; }
  TCalls Calls() const { return ReadStandInCalls(Record); }
};

// The arguments of a call without the program's common switches.
inline std::vector<std::string> TaskArguments(const std::vector<std::string>& Call) {
  std::vector<std::string> r;
  for (const std::string& a : Call)
    if (a.rfind("/startapp", 0) != 0 && a.rfind("/prompt", 0) != 0 && a.rfind("/wait", 0) != 0 && a != "/force" &&
        a != "/noaction")
      r.push_back(a);
  return r;
}
