/*
 * Tests how Windows-style attributes map onto a POSIX file system. Read-only follows the write
 * bits of the mode, hidden follows a leading dot, and directory and reparse point come from the
 * entry's kind and links. Other bits are kept as hex text in the DosAttribXattr extended
 * attribute. The tests also cover the timestamp, length and existence helpers, the forms that work
 * on an open descriptor, and the behaviour without user extended attributes. Tests that need those
 * attributes or a mount skip where the sandbox lacks them.
 */
#include "common/fs/FileUtils.h"
#include "common/fs/WinError.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {
// Sets a throwaway user attribute on a probe file; success means stored bits can be kept. The
// probe is removed either way.
bool UserXattrsSupported(const std::string& dir) {
  const std::string probe = dir + "/xattr-probe";
  WriteFileBytes(probe, "");
  const bool ok = setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
  unlink(probe.c_str());
  return ok;
}

// Returns the raw stored value, or "" when it is absent or cannot be read.
std::string StoredText(const std::string& name) {
  char buf[64];
  const ssize_t n = getxattr(name.c_str(), DosAttribXattr, buf, sizeof buf);
  return n < 0 ? std::string() : std::string(buf, static_cast<size_t>(n));
}

// Keeps permission and special bits, and returns 0 when stat fails.
mode_t ModeOf(const std::string& name) {
  struct stat st;
  return stat(name.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}
}  // namespace

