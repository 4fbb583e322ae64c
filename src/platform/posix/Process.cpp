/*
 * Starts programs either directly with posix_spawnp or, for another account, through su running on
 * a new pseudo-terminal, and returns a TProcessHandle that owns the child's pid and any terminal
 * descriptor. StartThroughSu drives su's dialogue: it watches the terminal for the marker lines
 * printed by the script from SuScript, and it writes the password once su turns echo off.
 * WaitProcess later reaps the child and turns its wait status into a result code. Release lets a
 * background thread reap a child that nobody waits for. Failures are thrown as EProcessError,
 * which carries a numeric code that is also appended to the message in hex.
 */
#include "platform/Process.h"

#include "common/base/CommandLineSplit.h"
#include "platform/Session.h"
#include "platform/SystemInfo.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {
constexpr uint32_t ErrorInvalidHandle = 6;
constexpr uint32_t ErrorLogonFailure = 1326;
// su prints this right before the program replaces the shell; what comes
// before it is su's own talk.
constexpr const char* StartedMarker = "\001ArcavoStarted";
constexpr const char* NotFoundMarker = "\001ArcavoNotFound";
// su gives up on a wrong password after a few seconds; this only stops a
// su that asks for something we cannot answer.
constexpr auto SuDeadline = std::chrono::seconds(60);

// Translates a few errno values into fixed codes and passes any other errno through unchanged as
// its own number.
uint32_t WindowsCode(int err) {
  switch (err) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EACCES:
    case EPERM: return 5;
    case ENOMEM: return 8;
    case ENOEXEC: return 193;
    case E2BIG: return 87;
    default: return static_cast<uint32_t>(err);
  }
}

// Example: code 5 gives " (0x00000005)", which is 13 characters plus the terminator and fits the
// buffer.
std::string CodeSuffix(uint32_t code) {
  char buf[24];
  std::snprintf(buf, sizeof buf, " (0x%08X)", code);
  return buf;
}

// The exception message is the strerror text followed by CodeSuffix, and the exception carries the
// translated code as well.
[[noreturn]] void ThrowErrno(int err) {
  const uint32_t code = WindowsCode(err);
  throw EProcessError(std::strerror(err) + CodeSuffix(code), code);
}

// Arguments as pointers for posix_spawn; the strings must outlive them.
std::vector<char*> ArgPointers(std::vector<std::string>& args) {
  // The pointers alias the buffers inside args, so args must not grow or be reallocated while they
  // are in use; the final null ends the list as posix_spawn requires.
  std::vector<char*> p;
  for (std::string& a : args) p.push_back(a.data());
  p.push_back(nullptr);
  return p;
}

// Children start with default signal handling and nothing blocked, whatever
// the caller set up for itself.
void DefaultSignals(posix_spawnattr_t& attr, short extraFlags) {
  // The default-signal set and the empty mask take effect only because both flags are set below;
  // extraFlags lets a caller add more, such as POSIX_SPAWN_SETSID.
  posix_spawnattr_init(&attr);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | extraFlags);
}

void Reap(pid_t pid, int& status) {
  // Retries only when a signal interrupts the wait; any other failure leaves status unchanged.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// A normal exit gives its exit code and a death by signal gives 128 plus the signal number, as a
// shell reports it. Example: SIGKILL (9) gives 137 | ProgramCodeFlag, exit 0 gives plain 0, and
// any other status also gives 0.
uint32_t ExitResult(int status) {
  int code = 0;
  if (WIFEXITED(status)) code = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) code = 128 + WTERMSIG(status);
  return code == 0 ? 0 : static_cast<uint32_t>(code) | ProgramCodeFlag;
}

