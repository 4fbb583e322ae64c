#pragma once
// Starting other programs and waiting for them. Command strings follow the
// Windows command-line rules (SplitCommandLine), since the tools build them
// that way; the first argument is looked up in PATH when it holds no '/'.
// Children inherit the environment and, unless told otherwise, the current
// directory.
#include "common/base/Exceptions.h"

#include <cstdint>
#include <string>
#include <sys/types.h>

// A start that failed. The message is the system's error text followed by
// " (0x" + the code as 8 hexadecimal digits + ")"; Code is the Windows error
// code (2 not found, 5 access denied, 1326 wrong user name or password, ...).
class EProcessError : public Exception {
public:
  EProcessError(const std::string& Message, uint32_t ErrorCode) : Exception(Message), Code(ErrorCode) {}
  uint32_t Code;
};

// A started program. Move-only. A handle released while its program still
// runs leaves the program running; it is reaped in the background.
class TProcessHandle {
public:
  TProcessHandle() = default;
  TProcessHandle(pid_t Pid, int Terminal);
  TProcessHandle(TProcessHandle&& Other) noexcept;
  TProcessHandle& operator=(TProcessHandle&& Other) noexcept;
  TProcessHandle(const TProcessHandle&) = delete;
  TProcessHandle& operator=(const TProcessHandle&) = delete;
  ~TProcessHandle();

  bool Valid() const { return FPid > 0; }
  // The started process (for a start as another user: the su process,
  // whose exit code is the program's).
  pid_t Pid() const { return FPid; }
  // Lets the program run on without this handle.
  void Release();

private:
  friend uint32_t WaitProcess(TProcessHandle& Handle, int Milliseconds);
  pid_t FPid = -1;
  int FTerminal = -1;  // master side of su's pseudo-terminal, kept until the end
};

// Exit-code results of WaitProcess.
inline constexpr uint32_t WaitTimeout = 258;
inline constexpr uint32_t ProgramCodeFlag = 0x20000000;

// Starts CommandLine; Directory empty: the current one. Throws EProcessError.
TProcessHandle StartProcess(const std::string& CommandLine, const std::string& Directory = {});

// Starts CommandLine and lets it run on its own.
void StartDetached(const std::string& CommandLine, const std::string& Directory = {});

// Starts CommandLine under the account User ("domain\user" or "user"; the
// domain is not used on Linux). An empty account or the current user gives
// a plain start and Password is not used. Another account is reached with
// su on a pseudo-terminal: Password is written to that terminal when su
// asks for it, never into arguments, environment or files. The program
// then runs with /dev/null as its standard input and output. A refused
// password or account throws EProcessError (code 1326) once su has given
// up, never waits for more input.
TProcessHandle StartAsUser(const std::string& User, const std::string& Password, const std::string& CommandLine);

// Milliseconds > 0: waits at most that long; 0: until the program ends.
// Returns WaitTimeout when it still runs (the handle stays valid);
// otherwise the handle is closed and the result is 0 for exit code 0,
// N | ProgramCodeFlag for exit code N (a program ended by signal S counts
// as exit code 128 + S), or a Windows error code when the process cannot be
// waited for (6 for an invalid handle).
uint32_t WaitProcess(TProcessHandle& Handle, int Milliseconds);

// True when the account names the user this process runs as (or is empty).
bool IsCurrentAccount(const std::string& User);

// The Windows logon types the tools tell apart.
enum TLogonType { ltInteractive = 2, ltBatch = 4 };

// Batch when there is no graphical session (DISPLAY and WAYLAND_DISPLAY
// unset or empty) and no controlling terminal; interactive otherwise.
TLogonType CurrentLogonType();
