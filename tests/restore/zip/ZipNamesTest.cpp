#include "restore/zip/ZipNames.h"

#include <gtest/gtest.h>

#include <set>

TEST(ZipNames, OemNamesReadThroughTheWholeDosTable) {
  struct {
    std::string raw;
    std::string utf8;
  } cases[] = {
      {"\x81", "\xC3\xBC"},                                   // ü
      {"\x8E\x99\x9A", "\xC3\x84\xC3\x96\xC3\x9C"},         // ÄÖÜ
      {"\xE1", "\xC3\x9F"},                                   // ß
      {"\xB0\xC3\xDB", "\xE2\x96\x91\xE2\x94\x9C\xE2\x96\x88"},  // ░├█ (box drawing)
      {"\xE0\xEA", "\xCE\xB1\xCE\xA9"},                       // αΩ
      {"\x9E\x9F\xA9", "\xE2\x82\xA7\xC6\x92\xE2\x8C\x90"},    // ₧ƒ⌐
      {"\x14\x15", "\xC2\xB6\xC2\xA7"},                       // ¶§
      {"\xFF", "\xC2\xA0"},
      {"plain.txt", "plain.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeZipName(c.raw, 0, 0x0014), c.utf8) << c.raw;
  // Every byte has a character of its own: no two names fall together.
  std::set<std::string> seen;
  for (int b = 0x80; b <= 0xFF; ++b) seen.insert(DecodeZipName(std::string(1, static_cast<char>(b)), 0, 0x0014));
  EXPECT_EQ(seen.size(), 128u);
}

TEST(ZipNames, Utf8FlagAndUnixArchives) {
  const std::string ue = "\xC3\xBC.txt";
  EXPECT_EQ(DecodeZipName(ue, 0x0800, 0x0014), ue);
  // Written on Unix (or macOS) without the flag: the bytes as they were on disk.
  EXPECT_EQ(DecodeZipName(ue, 0, 0x031E), ue);
  EXPECT_EQ(DecodeZipName(ue, 0, 0x1314), ue);
  // ... unless they are not UTF-8.
  EXPECT_EQ(DecodeZipName("\x81.txt", 0, 0x031E), "\xC3\xBC.txt");
  // The same bytes from a DOS host are code page 437, as Info-ZIP reads them.
  EXPECT_EQ(DecodeZipName(ue, 0, 0x0014), "\xE2\x94\x9C\xE2\x95\x9D.txt");
}

TEST(ZipNames, NativeNamesStayInsideTheDestination) {
  struct {
    std::string in, out;
    bool unsafe;
  } cases[] = {
      {"C:/data/a.txt", "data/a.txt", false},
      {"C:\\data\\a.txt", "data/a.txt", false},
      {"/etc/x", "etc/x", false},
      {"\\\\server\\share\\dir\\f", "dir/f", false},
      {"\\\\?\\C:\\long\\f", "long/f", false},
      {"./a/./b", "a/b", false},
      {"a/../b", "b", false},
      {"dir/", "dir/", false},
      {"../x", "../x", true},
      {"a/../../x", "../x", true},
      {"C:..\\x", "../x", true},
      {"/../../etc/passwd", "../../etc/passwd", true},
  };
  for (const auto& c : cases) {
    bool unsafe = !c.unsafe;
    EXPECT_EQ(NativeEntryName(c.in, unsafe), c.out) << c.in;
    EXPECT_EQ(unsafe, c.unsafe) << c.in;
  }
  std::string path;
  EXPECT_TRUE(EntryDestination("/dest/", "sub/f.txt", path));
  EXPECT_EQ(path, "/dest/sub/f.txt");
  EXPECT_FALSE(EntryDestination("/dest", "../f.txt", path));
  EXPECT_FALSE(EntryDestination("/dest", "a/..", path));
}
