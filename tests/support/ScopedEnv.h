/*
 * The variable's old value is read at construction and put back at destruction, or the variable is
 * removed if it had none; copies are deleted so this happens only once.
 */
#pragma once
// Sets (or with nullptr unsets) an environment variable for one scope.
#include <cstdlib>
#include <optional>
#include <string>

class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : FName(name) {
    // The value is copied at once because setenv may invalidate the pointer getenv returned.
    if (const char* old = std::getenv(name)) FOld = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name, value.c_str()) {}
  ~ScopedEnv() {
    if (FOld) setenv(FName.c_str(), FOld->c_str(), 1);
    else unsetenv(FName.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  std::string FName;
  std::optional<std::string> FOld;
};