// Waits up to ms for pid to end, without reaping it. True when it ended.
bool WaitEnded(pid_t pid, int ms) {
  // A pidfd becomes readable when the process ends, so poll waits for the end without reaping the
  // child; an ms of 0 checks only once.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd >= 0) {
    pollfd pfd{pidfd, POLLIN, 0};
    int r;
    while ((r = poll(&pfd, 1, ms)) < 0 && errno == EINTR) {
    }
    close(pidfd);
    // A poll result of 0 means the wait timed out, and a negative result means poll failed; both
    // give false.
    return r > 0;
  }
  // Kernels without pidfd: look in small steps.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    siginfo_t info{};
    // WNOWAIT leaves the child waitable, so a later waitpid still collects its status.
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
      return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    usleep(5000);
  }
}

// 'text' for a POSIX shell.
std::string ShellQuote(const std::string& s) {
  // Example: it's becomes 'it'\''s; each embedded quote closes the string, adds an escaped quote
  // and reopens the string.
  std::string r = "'";
  for (char c : s) {
    if (c == '\'') r += "'\\''";
    else r += c;
  }
  return r + "'";
}

std::string AccountName(const std::string& user) {
  // Example: "DOM\bob" gives "bob", a name without a backslash is returned whole, and "DOM\" gives
  // an empty name.
  const size_t p = user.find('\\');
  return p == std::string::npos ? user : user.substr(p + 1);
}

// The shell command su runs: find the program (a missing one is a failed
// start, as on Windows), say that the start succeeded, become the program.
std::string SuScript(const std::vector<std::string>& args) {
  // command -v looks up args[0] the way the shell would; when the lookup fails or the result is
  // not executable, the script prints the not-found marker and exits 127. Both marker texts
  // written out here must match StartedMarker and NotFoundMarker above, and printf turns \001 into
  // that byte.
  std::string s = "p=$(command -v -- " + ShellQuote(args[0]) + ") && [ -x \"$p\" ] || { printf '" +
                  std::string("\\001ArcavoNotFound\\n") + "'; exit 127; }; printf '\\001ArcavoStarted\\n'; exec \"$p\"";
  for (size_t i = 1; i < args.size(); ++i) s += " " + ShellQuote(args[i]);
  // These redirections apply to the exec'd program, so once the started marker appears, nothing
  // the program prints reaches the terminal.
  return s + " </dev/null >/dev/null 2>&1";
}

// Keeps the last non-empty line and drops carriage returns and control bytes, including the
// markers' \001. Example: "Password: \r\nsu: Authentication failure\r\n" gives "su: Authentication
// failure". An unterminated final fragment wins over any earlier line.
std::string LastLine(const std::string& out) {
  std::string line, last;
  for (char c : out) {
    if (c == '\n') {
      if (!line.empty()) last = line;
      line.clear();
    } else if (c != '\r' && static_cast<unsigned char>(c) >= 0x20) {
      line += c;
    }
  }
  return line.empty() ? last : line;
}

void Wipe(std::string& s) {
  // explicit_bzero is not removed by the optimiser, so the bytes are overwritten before the string
  // is cleared.
  explicit_bzero(s.data(), s.size());
  s.clear();
}

void EndSu(pid_t pid, int master) {
  int status = 0;
  // A su that has already ended is only reaped; a live one is killed first so that Reap cannot
  // block.
  if (!WaitEnded(pid, 0)) kill(pid, SIGKILL);
  Reap(pid, status);
  close(master);
}

