/*
 * Builds one private folder per test program on first use, creates home, XDG, temporary and
 * configuration folders inside it, and points the matching environment variables there. A gtest
 * global environment forces that creation before any test and removes the folder after the last
 * one. ScopedTempDir then hands out fresh subfolders.
 */
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
std::string MakeSandbox() {
  std::string tmpl = (fs::temp_directory_path() / "avtest-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create test sandbox");
  for (const char* sub : {"home", "home/.config", "home/.local/share", "home/.cache", "tmp", "etc"})
    fs::create_directories(fs::path(tmpl) / sub);
  setenv("HOME", (tmpl + "/home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (tmpl + "/home/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (tmpl + "/home/.local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (tmpl + "/home/.cache").c_str(), 1);
  setenv("TMPDIR", (tmpl + "/tmp").c_str(), 1);
  setenv("ARCAVO_SYSCONFDIR", (tmpl + "/etc").c_str(), 1);
  setenv("ARCAVO_SESSION_ACTIONS_FILE", (tmpl + "/session-actions.txt").c_str(), 1);
  setenv("ARCAVO_EVENTLOG_FILE", (tmpl + "/eventlog.txt").c_str(), 1);
  // No test reaches the real user manager or logind; tests that look at
  // the calls install a recording fake.
  setenv("ARCAVO_SYSTEMCTL", "false", 1);
  setenv("ARCAVO_LOGINCTL", "false", 1);
  return tmpl;
}

class SandboxEnvironment : public ::testing::Environment {
public:
  // Called for its side effect: the first call creates the sandbox and sets the variables.
  void SetUp() override { TestSandbox(); }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(TestSandbox(), ec);
  }
};

// The initializer runs during static initialization, so the environment is registered before the
// tests start.
const auto* const registered = ::testing::AddGlobalTestEnvironment(new SandboxEnvironment);
}  // namespace

const std::string& TestSandbox() {
  // A function-local static makes MakeSandbox run once, on the first call, wherever that call
  // comes from.
  static const std::string root = MakeSandbox();
  return root;
}

ScopedTempDir::ScopedTempDir() {
  std::string tmpl = TestSandbox() + "/dir-XXXXXX";
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create temp dir");
  FPath = tmpl;
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code ec;
  // Restores owner access first, so folders a test made unreadable or unwritable can still be
  // removed. Errors are ignored.
  fs::permissions(FPath, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(FPath, ec);
}
