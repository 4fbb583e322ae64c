#pragma once
// Runs a step as the unprivileged user "nobody" in a forked child, for tests
// that need permission failures (the tests run as root, who may do anything).
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Whether a nobody user exists; its ids in uid/gid.
inline bool NobodyIds(uid_t& uid, gid_t& gid) {
  const passwd* pw = getpwnam("nobody");
  if (!pw) return false;
  uid = pw->pw_uid;
  gid = pw->pw_gid;
  return true;
}

// The child changes to dir (as root, so dir only needs to be searchable by
// nobody for relative names below it), drops to nobody and returns step()'s
// value as exit status (keep it below 100). -1 if the child died, 100+ if
// it could not drop its rights.
inline int RunAsNobody(const std::string& dir, const std::function<int()>& step) {
  uid_t uid;
  gid_t gid;
  if (!NobodyIds(uid, gid)) return 110;
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(101);
    if (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0) _exit(102);
    _exit(step());
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
