#pragma once
// A backup group: an ordered list of task files of the main program, each
// enabled or disabled, the account they run under and the options of the
// run.
#include "common/crypto/SecretBytes.h"

#include <string>
#include <vector>

// Status window modes of the main program.
enum TStatusMode { swNone = 0, swCloseAutomatically = 1, swAlwaysWait = 2, swWaitOnErrors = 3, swOnlyOnErrors = 4 };

struct TTaskProperties {
  explicit TTaskProperties(std::string Desc = {});

  std::string Desc;       // group name, unique in the list (without regard to case)
  std::string User;       // "user" or "domain\user"; empty: the current user
  TSecretBytes Pwd;       // fixed password; empty: none
  std::string AltLogDir;  // log folder of the group
  bool PwdPrompt = true;  // ask at each start; always true while Pwd is empty
  bool NoSplash = false;
  bool PlaySound = true;
  bool ParProc = false;   // one main-program instance per task
  bool RunAs = false;     // run as administrator
  int Index = 0;          // position in the group list
  int Delay = 5;          // seconds the status window stays (1..99)
  int StartDelay = 0;     // seconds between parallel starts (0..3600)
  int Status = swCloseAutomatically;
  // Entries: task file + "|" + "1" (enabled) or "0" (disabled).
  std::vector<std::string> Tasks;

  // Back to the defaults (the name stays), tasks cleared.
  void Reset();
  void ClearTasks() { Tasks.clear(); }
  // Appends an entry; returns its index.
  int AddTask(const std::string& FileName, bool Enabled);
  // The flag after '|' read as an integer: non-zero is enabled. False for
  // an index outside the list.
  bool IsChecked(int Index) const;
  void SetChecked(int Index, bool Enabled);
  void RemoveTask(int Index);
  // The task file of an entry (the text before the last '|').
  std::string TaskFile(int Index) const;
  int Count() const { return static_cast<int>(Tasks.size()); }
  // True when a start has to ask for the password (no fixed one, or asked).
  bool PromptsForPassword() const { return PwdPrompt || Pwd.Empty(); }
};

using TGroupList = std::vector<TTaskProperties>;

// Index of the group named Name (without regard to case), -1 when none.
int FindGroup(const TGroupList& Groups, const std::string& Name);
