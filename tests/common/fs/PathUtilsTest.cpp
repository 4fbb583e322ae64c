/*
 * Tests the string-only path helpers of PathUtils under both PathStyle values. Windows style
 * treats '\' and '/' as delimiters, knows drives and UNC shares, and compares names without regard
 * to case. Posix style splits only at '/' and treats backslash and colon as ordinary characters.
 * Most checks are tables run through a loop; Case2 and Case3 reuse a const char* field whose first
 * character, 'W' or 'P', selects the style. A seeded random test covers the length limit of
 * ShortenPath. The ExistingParent cases use both an injected existence check and the real file
 * system.
 */
#include "common/fs/PathUtils.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sys/stat.h>

namespace {
constexpr PathStyle W = PathStyle::Windows;
constexpr PathStyle P = PathStyle::Posix;

struct Case2 {
  const char* a;
  const char* b;
  const char* expected;
};
struct Case3 {
  const char* a;
  const char* b;
  const char* c;
  const char* expected;
};
}  // namespace

TEST(PathUtils, NativeStyleIsPosixOnLinux) {
  // Calls without a style argument must behave as Posix.
  EXPECT_EQ(PathStyle::Native, P);
  EXPECT_EQ(JoinPath("/a", "b"), "/a/b");
  EXPECT_TRUE(IsAbsolutePath("/x"));
  EXPECT_FALSE(IsAbsolutePath("C:\\x"));
}

TEST(PathUtils, DelphiBasics) {
  // Each row gives the expected results of the five Extract functions for one path.
  struct {
    const char* path;
    PathStyle style;
    const char *name, *filePath, *dir, *ext, *drive;
  } cases[] = {
      {"C:\\dir.x\\file.txt", W, "file.txt", "C:\\dir.x\\", "C:\\dir.x", ".txt", "C:"},
      {"C:\\file", W, "file", "C:\\", "C:\\", "", "C:"},
      {"C:file.gz", W, "file.gz", "C:", "C:", ".gz", "C:"},
      {"\\\\srv\\share\\d\\a.b.c", W, "a.b.c", "\\\\srv\\share\\d\\", "\\\\srv\\share\\d", ".c", "\\\\srv\\share"},
      {"dir.x\\", W, "", "dir.x\\", "dir.x", "", ""},
      {"/home/anna/notes.txt", P, "notes.txt", "/home/anna/", "/home/anna", ".txt", ""},
      {"/notes", P, "notes", "/", "/", "", ""},
      {"a.b/c", P, "c", "a.b/", "a.b", "", ""},
      {"back\\slash.x", P, "back\\slash.x", "", "", ".x", ""},  // '\' is a name character on Linux
      {"C:\\x", P, "C:\\x", "", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ExtractFileName(c.path, c.style), c.name);
    EXPECT_EQ(ExtractFilePath(c.path, c.style), c.filePath);
    EXPECT_EQ(ExtractFileDir(c.path, c.style), c.dir);
    EXPECT_EQ(ExtractFileExt(c.path, c.style), c.ext);
    EXPECT_EQ(ExtractFileDrive(c.path, c.style), c.drive);
  }
  // Only the last extension is replaced, and the dot in a directory name is never taken as one.
  EXPECT_EQ(ChangeFileExt("/a.b/c.tar.gz", ".zip", P), "/a.b/c.tar.zip");
  EXPECT_EQ(ChangeFileExt("/a.b/c", ".gz", P), "/a.b/c.gz");
  EXPECT_EQ(ChangeFileExt("C:\\a.b\\c.gz", "", W), "C:\\a.b\\c");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/a/", P), "/a");
  // The Posix root keeps its slash, while "C:\" loses its backslash.
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/", P), "/");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("C:\\", W), "C:");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a", P), "/a/");
  // The Windows comparison folds case for non-ASCII letters as well.
  EXPECT_TRUE(SameFileName("C:\\Ärger\\A.TXT", "c:\\ärger\\a.txt", W));
  EXPECT_FALSE(SameFileName("/a/Report.txt", "/a/report.txt", P));
  EXPECT_TRUE(SameFileName("/a/Report.txt", "/a/Report.txt", P));
}

