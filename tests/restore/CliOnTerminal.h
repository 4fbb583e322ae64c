#pragma once
// avrestore-cli run on a pseudo-terminal of its own (its controlling
// terminal): what it writes is read back, keys are typed into it.
#include <chrono>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

class TCliOnTerminal {
public:
  TCliOnTerminal(const std::string& program, std::vector<std::string> args) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    FPid = forkpty(&FMaster, nullptr, nullptr, nullptr);
    if (FPid == 0) {
      execv(program.c_str(), argv.data());
      _exit(127);
    }
  }
  ~TCliOnTerminal() {
    if (FPid > 0 && !FEnded) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
    }
    if (FMaster >= 0) close(FMaster);
  }
  TCliOnTerminal(const TCliOnTerminal&) = delete;
  TCliOnTerminal& operator=(const TCliOnTerminal&) = delete;

  bool Started() const { return FPid > 0; }
  pid_t Pid() const { return FPid; }
  const std::string& Screen() const { return FScreen; }
  // Reads until text shows (true) or seconds have passed.
  bool WaitFor(const std::string& text, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (FScreen.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) Drain(100);
    return FScreen.find(text) != std::string::npos;
  }
  bool Type(char key) { return write(FMaster, &key, 1) == 1; }
  // The exit status once the program ended within seconds; -1 otherwise
  // (it is then killed) or when it did not exit normally.
  int WaitExit(int seconds) {
    int status = 0;
    for (int i = 0; i < seconds * 10 && !FEnded; ++i) {
      FEnded = waitpid(FPid, &status, WNOHANG) == FPid;
      if (!FEnded) Drain(100);
    }
    if (!FEnded) return -1;
    Drain(0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

private:
  // What the program wrote within timeoutMs (also after it closed the terminal).
  void Drain(int timeoutMs) {
    pollfd p{FMaster, POLLIN, 0};
    char buf[512];
    ssize_t n = 0;
    if (poll(&p, 1, timeoutMs) > 0) n = read(FMaster, buf, sizeof buf);
    if (n > 0)
      FScreen.append(buf, static_cast<size_t>(n));
    else if (timeoutMs > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
  }

  int FMaster = -1;
  pid_t FPid = -1;
  bool FEnded = false;
  std::string FScreen;
};
