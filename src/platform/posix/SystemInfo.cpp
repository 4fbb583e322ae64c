/*
 * Reads the effective user's name, the host name and environment variables; UserName falls back to
 * USER when the password database has no entry for the effective uid.
 */
#include "platform/SystemInfo.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

std::string UserName() {
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* res = nullptr;
  if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &res) == 0 && res && res->pw_name)
    return res->pw_name;
  return GetEnv("USER");
}

std::string ComputerName() {
  char host[256] = {};
  // Passing one byte less than the buffer size, with the buffer already zeroed, keeps a terminator
  // even if the name is truncated.
  if (gethostname(host, sizeof host - 1) != 0) return {};
  return host;
}

std::string GetEnv(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  // An unset variable and an empty one both give an empty string.
  return v ? std::string(v) : std::string();
}
