/*
 * Starts a helper with posix_spawnp, its standard output on a pipe and its input and error on
 * /dev/null. It then reads the pipe until end of output or a deadline, and finally reaps the
 * child, killing it when it has not exited in time. The read loop and Reap share one deadline, so
 * TimeoutMs bounds the whole run.
 */
#include "common/base/CommandRunner.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
constexpr size_t MaxOutput = 64 * 1024;

// Waits for pid until the deadline, then kills it. False when it had to be
// killed.
bool Reap(pid_t pid, std::chrono::steady_clock::time_point deadline, int& status) {
  // Polls with WNOHANG every 2 ms. A deadline already past, as passed after a timeout, allows a
  // single check before the kill.
  for (;;) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return true;
    if (r < 0 && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) break;
    usleep(2000);  // output is complete; the helper is only exiting
  }
  ::kill(pid, SIGKILL);
  // A blocking wait after SIGKILL collects the child so it does not stay a zombie.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return false;
}
}  // namespace

bool RunCommand(const std::vector<std::string>& Argv, std::string& Output, int TimeoutMs) {
  Output.clear();
  if (Argv.empty()) return false;
  int fds[2];
  // O_CLOEXEC keeps both pipe ends out of the child, except the copy that dup2 makes its standard
  // output, since dup2 clears the flag on the copy.
  if (pipe2(fds, O_CLOEXEC) != 0) return false;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  std::vector<char*> args;
  for (const std::string& a : Argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end is closed so that read sees end of output once the child, the only
  // remaining writer, has exited.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return false;
  }

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
  bool timedOut = false;
  char buf[4096];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    pollfd pfd{fds[0], POLLIN, 0};
    const int pr = poll(&pfd, 1, static_cast<int>(left));
    if (pr < 0 && errno == EINTR) continue;
    if (pr <= 0) {
      timedOut = true;
      break;
    }
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // end of output
    // Past 64 KiB the data is read and dropped, so the helper is not held up by a full pipe.
    if (Output.size() < MaxOutput) Output.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  const bool exited = Reap(pid, timedOut ? std::chrono::steady_clock::time_point() : deadline, status);
  return exited && !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
