#pragma once
// Test sandbox: every test program runs with HOME, XDG_* and TMPDIR moved
// into a private folder, so no test touches the real home folder.
#include "support/FixtureFiles.h"

#include <string>

// Root folder of this test program's sandbox (removed at exit).
const std::string& TestSandbox();

// A fresh empty directory inside the sandbox, removed when destroyed.
class ScopedTempDir {
public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;
  const std::string& Path() const { return FPath; }
  // Path + "/" + name
  std::string operator/(const std::string& name) const { return FPath + "/" + name; }

private:
  std::string FPath;
};
