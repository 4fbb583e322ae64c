#include "common/base/Umask.h"

#include <cstdlib>
#include <fstream>
#include <string>

mode_t CurrentUmask() {
  // Read without changing it: umask() would race with other threads.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  return 022;
}
