/*
 * Checks that PrivateTempFolder takes an existing TMPDIR, and that EnsurePrivateFolder makes or
 * accepts only a real directory of the current user with mode 0700. It reports errno values
 * through its out parameter.
 */
#include "platform/TempFolder.h"

#include "support/ScopedEnv.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// lstat reports a symlink itself, not where it points.
mode_t ModeOf(const std::string& path) {
  struct stat st{};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st.st_mode;
}
}  // namespace

TEST(TempFolder, TmpdirWhenItExists) {
  ScopedTempDir dir;
  // The trailing slash is dropped from the result.
  ScopedEnv t("TMPDIR", dir.Path() + "/");
  // Starting at -1 shows that success writes 0.
  int error = -1;
  EXPECT_EQ(PrivateTempFolder(&error), dir.Path());
  EXPECT_EQ(error, 0);
}

TEST(TempFolder, CreatedPrivate) {
  ScopedTempDir base;
  const std::string p = base / "arcavo-1000";
  int error = -1;
  ASSERT_TRUE(EnsurePrivateFolder(p, &error));
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(S_ISDIR(ModeOf(p)));
  EXPECT_EQ(ModeOf(p) & 07777, 0700u);
  // Existing and right: accepted again.
  EXPECT_TRUE(EnsurePrivateFolder(p, &error));

  // Our own folder with group/other access is tightened.
  const std::string loose = base / "loose";
  ASSERT_EQ(mkdir(loose.c_str(), 0700), 0);
  // mkdir applies the umask, so chmod sets the loose mode exactly.
  ASSERT_EQ(chmod(loose.c_str(), 0777), 0);
  ASSERT_TRUE(EnsurePrivateFolder(loose, &error));
  EXPECT_EQ(ModeOf(loose) & 07777, 0700u);
}

TEST(TempFolder, UnsafeEntriesRejected) {
  ScopedTempDir base;
  const std::string target = base / "attacker";
  ASSERT_EQ(mkdir(target.c_str(), 0777), 0);
  ASSERT_EQ(chmod(target.c_str(), 0777), 0);
  ASSERT_EQ(symlink(target.c_str(), (base / "link-to-dir").c_str()), 0);
  ASSERT_EQ(symlink((base / "not-there").c_str(), (base / "dangling").c_str()), 0);
  WriteFileBytes(base / "file", "x");

  struct Case {
    const char* name;
    int error;
  };
  // Links, even dangling ones, give ELOOP; a file gives ENOTDIR; a missing parent is not created
  // and gives ENOENT.
  const Case cases[] = {
      {"link-to-dir", ELOOP},
      {"dangling", ELOOP},
      {"file", ENOTDIR},
      {"missing-parent/sub", ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int error = 0;
    EXPECT_FALSE(EnsurePrivateFolder(base / c.name, &error));
    EXPECT_EQ(error, c.error);
  }
  // Nothing was changed or created through the links.
  EXPECT_EQ(ModeOf(target) & 07777, 0777u);
  // The dangling link's target must still not exist.
  EXPECT_NE(access((base / "not-there").c_str(), F_OK), 0);
  EXPECT_TRUE(S_ISLNK(ModeOf(base / "link-to-dir")));
}

TEST(TempFolder, FolderOfAnotherUserRejected) {
  // Changing a folder's owner needs root.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to hand a folder to another user";
  const passwd* nobody = getpwnam("nobody");
  if (!nobody) GTEST_SKIP() << "no user nobody";
  ScopedTempDir base;
  const std::string p = base / "foreign";
  ASSERT_EQ(mkdir(p.c_str(), 0700), 0);
  ASSERT_EQ(chown(p.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  int error = 0;
  EXPECT_FALSE(EnsurePrivateFolder(p, &error));
  // A folder of another user is refused with EACCES, even with mode 0700.
  EXPECT_EQ(error, EACCES);
}
