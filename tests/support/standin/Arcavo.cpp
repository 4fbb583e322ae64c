// Stand-in for the main backup program "Arcavo", for tests and the README's
// example. It does no backup; it tells what it was called with. Controlled
// by environment variables, all optional:
//
//   ARCAVO_STANDIN_RECORD=FILE   appends the call's arguments (without the
//                                program name) one per line, then an empty
//                                line that ends the call. One write per call,
//                                so parallel instances do not interleave.
//   ARCAVO_STANDIN_UIDS=FILE     appends the real user id, one line per call.
//   ARCAVO_STANDIN_EXIT=N        exit code (default 0). An argument naming a
//                                file that holds a line "StandInExit=N" sets
//                                the code for that call instead (the first
//                                such file wins), so the task files of a
//                                group can end differently.
//   ARCAVO_STANDIN_SLEEP_MS=N    sleeps N milliseconds before exiting.
//   ARCAVO_STANDIN_GATE=N        before exiting, waits until the record file
//                                holds N calls: proves that N instances ran
//                                at the same time. Gives up after 60 s with
//                                exit code 99, so a serial caller fails
//                                instead of hanging; at once when the record
//                                file is removed.
//
// Files are created with mode 0666 (less the umask), so that a call under
// another account can append to them when the folder allows it.
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

void Append(const std::string& file, const std::string& text) {
  if (file.empty()) return;
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return;
  ssize_t r;
  while ((r = write(fd, text.data(), text.size())) < 0 && errno == EINTR) {
  }
  close(fd);
}

// -1 when the file is gone: the test that made it has ended.
int CallsRecorded(const std::string& file) {
  std::ifstream in(file);
  if (!in) return -1;
  std::string line;
  int calls = 0;
  while (std::getline(in, line))
    if (line.empty()) ++calls;
  return calls;
}

// "StandInExit=N" in a file named by an argument; -1 when there is none.
int ExitFromTaskFile(const std::string& arg) {
  std::ifstream in(arg);
  std::string line;
  while (in && std::getline(in, line))
    if (line.rfind("StandInExit=", 0) == 0) return std::atoi(line.c_str() + 12);
  return -1;
}
}  // namespace

int main(int argc, char** argv) {
  std::string call;
  int code = std::atoi(Env("ARCAVO_STANDIN_EXIT").c_str());
  bool fromTask = false;
  for (int i = 1; i < argc; ++i) {
    call += argv[i];
    call += '\n';
    if (!fromTask) {
      const int c = ExitFromTaskFile(argv[i]);
      if (c >= 0) {
        code = c;
        fromTask = true;
      }
    }
  }
  call += '\n';
  const std::string record = Env("ARCAVO_STANDIN_RECORD");
  Append(record, call);
  Append(Env("ARCAVO_STANDIN_UIDS"), std::to_string(getuid()) + "\n");

  const int gate = std::atoi(Env("ARCAVO_STANDIN_GATE").c_str());
  if (gate > 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int calls; (calls = CallsRecorded(record)) < gate;) {
      if (calls < 0 || std::chrono::steady_clock::now() >= deadline) return 99;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  const int sleepMs = std::atoi(Env("ARCAVO_STANDIN_SLEEP_MS").c_str());
  if (sleepMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
  return code;
}