TEST(FileAttributes, MappingFromModeNameAndLinks) {
  ScopedTempDir d;
  WriteFileBytes(d / "plain", "12345");
  WriteFileBytes(d / "ro", "x");
  chmod((d / "ro").c_str(), 0444);
  WriteFileBytes(d / ".dot", "");
  mkdir((d / "sub").c_str(), 0755);
  mkdir((d / ".hid").c_str(), 0755);
  mkdir((d / "rodir").c_str(), 0555);  // no read-only for directories from the mode
  ASSERT_EQ(symlink("plain", (d / "lnk").c_str()), 0);
  ASSERT_EQ(symlink("sub", (d / "dlnk").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (d / "dang").c_str()), 0);

  struct Case { const char* name; bool follow; int attr; };
  // Read-only from the mode adds 0x01 to the archive bit 0x20, and a leading dot adds hidden 0x02.
  // A directory is 0x10 without archive, and its mode gives no read-only. An unfollowed link adds
  // 0x400 to its target's kind, with a dangling one counted as a file. A followed dangling link or
  // a missing name gives -1.
  const Case cases[] = {
      {"plain", true, 0x20}, {"ro", true, 0x21},    {".dot", true, 0x22},  {"sub", true, 0x10},
      {".hid", true, 0x12},  {"rodir", true, 0x10}, {"lnk", false, 0x420}, {"lnk", true, 0x20},
      {"dlnk", false, 0x410}, {"dlnk", true, 0x10}, {"dang", false, 0x420}, {"dang", true, -1},
      {"missing", true, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(FileGetAttr(d / c.name, c.follow), c.attr) << c.name << " " << c.follow;

  TFileAttributeData data;
  EXPECT_EQ(GetFileAttributeData(d / "plain", data, true), 0);
  EXPECT_EQ(data.Size, 5u);
  // Unfollowed, the link itself is described, and its size reads as 0.
  EXPECT_EQ(GetFileAttributeData(d / "lnk", data, false), 0);
  EXPECT_EQ(data.Size, 0u);
  EXPECT_EQ(GetFileAttributeData(d / "missing", data, true), ERROR_FILE_NOT_FOUND);
  // A path through a regular file is ERROR_PATH_NOT_FOUND, while a dangling target is
  // ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(GetFileAttributeData(d / "plain/below", data, true), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(GetFileAttributeData(d / "dang", data, true), ERROR_FILE_NOT_FOUND);

  struct Exists { const char* name; bool follow; bool file; bool dir; };
  // Unfollowed, a dangling link still exists as a file, and a link to a directory still passes
  // DirectoryExists.
  const Exists exists[] = {
      {"plain", true, true, false}, {"sub", true, false, true},   {"lnk", true, true, false},
      {"dlnk", true, false, true},  {"dlnk", false, false, true}, {"dang", true, false, false},
      {"dang", false, true, false}, {"missing", true, false, false},
  };
  for (const auto& e : exists) {
    EXPECT_EQ(FileExists(d / e.name, e.follow), e.file) << e.name << " " << e.follow;
    EXPECT_EQ(DirectoryExists(d / e.name, e.follow), e.dir) << e.name << " " << e.follow;
  }

  std::string target;
  EXPECT_TRUE(IsReparsePoint(d / "dang"));
  EXPECT_FALSE(IsReparsePoint(d / "plain"));
  EXPECT_TRUE(GetLinkTarget(d / "dlnk", target));
  EXPECT_EQ(target, "sub");
  EXPECT_FALSE(GetLinkTarget(d / "plain", target));
}

TEST(FileAttributes, TimesAndLength) {
  ScopedTempDir d;
  const std::string f = d / "f";
  WriteFileBytes(f, "0123456789");
  // FILETIME counts 100 ns units, so half a second is 5000000. The timespec pair sets access to
  // the whole second and modification to half a second later.
  const FILETIME mtime = UnixTimeToFileTime(1588327200) + 5000000;  // 2020-05-01 10:00:00.5 UTC
  const struct timespec times[2] = {{1588327200, 0}, {1588327200, 500000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
  ASSERT_EQ(utimensat(AT_FDCWD, d.Path().c_str(), times, 0), 0);

  EXPECT_EQ(GetFileLastWriteTime(f), mtime);
  EXPECT_EQ(GetFileLength(f), 10);
  EXPECT_EQ(GetFileLastWriteTime(d / "missing"), 0u);
  EXPECT_EQ(GetFileLength(d / "missing"), 0);
  TFileAttributeData data;
  ASSERT_EQ(GetFileAttributeData(f, data, true), 0);
  EXPECT_EQ(data.LastAccessTime, UnixTimeToFileTime(1588327200));
  EXPECT_GT(data.CreationTime, UnixTimeToFileTime(1588327200));  // made just now
  EXPECT_LE(data.CreationTime, NowFileTime());

  TDateTime local;
  ASSERT_TRUE(FileTimeToLocalDateTime(mtime, local));
  // GetFileAge is the write time in local time. It gives 0 for a missing name, and
  // GetDirectoryTime gives 0 for a file.
  EXPECT_EQ(GetFileAge(f), local);
  EXPECT_EQ(GetFileAge(d / "missing"), 0);
  EXPECT_EQ(GetDirectoryTime(d.Path()), local);
  EXPECT_EQ(GetDirectoryTime(f), 0);  // not a directory
}

TEST(FileAttributes, ReadOnlyIsTheWriteBit) {
  ScopedTempDir d;
  const std::string f = d / "f";
  WriteFileBytes(f, "x");
  chmod(f.c_str(), 0664);
  EXPECT_EQ(FileSetAttr(f, faReadOnly | faArchive), 0);
  EXPECT_EQ(ModeOf(f), 0444u);  // every write bit cleared
  EXPECT_EQ(FileGetAttr(f), 0x21);
  EXPECT_EQ(FileSetAttr(f, faArchive), 0);
  EXPECT_EQ(ModeOf(f), 0644u);  // the owner may write again
  EXPECT_EQ(FileGetAttr(f), 0x20);
  EXPECT_EQ(StoredText(f), "");  // nothing beyond the default was stored

  // The last argument chooses the direction: false sets read-only and true clears it.
  EXPECT_EQ(ModifyFileAttributes(f, faReadOnly, false), 0);
  EXPECT_EQ(FileGetAttr(f), 0x21);
  EXPECT_EQ(ModifyFileAttributes(f, faReadOnly, true), 0);
  EXPECT_EQ(FileGetAttr(f), 0x20);
  EXPECT_EQ(ModifyFileAttributes(d / "missing", faReadOnly, true), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FileSetAttr(d / "missing", faArchive), ERROR_FILE_NOT_FOUND);

  // A read-only directory must stay writable.
  EXPECT_EQ(FileSetAttr(d.Path(), faReadOnly), 0);
  EXPECT_NE(ModeOf(d.Path()) & S_IWUSR, 0u);
}

TEST(FileAttributes, StoredBitsInDosAttrib) {
  ScopedTempDir d;
  if (!UserXattrsSupported(d.Path())) GTEST_SKIP() << "the sandbox file system has no user extended attributes";
  const std::string f = d / "f";
  WriteFileBytes(f, "x");
  EXPECT_EQ(FileSetAttr(f, faHidden | faSysFile | faArchive), 0);
  // Hidden, system and archive are stored together as hex text.
  EXPECT_EQ(StoredText(f), "0x26");
  EXPECT_EQ(FileGetAttr(f), 0x26);
  EXPECT_EQ(FileSetAttr(f, 0), 0);
  // Clearing every bit reads back as faNormal rather than 0.
  EXPECT_EQ(FileGetAttr(f), static_cast<int>(faNormal));
  EXPECT_EQ(FileSetAttr(d.Path(), faReadOnly | faHidden), 0);
  // A directory's mode cannot carry read-only, so that bit is stored with hidden and directory:
  // 0x10 | 0x02 | 0x01 is "0x13".
  EXPECT_EQ(FileGetAttr(d.Path()), 0x13);
  EXPECT_EQ(StoredText(d.Path()), "0x13");

  // Values as Samba writes them: text, maybe followed by a NUL and a binary
  // record. Read-only of a file comes from its mode only.
  struct Case { std::string value; int attr; };
  // Only the text before a NUL is parsed, and the "x" may be either case. "0x21" reads as 0x20
  // because the mode has write bits. A stored 0 reads as faNormal 0x80, and unparsable text leaves
  // the archive default 0x20.
  const Case cases[] = {
      {std::string("0x24\0\0\3\0\3\0\0\0\x11\0", 14), 0x24}, {"0x21", 0x20}, {"0X4", 0x04},
      {"0x0", 0x80}, {"garbage", 0x20}, {"0x", 0x20}, {"0x2g", 0x20},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(setxattr(f.c_str(), DosAttribXattr, c.value.data(), c.value.size(), 0), 0);
    EXPECT_EQ(FileGetAttr(f), c.attr) << c.value;
  }
}

// The forms for an open file read and write what the named forms do; the
// name gives the hidden bit.
TEST(FileAttributes, OpenFileFormsMatchTheNamedOnes) {
  ScopedTempDir d;
  const bool stored = UserXattrsSupported(d.Path());
  WriteFileBytes(d / "plain", "12345");
  WriteFileBytes(d / "ro", "x");
  chmod((d / "ro").c_str(), 0444);
  WriteFileBytes(d / ".dot", "");
  WriteFileBytes(d / "sys", "");
  if (stored) ASSERT_EQ(FileSetAttr(d / "sys", faSysFile | faArchive), 0);
  for (const char* name : {"plain", "ro", ".dot", "sys"}) {
    SCOPED_TRACE(name);
    const std::string f = d / name;
    // The handle form is also given the name, since hidden comes from it.
    const int fd = open(f.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    TFileAttributeData byName, byHandle;
    ASSERT_EQ(GetFileAttributeData(f, byName, true), 0);
    ASSERT_EQ(GetFileAttributeDataOfHandle(fd, f, byHandle), 0);
    EXPECT_EQ(byHandle.Attributes, byName.Attributes);
    EXPECT_EQ(byHandle.Size, byName.Size);
    EXPECT_EQ(byHandle.LastWriteTime, byName.LastWriteTime);
    EXPECT_EQ(byHandle.CreationTime, byName.CreationTime);
    close(fd);
  }

  // A new file reads as archive, plus read-only and hidden as mode and name say.
  EXPECT_EQ(NewFileAttributes(d / "x", 0644), faArchive);
  EXPECT_EQ(NewFileAttributes(d / ".x", 0444), faArchive | faReadOnly | faHidden);

  const std::string f = d / "w";
  WriteFileBytes(f, "x");
  const int fd = open(f.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  // Hidden is expected only when user extended attributes work; read-only goes into the mode
  // either way.
  const uint32_t want = faReadOnly | faArchive | (stored ? faHidden : 0);
  EXPECT_EQ(FileSetAttrOfHandle(fd, f, want), 0);
  EXPECT_EQ(FileGetAttr(f), static_cast<int>(want));
  EXPECT_EQ(ModeOf(f) & 0222, 0u);
  TFileTimestamps ts;
  ts.Valid = true;
  ts.LastWriteTime = UnixTimeToFileTime(1588327200);
  ts.LastAccessTime = UnixTimeToFileTime(1588320000);
  // Only the write and access times are set, and they are checked after the descriptor is closed.
  EXPECT_EQ(SetFileTimestampsOfHandle(fd, ts, false, true), 0);
  close(fd);
  TFileAttributeData data;
  ASSERT_EQ(GetFileAttributeData(f, data, true), 0);
  EXPECT_EQ(data.LastWriteTime, ts.LastWriteTime);
  EXPECT_EQ(data.LastAccessTime, ts.LastAccessTime);
}

TEST(FileAttributes, WithoutUserXattrsReadOnlyStillWorks) {
  // ramfs keeps no user extended attributes; mounting it needs root.
  ScopedTempDir d;
  const std::string mnt = d / "ramfs";
  ASSERT_EQ(mkdir(mnt.c_str(), 0700), 0);
  // Skips when mounting is not allowed; the umount below detaches the ramfs again.
  if (mount("none", mnt.c_str(), "ramfs", 0, nullptr) != 0)
    GTEST_SKIP() << "cannot mount a ramfs here (" << strerror(errno) << ")";
  {
    const std::string f = mnt + "/f";
    WriteFileBytes(f, "x");
    ASSERT_FALSE(UserXattrsSupported(mnt));
    // The call succeeds even though hidden and system cannot be kept, and read-only still reaches
    // the mode.
    EXPECT_EQ(FileSetAttr(f, faReadOnly | faHidden | faSysFile | faArchive), 0);
    EXPECT_EQ(ModeOf(f) & 0222, 0u);
    EXPECT_EQ(FileGetAttr(f) & faReadOnly, faReadOnly);
    EXPECT_EQ(FileSetAttr(f, faArchive), 0);
    // With the write bit back, only the archive default remains.
    EXPECT_EQ(FileGetAttr(f), 0x20);
    EXPECT_EQ(ModifyFileAttributes(f, faHidden, false), 0);  // cannot be kept, but no failure
  }
  EXPECT_EQ(umount(mnt.c_str()), 0);
}

// Kind, size and permission bits in one call; a dangling link exists as an
// entry but has no mode when followed.
TEST(FileAttributes, ModeSizeAndExistence) {
  ScopedTempDir d;
  WriteFileBytes(d / "f", "12345");
  ASSERT_EQ(symlink("gone", (d / "dangling").c_str()), 0);
  TFileMode m;
  // One call fills the kind, size and permission bits.
  ASSERT_EQ(SetFileMode(d / "f", 0640), 0);
  ASSERT_EQ(GetFileMode(d / "f", m), 0);
  EXPECT_TRUE(m.IsRegular());
  EXPECT_EQ(m.Size, 5);
  EXPECT_EQ(m.Mode & 07777, 0640u);
  ASSERT_EQ(GetFileMode(d.Path(), m), 0);
  EXPECT_TRUE(m.IsDirectory());
  EXPECT_TRUE(EntryExists(d / "dangling"));
  // Followed, a dangling link has no target. Unfollowed, the link itself is neither regular nor a
  // directory.
  EXPECT_EQ(GetFileMode(d / "dangling", m), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetFileMode(d / "dangling", m, false), 0);
  EXPECT_FALSE(m.IsRegular() || m.IsDirectory());
  EXPECT_FALSE(EntryExists(d / "absent"));
  EXPECT_EQ(SetFileMode(d / "absent", 0600), ERROR_FILE_NOT_FOUND);
}
