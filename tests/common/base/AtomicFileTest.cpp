/*
 * Checks AtomicWriteFile, which returns 0 on success or an errno value on failure. The tests
 * expect an existing file to keep its permission bits and a new file to get its mode from the
 * umask. A write through a symlink should update the link's target and leave the link in place,
 * and a failed call should leave the target and no extra directory entry behind.
 */
#include "common/base/AtomicFile.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  // Keeps only the permission, setuid, setgid and sticky bits, so the file-type bits stay out of
  // the comparison; if stat fails, the zeroed struct gives 0.
  return st.st_mode & 07777;
}
size_t EntryCount(const std::string& dir) {
  size_t n = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++n;
  return n;
}
}  // namespace

TEST(AtomicWriteFile, ReplacesContentKeepingModeAndLinks) {
  ScopedTempDir dir;
  const std::string path = dir / "settings.ini";
  WriteFileBytes(path, "old content that is longer");
  chmod(path.c_str(), 0640);
  EXPECT_EQ(AtomicWriteFile(path, "new"), 0);
  EXPECT_EQ(ReadFileBytes(path), "new");
  EXPECT_EQ(ModeOf(path), 0640u);

  // The expected 0640 is 0666 with the umask bits 027 cleared, so a new file is expected to take
  // the default rights less the umask.
  const mode_t old = umask(027);
  EXPECT_EQ(AtomicWriteFile(dir / "fresh.ini", ""), 0);
  umask(old);
  EXPECT_EQ(ModeOf(dir / "fresh.ini"), 0640u);
  EXPECT_EQ(ReadFileBytes(dir / "fresh.ini"), "");

  fs::create_symlink("settings.ini", dir / "link.ini");
  EXPECT_EQ(AtomicWriteFile(dir / "link.ini", "via link"), 0);
  EXPECT_TRUE(fs::is_symlink(dir / "link.ini"));
  EXPECT_EQ(ReadFileBytes(path), "via link");
  // Exactly settings.ini, fresh.ini and link.ini: the link was not replaced by a regular file, and
  // no temporary file is left over.
  EXPECT_EQ(EntryCount(dir.Path()), 3u);
}

TEST(AtomicWriteFile, FailureLeavesTargetAndNoTemporaryFile) {
  ScopedTempDir dir;
  fs::create_directories(dir / "busy/inner");
  // A directory with content stands in the target's place; the call must report EISDIR and leave
  // the directory as it was.
  EXPECT_EQ(AtomicWriteFile(dir / "busy", "x"), EISDIR);
  EXPECT_TRUE(fs::is_directory(dir / "busy/inner"));
  EXPECT_EQ(AtomicWriteFile(dir / "missing/f.ini", "x"), ENOENT);
  EXPECT_EQ(AtomicWriteFile("", "x"), ENOENT);
  // Only "busy" remains, so none of the three failures left a temporary file.
  EXPECT_EQ(EntryCount(dir.Path()), 1u);
}
