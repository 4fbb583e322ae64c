/*
 * Creates and removes a local account through useradd, chpasswd and userdel. The steps are
 * serialized across processes by an exclusive flock on a shared lock file. The account's name and
 * password include the process id, so parallel test programs pick different names. A failed step
 * leaves FCreated false with FReason set, and the destructor deletes only an account that was
 * created.
 */
#include "support/ThrowawayAccount.h"

#include "common/base/CommandRunner.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <filesystem>
#include <pwd.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool Run(const std::vector<std::string>& argv) {
  std::string out;
  return RunCommand(argv, out, 60000);
}

// useradd and userdel refuse to work while another one holds the account
// files; test programs running side by side take turns here instead.
class TAccountLock {
public:
  TAccountLock() : FFd(open("/tmp/arcavo-test-accounts.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    // If the file cannot be opened, the steps run without the lock. Closing the descriptor
    // releases the flock.
    if (FFd >= 0) flock(FFd, LOCK_EX);
  }
  ~TAccountLock() {
    if (FFd >= 0) close(FFd);
  }

private:
  int FFd;
};
}  // namespace

TThrowawayAccount::TThrowawayAccount() {
  if (geteuid() != 0) {
    FReason = "needs root to create a throwaway account";
    return;
  }
  TAccountLock lock;
  FName = "avtest" + std::to_string(getpid());
  FPassword = "Thr0w-away " + std::to_string(getpid());
  if (!Run({"useradd", "--no-create-home", "--home-dir", "/nonexistent", "--shell", "/bin/sh", FName})) {
    FReason = "useradd failed";
    return;
  }
  FCreated = true;
  // chpasswd reads "name:password" from its input; popen keeps it there.
  FILE* p = popen("chpasswd", "w");
  // pclose returns the command's exit status, so only a zero exit from chpasswd counts as success.
  const bool set = p && std::fprintf(p, "%s:%s\n", FName.c_str(), FPassword.c_str()) > 0 && pclose(p) == 0;
  const passwd* pw = getpwnam(FName.c_str());
  if (!set || !pw) {
    FReason = "chpasswd failed";
    // Removes the half-made account so none is left behind when construction fails.
    Run({"userdel", FName});
    FCreated = false;
    return;
  }
  FUid = pw->pw_uid;
}

TThrowawayAccount::~TThrowawayAccount() {
  if (!FCreated) return;
  TAccountLock lock;
  Run({"userdel", "--force", FName});
}

TSharedTempDir::TSharedTempDir() {
  std::string tmpl = "/tmp/arcavo-shared-XXXXXX";
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create shared temp dir");
  // Mode 1777 lets every account create files, while the sticky bit keeps accounts from deleting
  // each other's files.
  chmod(tmpl.c_str(), 01777);
  FPath = tmpl;
}

TSharedTempDir::~TSharedTempDir() {
  std::error_code ec;
  std::filesystem::remove_all(FPath, ec);
}