TProcessHandle StartThroughSu(const std::string& account, const std::string& password,
                              const std::vector<std::string>& args) {
  // O_NOCTTY keeps the pseudo-terminal from becoming the caller's controlling terminal, and
  // O_CLOEXEC keeps the master descriptor out of other children.
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) ThrowErrno(errno);
  char slave[128];
  // These three calls unlock the slave side and fetch its name, which must fit in 128 bytes; errno
  // is saved before close can overwrite it.
  if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, slave, sizeof slave) != 0) {
    const int err = errno;
    close(master);
    ThrowErrno(err);
  }
  // su becomes the leader of a session whose controlling terminal is the
  // pseudo-terminal, so it asks there.
  posix_spawnattr_t attr;
  DefaultSignals(attr, POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's descriptors 0, 1 and 2 all refer to the slave, so everything su prompts for or
  // reports arrives on the master.
  posix_spawn_file_actions_addopen(&actions, 0, slave, O_RDWR, 0);
  posix_spawn_file_actions_adddup2(&actions, 0, 1);
  posix_spawn_file_actions_adddup2(&actions, 0, 2);
  // The "--" ends su's options before the account name.
  std::vector<std::string> suArgs{"su", "-c", SuScript(args), "--", account};
  std::vector<char*> argv = ArgPointers(suArgs);
  pid_t pid = -1;
  // posix_spawnp searches PATH for su and returns its error as rc, not through errno.
  const int rc = posix_spawnp(&pid, "su", &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    close(master);
    ThrowErrno(rc);
  }

  std::string out;
  bool sent = false;
  const auto deadline = std::chrono::steady_clock::now() + SuDeadline;
  // Each round checks the markers and the deadline, sends the password if su is waiting for it,
  // then polls for up to 20 ms and appends what it reads.
  for (;;) {
    // On success the handle takes both the pid and the master, and the master stays open until the
    // program ends (see Release).
    if (out.find(StartedMarker) != std::string::npos) return TProcessHandle(pid, master);
    if (out.find(NotFoundMarker) != std::string::npos) {
      EndSu(pid, master);
      ThrowErrno(ENOENT);
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    // With echo off, su (PAM) is reading the password.
    termios tio{};
    // The sent flag means the password is written at most once; if su prompts again after a wrong
    // password, nothing answers it, and su fails or the deadline runs out.
    if (!sent && tcgetattr(master, &tio) == 0 && !(tio.c_lflag & ECHO)) {
      std::string line = password + "\n";
      const bool ok = write(master, line.data(), line.size()) == static_cast<ssize_t>(line.size());
      Wipe(line);
      sent = true;
      if (!ok) break;
    }
    pollfd pfd{master, POLLIN, 0};
    // The short poll timeout lets the loop re-check the echo state and the deadline even while su
    // prints nothing.
    const int pr = poll(&pfd, 1, 20);
    if (pr < 0 && errno != EINTR) break;
    if (pr <= 0) continue;
    char buf[512];
    const ssize_t n = read(master, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // su and everything it started let go of the terminal
    out.append(buf, static_cast<size_t>(n));
    // Once the buffer passes 8192 bytes, only the last 4096 are kept; this is enough for the
    // markers and for LastLine.
    if (out.size() > 8192) out.erase(0, out.size() - 4096);
  }
  // The deadline, a failed password write, a poll error and the end of output all lead here and
  // are reported as a logon failure.
  EndSu(pid, master);
  std::string text = LastLine(out);
  // Never let a password reach a message, whatever su printed.
  if (text.empty() || (!password.empty() && text.find(password) != std::string::npos))
    text = "Authentication failure";
  Wipe(out);
  // The message is su's last line or the fixed text, followed by the logon-failure code.
  throw EProcessError(text + CodeSuffix(ErrorLogonFailure), ErrorLogonFailure);
}
}  // namespace

TProcessHandle::TProcessHandle(pid_t Pid, int Terminal) : FPid(Pid), FTerminal(Terminal) {}

// The moved-from handle gets -1 for both fields, so its destructor's Release does nothing.
TProcessHandle::TProcessHandle(TProcessHandle&& Other) noexcept : FPid(Other.FPid), FTerminal(Other.FTerminal) {
  Other.FPid = -1;
  Other.FTerminal = -1;
}

TProcessHandle& TProcessHandle::operator=(TProcessHandle&& Other) noexcept {
  if (this != &Other) {
    // Releases the current child before overwriting it, so that child is still reaped and its
    // terminal is closed.
    Release();
    FPid = Other.FPid;
    FTerminal = Other.FTerminal;
    Other.FPid = -1;
    Other.FTerminal = -1;
  }
  return *this;
}

TProcessHandle::~TProcessHandle() { Release(); }

// With a live pid, a detached thread blocks in Reap until the child ends and then closes the
// terminal, so no zombie is left behind. A handle without a pid only closes its terminal. Both
// fields become -1, so calling Release again does nothing.
void TProcessHandle::Release() {
  if (FPid > 0) {
    // The terminal stays open until the program ends: closing it would
    // hang up su's session.
    std::thread([pid = FPid, fd = FTerminal] {
      int status = 0;
      Reap(pid, status);
      if (fd >= 0) close(fd);
    }).detach();
  } else if (FTerminal >= 0) {
    close(FTerminal);
  }
  FPid = -1;
  FTerminal = -1;
}

TProcessHandle StartProcess(const std::string& CommandLine, const std::string& Directory) {
  // An empty command line fails as ENOENT, the same as a missing program.
  std::vector<std::string> args = SplitCommandLine(CommandLine);
  if (args.empty()) ThrowErrno(ENOENT);
  posix_spawnattr_t attr;
  DefaultSignals(attr, 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // When Directory is empty, the child inherits the caller's working directory.
  if (!Directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, Directory.c_str());
  std::vector<char*> argv = ArgPointers(args);
  pid_t pid = -1;
  // argv[0] is searched on PATH; a failure comes back as rc, for example ENOENT for a missing
  // program, and is thrown with its translated code.
  const int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) ThrowErrno(rc);
  // -1 marks a handle without a terminal.
  return TProcessHandle(pid, -1);
}

void StartDetached(const std::string& CommandLine, const std::string& Directory) {
  // Release hands the child to a reaper thread, so it keeps running without anyone waiting for it.
  StartProcess(CommandLine, Directory).Release();
}

bool IsCurrentAccount(const std::string& User) {
  // An empty account name, such as from "" or "DOM\", counts as the current account; the name must
  // match UserName exactly, including case.
  const std::string name = AccountName(User);
  return name.empty() || name == UserName();
}

TProcessHandle StartAsUser(const std::string& User, const std::string& Password, const std::string& CommandLine) {
  // For the current account there is no su and the password is not used, and the program starts in
  // the caller's directory.
  if (IsCurrentAccount(User)) return StartProcess(CommandLine);
  const std::vector<std::string> args = SplitCommandLine(CommandLine);
  if (args.empty()) ThrowErrno(ENOENT);
  return StartThroughSu(AccountName(User), Password, args);
}

uint32_t WaitProcess(TProcessHandle& Handle, int Milliseconds) {
  if (!Handle.Valid()) return ErrorInvalidHandle;
  // Only a positive Milliseconds bounds the wait; 0 or a negative value blocks in waitpid until
  // the child exits. After a timeout the handle stays valid, so the caller can wait again.
  if (Milliseconds > 0 && !WaitEnded(Handle.FPid, Milliseconds)) return WaitTimeout;
  int status = 0;
  pid_t r;
  while ((r = waitpid(Handle.FPid, &status, 0)) < 0 && errno == EINTR) {
  }
  // errno is saved because close below can change it.
  const int err = errno;
  // The handle is emptied whatever the outcome, so a second wait returns ErrorInvalidHandle.
  if (Handle.FTerminal >= 0) close(Handle.FTerminal);
  Handle.FPid = -1;
  Handle.FTerminal = -1;
  // ECHILD means the pid is not a child that can still be waited for, so it is reported as an
  // invalid handle.
  if (r < 0) return err == ECHILD ? ErrorInvalidHandle : WindowsCode(err);
  return ExitResult(status);
}

TLogonType CurrentLogonType() {
  // Without a graphical session, the logon counts as interactive only if a controlling terminal
  // can be opened.
  if (HasGraphicalSession()) return ltInteractive;
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return ltBatch;
  close(fd);
  return ltInteractive;
}