TEST(PathUtils, DelimiterAndExtensionHelpers) {
  EXPECT_EQ(SlashToBackslash("C:/a/b\\c", W), "C:\\a\\b\\c");
  EXPECT_EQ(SlashToBackslash("/a/b", P), "/a/b");
  // An empty path stays empty and does not become a bare delimiter.
  EXPECT_EQ(WithTrailingDelimiter("", W), "");
  EXPECT_EQ(WithTrailingDelimiter("C:\\a", W), "C:\\a\\");
  EXPECT_EQ(WithTrailingDelimiter("C:\\a\\", W), "C:\\a\\");
  EXPECT_EQ(WithTrailingDelimiter("/a", P), "/a/");
  EXPECT_EQ(WithTrailingDelimiter("/", P), "/");

  const Case2 remove[] = {
      {"C:\\dir.x\\file", "W", "C:\\dir.x\\file"},  // a dot before the last delimiter is no extension
      {"C:\\dir\\file.tar.gz", "W", "C:\\dir\\file.tar"},
      {"file.", "W", "file"},
      {".hidden", "W", ""},
      {"/dir.x/file", "P", "/dir.x/file"},
      {"/dir/file.gz", "P", "/dir/file"},
      {"dir.x\\file", "P", "dir"},  // no delimiter on Linux
  };
  // The middle string selects the style.
  for (const auto& c : remove) EXPECT_EQ(RemoveExtension(c.a, *c.b == 'W' ? W : P), c.expected) << c.a;

  const Case3 replace[] = {
      {"", ".txt", "W", ""},
      {"C:\\a\\f.gz", ".txt", "W", "C:\\a\\f.txt"},
      {"C:\\a\\f.gz", "txt", "W", "C:\\a\\f.txt"},
      {"C:\\a\\f.gz", "", "W", "C:\\a\\f"},
      {"C:\\a\\f.gz", ".", "W", "C:\\a\\f"},
      {"C:\\a.b\\f", "..x", "W", "C:\\a.b\\f..x"},
      {"/a.b/f", "ini", "P", "/a.b/f.ini"},
  };
  for (const auto& c : replace) EXPECT_EQ(ReplaceExtension(c.a, c.b, *c.c == 'W' ? W : P), c.expected) << c.a;
}

TEST(PathUtils, JoinAndCompletePath) {
  EXPECT_EQ(JoinPath("C:\\a", "", W), "C:\\a");
  EXPECT_EQ(JoinPath("", "b", W), "b");
  EXPECT_EQ(JoinPath("C:\\a", "b", W), "C:\\a\\b");
  EXPECT_EQ(JoinPath("C:\\a\\", "b", W), "C:\\a\\b");
  EXPECT_EQ(JoinPath("/a/", "b/c", P), "/a/b/c");

  const struct {
    const char *dir, *name, *ext;
    PathStyle style;
    const char* expected;
  } cases[] = {
      {"C:\\a", "b", ".txt", W, "C:\\a\\b.txt"},
      {"C:\\a", "\\b", "txt", W, "\\b.txt"},  // a rooted name ignores the directory
      {"C:\\a\\", "b.ini", "txt", W, "C:\\a\\b.ini"},
      {"C:\\a", "D:b", "", W, "D:b"},
      {"", "b", "txt", W, "b.txt"},
      {"C:\\a", "b", "", W, "C:\\a\\b"},
      {"C:\\a", "sub.d\\b", "txt", W, "C:\\a\\sub.d\\b.txt"},
      {"/a", "b", ".txt", P, "/a/b.txt"},
      {"/a", "/b", "txt", P, "/b.txt"},
      {"/a", "./b", "txt", P, "/a/./b.txt"},
      {"/a", "C:b", "txt", P, "/a/C:b.txt"},  // a colon is an ordinary character on Linux
  };
  for (const auto& c : cases)
    EXPECT_EQ(CompletePath(c.dir, c.name, c.ext, c.style), c.expected) << c.dir << " + " << c.name;
}

