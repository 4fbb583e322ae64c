/*
 * Tests directory enumeration and tree helpers against real temporary directories. This covers
 * TFindFile's First/Next loop with Windows-style masks and attribute filters, directory creation
 * and removal, ForEachDirectoryName, DeleteDirectoryTree with its counts, and the temp-directory
 * lookup. First and Next return 0 while entries remain and a Windows error code otherwise. A
 * leading dot makes an entry hidden. Stored bits such as system depend on the file system, so the
 * test that needs them skips where they cannot be kept.
 */
#include "common/NobodyChild.h"
#include "common/fs/DirListing.h"
#include "common/fs/FileUtils.h"
#include "common/fs/FindFile.h"
#include "common/fs/WinError.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// Sorts the names, since the directory gives them in no fixed order.
std::vector<std::string> List(const std::string& dir, const std::string& mask, uint32_t attrMask) {
  std::vector<std::string> names;
  TFindFile find;
  for (int rc = find.First(dir, mask, attrMask); rc == 0; rc = find.Next()) names.push_back(find.Data().Name);
  std::sort(names.begin(), names.end());
  return names;
}
using Names = std::vector<std::string>;
}  // namespace

TEST(FindFile, WindowsMaskMeaning) {
  struct Case { const char* name; const char* mask; bool match; };
  // "*.*" matches names with or without a dot, while "*." matches only names without one. A "?"
  // may match nothing at the end or before a dot, so "a?.txt" takes "a.txt" and "file?" takes
  // "file" but not "file12". Case counts, the extension must end the name, and an empty mask
  // matches nothing.
  const Case cases[] = {
      {"a.txt", "*", true},       {"abc", "*.*", true},        {".hidden", "*.*", true},
      {"abc", "*.", true},        {"a.txt", "*.", false},      {"abc", "ab?.", true},
      {"a.txt", "*.txt", true},   {"a.TXT", "*.txt", false},   {"a.txt.bak", "*.txt", false},
      {"abc", "abc.*", true},     {"abc.d", "abc.*", true},    {"abcd", "abc.*", false},
      {"a1.txt", "a?.txt", true}, {"a.txt", "a?.txt", true},   {"ab1.txt", "a?.txt", false},
      {"file", "file?", true},    {"file1", "file?", true},    {"file12", "file?", false},
      {"x.y.z", "*.z", true},     {"xyz", "x*z*", true},       {"x", "", false},
      {"report.txt", "rep*t.txt", true}, {"report.txt", "r*x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesFindMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
}

// Without the stored bits of files, only directories keep theirs; a mask
// that excludes hidden or system entries still reads them.
TEST(FindFile, StoredBitsOfFilesCanBeLeftUnread) {
  ScopedTempDir d;
  WriteFileBytes(d / "sys", "");
  mkdir((d / "sub").c_str(), 0755);
  // Setting faSysFile and reading it back tells whether this file system keeps stored bits.
  if (FileSetAttr(d / "sys", faSysFile | faArchive) != 0 || FileGetAttr(d / "sys") != int(faSysFile | faArchive))
    GTEST_SKIP() << "the sandbox file system keeps no stored attribute bits";
  ASSERT_EQ(FileSetAttr(d / "sub", faSysFile), 0);
  for (const bool fileBits : {true, false}) {
    TFindFile find;
    // With file bits off, the file shows only faArchive while the directory still shows its
    // faSysFile.
    find.SetReadFileBits(fileBits);
    std::vector<std::pair<std::string, uint32_t>> seen;
    for (int rc = find.First(d.Path(), "*", faAnyFile); rc == 0; rc = find.Next())
      seen.emplace_back(find.Data().Name, find.Data().Attributes);
    std::sort(seen.begin(), seen.end());
    const std::vector<std::pair<std::string, uint32_t>> want = {
        {"sub", faDirectory | faSysFile}, {"sys", fileBits ? faSysFile | faArchive : faArchive}};
    EXPECT_EQ(seen, want) << fileBits;
  }
  // System entries excluded: both go, the file by its stored bit.
  TFindFile find;
  find.SetReadFileBits(false);
  // The mask omits faSysFile, so both entries drop out and First finds nothing. The file drops out
  // by its stored bit even though file bits are not read into the results.
  EXPECT_EQ(find.First(d.Path(), "*", faDirectory | faHidden), ERROR_FILE_NOT_FOUND);
}

TEST(FindFile, EnumeratesWithAttributeMask) {
  ScopedTempDir d;
  WriteFileBytes(d / "f.txt", "12");
  WriteFileBytes(d / "g.dat", "12345");
  WriteFileBytes(d / ".h", "");
  mkdir((d / "sub").c_str(), 0755);
  // A mask of 0 leaves out the hidden ".h" and the directory. faDirectory brings back "sub" but
  // not ".h".
  EXPECT_EQ(List(d.Path(), "*", faAnyFile), (Names{".h", "f.txt", "g.dat", "sub"}));
  EXPECT_EQ(List(d.Path(), "*.*", 0), (Names{"f.txt", "g.dat"}));
  EXPECT_EQ(List(d.Path(), "*", faDirectory), (Names{"f.txt", "g.dat", "sub"}));
  EXPECT_EQ(List(d.Path(), "*.txt", faAnyFile), (Names{"f.txt"}));

  TFindFile find;
  // No match in an existing directory is ERROR_FILE_NOT_FOUND, while a missing directory is
  // ERROR_PATH_NOT_FOUND.
  EXPECT_EQ(find.First(d.Path(), "*.xyz"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(find.First(d / "missing", "*"), ERROR_PATH_NOT_FOUND);
  // A mask without wildcards finds the one file, with its size, archive bit and write time.
  ASSERT_EQ(find.First(d.Path(), "g.dat"), 0);
  EXPECT_EQ(find.Data().Size, 5u);
  EXPECT_EQ(find.Data().Attributes, faArchive);
  EXPECT_EQ(find.Data().LastWriteTime, GetFileLastWriteTime(d / "g.dat"));
  const TFileTimestamps ts = FindDataToTimestamps(find.Data());
  EXPECT_TRUE(ts.Valid);
  EXPECT_EQ(ts.LastWriteTime, find.Data().LastWriteTime);
  EXPECT_EQ(find.Next(), ERROR_NO_MORE_FILES);
}

TEST(DirUtils, CreationEmptinessAndTypes) {
  ScopedTempDir d;
  // ForceDirectories creates every missing level and returns true when the path already exists. It
  // fails when a component is a file or the path is empty.
  EXPECT_TRUE(ForceDirectories(d / "a/b/c"));
  EXPECT_TRUE(DirectoryExists(d / "a/b/c"));
  EXPECT_TRUE(ForceDirectories(d / "a/b/c"));  // already there
  WriteFileBytes(d / "file", "");
  EXPECT_FALSE(ForceDirectories(d / "file/x"));
  EXPECT_FALSE(ForceDirectories(""));

  // A dot-file counts as content.
  EXPECT_TRUE(IsDirectoryEmpty(d / "a/b/c"));
  WriteFileBytes(d / "a/b/c/.x", "");
  EXPECT_FALSE(IsDirectoryEmpty(d / "a/b/c"));
  WriteFileBytes(d / "a/note.txt", "");
  struct Case { const char* ext; bool exists; };
  // The extension works with or without its dot, and an empty one also finds a match here.
  for (const Case& c : {Case{"txt", true}, Case{".txt", true}, Case{"doc", false}, Case{"", true}})
    EXPECT_EQ(FileTypeExists(d / "a", c.ext), c.exists) << c.ext;

  // A non-empty directory is refused. Once it is emptied, removal with true returns 0, and
  // removing it again reports ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(RemoveDir(d / "a/b/c"), ERROR_DIR_NOT_EMPTY);
  unlink((d / "a/b/c/.x").c_str());
  EXPECT_EQ(RemoveDir(d / "a/b/c", true), 0);
  EXPECT_EQ(RemoveDir(d / "a/b/c"), ERROR_FILE_NOT_FOUND);
}

// The names without "." and ".."; only a real directory counts as one, a
// link to one does not, and without kinds nothing is a directory.
TEST(DirUtils, ForEachDirectoryNameGivesNamesAndKinds) {
  ScopedTempDir d;
  ASSERT_EQ(mkdir((d / "sub").c_str(), 0755), 0);
  WriteFileBytes(d / "file", "");
  ASSERT_EQ(symlink("sub", (d / "link").c_str()), 0);
  for (const bool kinds : {true, false}) {
    std::vector<std::pair<std::string, bool>> seen;
    // When kinds are asked for, "link" still reports false even though it points at "sub".
    ASSERT_EQ(ForEachDirectoryName(d.Path(), kinds, [&](const char* n, bool isDir) { seen.emplace_back(n, isDir); }), 0);
    std::sort(seen.begin(), seen.end());
    const std::vector<std::pair<std::string, bool>> want = {{"file", false}, {"link", false}, {"sub", kinds}};
    EXPECT_EQ(seen, want) << kinds;
  }
  int calls = 0;
  // A missing path and a path that is a file give different codes, and the callback runs for
  // neither.
  EXPECT_EQ(ForEachDirectoryName(d / "missing", true, [&](const char*, bool) { ++calls; }), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(ForEachDirectoryName(d / "file", true, [&](const char*, bool) { ++calls; }), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(calls, 0);
}

TEST(DirUtils, DeleteTreeKeepsOrRemovesTheRoot) {
  ScopedTempDir d;
  const std::string root = d / "root";
  ForceDirectories(root + "/sub/deeper");
  ForceDirectories(root + "/empty");
  ForceDirectories(d / "outside");
  WriteFileBytes(d / "outside/keep", "k");
  // The files include a dot-file and a read-only one. Two links, one to a file and one to a
  // directory, point outside the tree.
  for (const char* f : {"a.txt", ".hidden", "ro.txt", "sub/x", "sub/deeper/y"}) WriteFileBytes(root + "/" + f, "");
  chmod((root + "/ro.txt").c_str(), 0444);
  ASSERT_EQ(symlink((d / "outside/keep").c_str(), (root + "/link").c_str()), 0);
  ASSERT_EQ(symlink((d / "outside").c_str(), (root + "/dirlink").c_str()), 0);

  TDeleteTreeCounts counts;
  EXPECT_TRUE(DeleteDirectoryTree(root, false, &counts));
  EXPECT_TRUE(DirectoryExists(root));
  EXPECT_TRUE(IsDirectoryEmpty(root));
  EXPECT_EQ(counts.Files, 7);  // five files and two links
  // The three directories are sub, sub/deeper and empty. Removing the read-only file causes no
  // failure.
  EXPECT_EQ(counts.Directories, 3);
  EXPECT_EQ(counts.Failures, 0);
  EXPECT_EQ(ReadFileBytes(d / "outside/keep"), "k");  // links are not followed

  // With true the root goes as well. The counts start again, so only the now empty root is
  // counted.
  EXPECT_TRUE(DeleteDirectoryTree(root, true, &counts));
  EXPECT_FALSE(DirectoryExists(root));
  EXPECT_EQ(counts.Directories, 1);
  EXPECT_TRUE(DeleteDirectoryTree(root, true, &counts));  // missing: nothing to do
  // Every count is zero, so each call resets the counts rather than adding to them.
  EXPECT_EQ(counts.Files + counts.Directories + counts.Failures, 0);
}

TEST(DirUtils, UndeletableFileKeepsItsDirectoryAndParents) {
  uid_t uid;
  gid_t gid;
  if (!NobodyIds(uid, gid)) GTEST_SKIP() << "no user nobody to run the permission case";
  ScopedTempDir d;
  // Mode 0711 lets nobody pass through the temporary directory to "tree" without listing it.
  chmod(d.Path().c_str(), 0711);
  // Everything belongs to nobody except "locked", whose file nobody cannot delete.
  ForceDirectories(d / "tree/a/locked");
  ForceDirectories(d / "tree/b");
  for (const char* f : {"tree/top", "tree/a/f", "tree/a/locked/stuck", "tree/b/g"}) WriteFileBytes(d / f, "");
  for (const char* p : {"tree", "tree/top", "tree/a", "tree/a/f", "tree/b", "tree/b/g"})
    ASSERT_EQ(chown((d / p).c_str(), uid, gid), 0);
  // "locked" keeps the test's owner, so nobody cannot delete "stuck" inside it. That one failure
  // leaves "locked", "a" and "tree" in place.
  chmod((d / "tree/a/locked").c_str(), 0755);

  // The result packs the outcome into one int: 1 for success, plus failures × 2, files × 8 and
  // directories × 32. The expected counts stay below each stride: one failure, three files, one
  // directory.
  const int rc = RunAsNobody(d.Path(), [] {
    TDeleteTreeCounts c;
    const bool ok = DeleteDirectoryTree("tree", true, &c);
    return (ok ? 1 : 0) + 2 * c.Failures + 8 * c.Files + 32 * c.Directories;
  });
  EXPECT_EQ(rc, 0 + 2 * 1 + 8 * 3 + 32 * 1);  // false; one failure; top, f, g; directory b
  EXPECT_TRUE(FileExists(d / "tree/a/locked/stuck"));
  EXPECT_TRUE(DirectoryExists(d / "tree/a"));
  EXPECT_FALSE(FileExists(d / "tree/a/f"));
  EXPECT_FALSE(DirectoryExists(d / "tree/b"));
  EXPECT_FALSE(FileExists(d / "tree/top"));
}

TEST(DirUtils, TempDirectoryIsThePrivateFolder) {
  // The sandbox sets TMPDIR; the folder comes back with a trailing delimiter.
  const std::string tmp = GetTempDirectory();
  ASSERT_FALSE(tmp.empty());
  EXPECT_EQ(tmp, std::string(getenv("TMPDIR")) + "/");
  EXPECT_TRUE(DirectoryExists(tmp));
}