TEST(PathUtils, ShortenPathExamples) {
  // Leading directories and the file name are kept, and the middle is replaced with "..." so that
  // the result fits MaxLen characters.
  EXPECT_EQ(ShortenPath("C:\\Users\\Anna\\Documents\\Letters\\2024\\letter.txt", 30, W),
            "C:\\Users\\Anna\\...\\letter.txt");
  // When even the root plus "...\" plus the name is too long, the result is "..." followed by the
  // tail characters that fit: 3 + 7 = 10.
  EXPECT_EQ(ShortenPath("C:\\dir\\file.txt", 10, W), "...ile.txt");
  EXPECT_EQ(ShortenPath("C:\\dir\\file.txt", 15, W), "C:\\dir\\file.txt");  // exactly MaxLen: unchanged
  EXPECT_EQ(ShortenPath("C:\\dir\\file.txt", 3, W), "C:\\dir\\file.txt");   // MaxLen <= 3: unchanged
  EXPECT_EQ(ShortenPath("C:\\a\\bbbbbbbbbb\\c\\", 12, W), "C:\\a\\...\\c\\");  // one trailing delimiter ignored
  EXPECT_EQ(ShortenPath("/home/anna/Dokumente/Briefe/brief.txt", 26, P), "/home/anna/.../brief.txt");
  // "/home/.../brief.txt" would be 19 characters, one over 18, so only the root is kept: 14
  // characters.
  EXPECT_EQ(ShortenPath("/home/anna/Dokumente/Briefe/brief.txt", 18, P), "/.../brief.txt");
  EXPECT_EQ(ShortenPath("nodelimiterhere.txt", 8, P), "...e.txt");
  // Characters, not bytes: a cut never splits a UTF-8 sequence.
  EXPECT_EQ(ShortenPath("/äöü/ÄÖÜäöü/ß.txt", 12, P), "/.../ß.txt");
  EXPECT_EQ(ShortenPath("äöüÄÖÜäöü", 6, P), "...äöü");
}

TEST(PathUtils, ShortenPathNeverExceedsMaxLen) {
  // A fixed seed keeps the 5000 random paths the same on every run.
  std::mt19937 rng(1234);
  const char alphabet[] = {'a', 'b', '.', '\\', '/', ':', 'x'};
  const char* wide = "é";
  // Counts UTF-8 characters by skipping continuation bytes, which have the top bits 10.
  auto chars = [](const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
  };
  for (int i = 0; i < 5000; ++i) {
    std::string path;
    int len = static_cast<int>(rng() % 60);
    for (int k = 0; k < len; ++k) {
      // About one in ten characters is the two-byte "é", so cuts land next to multibyte sequences.
      if (rng() % 10 == 0) path += wide;
      else path += alphabet[rng() % sizeof alphabet];
    }
    for (PathStyle style : {W, P}) {
      // Limits 4, 7, ..., 61 cover both shortened and untouched paths; a path already within the
      // limit must come back unchanged.
      for (int maxLen = 4; maxLen < 64; maxLen += 3) {
        std::string r = ShortenPath(path, maxLen, style);
        ASSERT_LE(chars(r), static_cast<size_t>(maxLen)) << path << " / " << maxLen;
        if (chars(path) <= static_cast<size_t>(maxLen)) {
          ASSERT_EQ(r, path);
        }
      }
    }
  }
}

TEST(PathUtils, ParentSubAndAbsolute) {
  const Case2 parents[] = {
      {"C:\\a\\b", "W", "C:\\a"},  {"C:\\a\\b\\", "W", "C:\\a"}, {"C:\\a", "W", "C:"},
      {"C:\\", "W", "C:"},         {"\\a", "W", "\\a"},          {"name\\", "W", "name"},
      {"/a/b/", "P", "/a"},        {"/a", "P", "/"},             {"/", "P", "/"},
      {"name", "P", "name"},
  };
  for (const auto& c : parents) EXPECT_EQ(ParentPath(c.a, *c.b == 'W' ? W : P), c.expected) << c.a;

  EXPECT_FALSE(IsSubPath("", "C:\\a", W));
  // Windows matching ignores case, and a trailing delimiter on the parent does not matter.
  EXPECT_TRUE(IsSubPath("C:\\Data", "c:\\data\\x", W));
  EXPECT_TRUE(IsSubPath("C:\\Data\\", "C:\\Data", W));
  // A match must end at a delimiter, so "Database" is not under "Data".
  EXPECT_FALSE(IsSubPath("C:\\Data", "C:\\Database", W));
  EXPECT_TRUE(IsSubPath("/data", "/data/x", P));
  EXPECT_FALSE(IsSubPath("/Data", "/data/x", P));
  EXPECT_FALSE(IsSubPath("/data", "/database", P));
  EXPECT_TRUE(IsSubPath("/", "/etc", P));

  EXPECT_TRUE(IsAbsolutePath("\\x", W));
  EXPECT_TRUE(IsAbsolutePath("C:x", W));
  EXPECT_FALSE(IsAbsolutePath("", W));
  EXPECT_FALSE(IsAbsolutePath("a\\b", W));
  EXPECT_FALSE(IsAbsolutePath("a:b", P));
  EXPECT_FALSE(IsAbsolutePath("", P));
}

TEST(PathUtils, RelativeCommonAndWithoutDrive) {
  const Case3 relative[] = {
      {"C:\\Data", "c:\\data\\", "W", ""},
      {"C:\\Data", "C:\\DATA\\sub\\f", "W", "sub\\f\\"},
      {"C:\\Data", "D:\\Data\\f", "W", "D:\\Data\\f"},
      {"", "C:\\x", "W", "C:\\x"},
      {"/data", "/data/sub/f", "P", "sub/f/"},
      {"/data", "/Data/sub", "P", "/Data/sub"},
      {"/", "/etc/x", "P", "etc/x/"},
  };
  for (const auto& c : relative) EXPECT_EQ(RelativePath(c.a, c.b, *c.c == 'W' ? W : P), c.expected) << c.b;

  const Case3 common[] = {
      {"C:\\Data\\abc\\x", "c:\\data\\abd\\x", "W", "C:\\Data\\"},
      {"C:\\Data\\x", "C:\\Data\\x", "W", "C:\\Data\\x\\"},
      {"C:\\a", "D:\\a", "W", ""},
      {"C:\\a\\b", "C:\\a", "W", "C:\\a\\"},
      {"", "C:\\a", "W", ""},
      {"/srv/Data/a", "/srv/data/a", "P", "/srv/"},
      {"/a/b", "/c", "P", "/"},
      {"a/b", "c/b", "P", ""},
  };
  for (const auto& c : common) EXPECT_EQ(CommonPath(c.a, c.b, *c.c == 'W' ? W : P), c.expected) << c.a;

  // The drive or UNC share is removed, and the rest gets a trailing delimiter.
  EXPECT_EQ(PathWithoutDrive("C:\\a\\b", W), "a\\b\\");
  EXPECT_EQ(PathWithoutDrive("\\\\srv\\share\\d\\f", W), "d\\f\\");
  EXPECT_EQ(PathWithoutDrive("\\a\\b", W), "\\a\\b");
  EXPECT_EQ(PathWithoutDrive("/a/b", P), "/a/b");
}

TEST(PathUtils, ExpandPathResolvesDotsLexically) {
  const Case3 cases[] = {
      {"C:\\base", "D:\\x", "W", "D:\\x"},
      {"C:\\base", "\\x", "W", "\\x"},
      {"C:\\base\\", "sub\\..\\x\\.\\y", "W", "C:\\base\\x\\y"},
      {"C:\\base", "..\\..\\..\\x", "W", "C:\\x"},
      {"C:\\base", "sub\\", "W", "C:\\base\\sub\\"},
      {"\\\\srv\\share\\d", "..\\..\\x", "W", "\\\\srv\\share\\x"},
      {"/base", "/abs/../x", "P", "/abs/../x"},
      {"/base/", "sub/../x/./y", "P", "/base/x/y"},
      {"/base", "../../../x", "P", "/x"},
      {"/base", "a//b/", "P", "/base/a/b/"},
      {"rel", "../../x", "P", "../x"},
      {"", "a/../b", "P", "b"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandPath(c.a, c.b, *c.c == 'W' ? W : P), c.expected) << c.a << " + " << c.b;

  // Windows results are limited to 259 characters; Linux has no such limit.
  std::string base = "C:\\" + std::string(250, 'd');
  EXPECT_EQ(ExpandPath(base, "12345", W), base + "\\12345");
  EXPECT_EQ(ExpandPath(base, "123456", W), "123456");
  std::string pbase = "/" + std::string(400, 'd');
  EXPECT_EQ(ExpandPath(pbase, "x/../y", P), pbase + "/y");
}

TEST(PathUtils, ExistingParentWithWindowsRules) {
  std::set<std::string> dirs = {"C:\\data", "C:\\data\\sub", "\\\\srv\\share\\d"};
  // Existence is answered from the set, so Windows rules can be tested on Linux.
  auto exists = [&](const std::string& p) { return dirs.count(p) > 0; };
  const Case2 cases[] = {
      {"", "DEF", "DEF"},
      {"rel\\x", "DEF", "DEF"},
      {"C:\\data\\sub", "DEF", "C:\\data\\sub"},
      {"C:\\data\\sub\\x\\y", "DEF", "C:\\data\\sub"},
      {"C:\\nothing\\x", "DEF", "DEF"},  // reaching the drive gives the default
      {"\\\\srv\\share\\d", "DEF", "\\\\srv\\share\\d"},
      {"\\\\srv\\share\\d\\x", "DEF", "DEF"},  // a missing UNC path is not searched
      {"\\a\\b", "DEF", "DEF"},                // no drive: ends when no parent is left
  };
  // The walk goes up one parent at a time until the callback accepts a path.
  for (const auto& c : cases) EXPECT_EQ(ExistingParent(c.a, c.b, exists, W), c.expected) << c.a;
}

TEST(PathUtils, ExistingParentOnTheFileSystem) {
  ScopedTempDir tmp;
  ASSERT_EQ(::mkdir((tmp / "sub").c_str(), 0700), 0);
  WriteFileBytes(tmp / "file", "x");
  // Without a callback the real file system is asked, and only directories count.
  EXPECT_EQ(ExistingParent(tmp / "sub", "DEF"), tmp / "sub");
  EXPECT_EQ(ExistingParent(tmp / "sub/missing/deeper/", "DEF"), tmp / "sub");
  EXPECT_EQ(ExistingParent(tmp / "file", "DEF"), tmp.Path());  // a file is no directory
  EXPECT_EQ(ExistingParent("relative/dir", "DEF"), "DEF");
  // On Linux the walk can reach "/", which exists, so the default is not used.
  EXPECT_EQ(ExistingParent("/no-such-dir-here/x", "DEF"), "/");
}

TEST(PathUtils, ExtendedPathForLongAndUncPaths) {
  std::string p247 = "C:\\" + std::string(244, 'a');
  std::string p248 = p247 + "b";
  ASSERT_EQ(p247.size(), 247u);
  // 247 characters stay as they are, and from 248 on the "\\?\" prefix is added.
  EXPECT_EQ(ExtendedPath(p247, W), p247);
  EXPECT_EQ(ExtendedPath(p248, W), "\\\\?\\" + p248);
  // UNC paths get the "\\?\UNC\" form with their two leading backslashes dropped.
  EXPECT_EQ(ExtendedPath("\\\\server\\share\\f", W), "\\\\?\\UNC\\server\\share\\f");
  EXPECT_EQ(ExtendedPath("\\\\?\\C:\\x", W), "\\\\?\\C:\\x");
  std::string rel = "dir\\" + std::string(400, 'f');
  // Relative paths and paths that already have the prefix are never changed.
  EXPECT_EQ(ExtendedPath(rel, W), rel);
  EXPECT_EQ(ExtendedPath("C", W), "C");
  // Length counts UTF-16 units, not bytes: 203 characters (403 bytes) stay short.
  std::string umlauts = "C:\\";
  for (int i = 0; i < 200; ++i) umlauts += "ä";
  // 3 + 200 = 203 UTF-16 units, below the limit, although the path is 403 bytes.
  EXPECT_EQ(ExtendedPath(umlauts, W), umlauts);
  std::string posix = "/" + std::string(5000, 'p');
  // Posix style leaves every path as it is, whatever its length or form.
  EXPECT_EQ(ExtendedPath(posix, P), posix);
  EXPECT_EQ(ExtendedPath("//server/share", P), "//server/share");
}

TEST(PathUtils, DotEntries) {
  // Only exactly "." and ".." are dot entries; other names that start with dots are not.
  EXPECT_FALSE(IsNotDotEntry("."));
  EXPECT_FALSE(IsNotDotEntry(".."));
  EXPECT_TRUE(IsNotDotEntry("..."));
  EXPECT_TRUE(IsNotDotEntry(".hidden"));
}
