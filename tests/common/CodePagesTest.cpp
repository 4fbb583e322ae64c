#include "common/CodePages.h"
#include "common/base/StrUtils.h"
#include "common/ViewerText.h"
#include "common/fs/WinError.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

TEST(CodePages, ListHasAutomaticFirstThenSortedWindowsNames) {
  const std::vector<TCodePageEntry> list = BuildCodePageList("Automatic");
  ASSERT_GT(list.size(), 20u);
  EXPECT_EQ(list[0].Name, " Automatic");
  EXPECT_EQ(list[0].CodePage, 0u);
  auto has = [&](const std::string& name, unsigned cp) {
    return std::any_of(list.begin(), list.end(),
                       [&](const TCodePageEntry& e) { return e.Name == name && e.CodePage == cp; });
  };
  EXPECT_TRUE(has("ANSI - Latin I - (1252)", 1252));
  EXPECT_TRUE(has("OEM - Multilingual Latin I - (850)", 850));
  EXPECT_TRUE(has("UTF-8 - (65001)", 65001));
  // iconv here has no CP720: the list offers only what converts.
  EXPECT_FALSE(std::any_of(list.begin(), list.end(), [](const TCodePageEntry& e) { return e.CodePage == 720; }));
  for (size_t i = 2; i < list.size(); ++i) EXPECT_LE(CompareText(list[i - 1].Name, list[i].Name), 0) << i;
}

TEST(CodePages, StrictDecodingFailsOnBytesTheCodePageLacks) {
  ASSERT_EQ(AnsiCodePage(), 65001u);  // the locale's charset is UTF-8 in the test sandbox
  struct Case {
    std::string Bytes;
    unsigned CodePage;
    bool Ok;
    std::string Text;
  } cases[] = {
      {"M\xFCller \x80", 1252, true, "Müller €"},
      {"a\x81z", 1252, false, ""},               // undefined in Windows-1252
      {"M\x81ller", 850, true, "Müller"},
      {"\x82\xA0", 932, true, "あ"},             // Shift-JIS
      {"ab\x82", 932, false, ""},                // lead byte without its trail byte
      {"\x1B$B$\"\x1B(B", 50220, true, "あ"},    // ISO-2022-JP: shift state back to ASCII
      {"text", 12345, false, ""},                // no such code page
      {"a\xFC", 65001, true, "aü"},              // the ANSI code page never fails
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(DecodeCodePage(c.Bytes, c.CodePage, out), c.Ok) << c.CodePage << " " << c.Bytes;
    if (c.Ok) {
      EXPECT_EQ(out, c.Text) << c.CodePage;
    }
  }
  EXPECT_EQ(CodePageBomLength("\xEF\xBB\xBFx", 65001), 3u);
  EXPECT_EQ(CodePageBomLength("\xEF\xBB\xBFx", 1252), 0u);
}

TEST(ViewerText, DecodingDropsZerosAndMarks) {
  struct Case {
    std::string Data;
    int CodePage;
    std::string Text;
    bool Failed;
  } cases[] = {
      {std::string("a\0b\0\0c\r\n", 8), 0, "abc\r\n", false},
      {std::string("\xEF\xBB\xBFGr\xC3\xBC\0\xC3\x9F" "e", 11), 0, "Grüße", false},
      {std::string("\xFF\xFEG\0r\0\xFC\0\0\0!\0", 12), 0, "Grü!", false},   // UTF-16: the zero character goes too
      {std::string("\xFE\xFF\0A\0B", 6), 0, "AB", false},
      {"M\xFCller \x80", 0, "Müller €", false},                               // no mark: ANSI
      {"\xEF\xBB\xBF" "ab", 65001, "ab", false},                              // the code page's own mark
      {"a+AAA-b", 65000, "ab", false},                                        // UTF-7 spells a zero character
      {std::string("x\0\x81y", 4), 1252, "x\xC2\x81y", true},                 // fails: read as ANSI
      {"\xEF\xBB\xBF\x81", 1252, "\xC3\xAF\xC2\xBB\xC2\xBF\xC2\x81", true},   // no mark of 1252 to skip
  };
  for (const Case& c : cases) {
    const TViewerText t = DecodeViewerText(c.Data, c.CodePage);
    EXPECT_EQ(t.Text, c.Text) << c.CodePage;
    EXPECT_EQ(t.CodePageFailed, c.Failed) << c.CodePage;
  }
}

TEST(ViewerText, ReadsWholeFilesBelowTwoGiB) {
  ScopedTempDir dir;
  std::string data;
  WriteFileBytes(dir / "log.txt", std::string("one\0two", 7));
  EXPECT_EQ(ReadViewerFile(dir / "log.txt", data), ERROR_SUCCESS);
  EXPECT_EQ(data, std::string("one\0two", 7));
  EXPECT_EQ(ReadViewerFile(dir / "missing.txt", data), ERROR_FILE_NOT_FOUND);
  EXPECT_NE(ReadViewerFile(dir.Path(), data), ERROR_SUCCESS);

  // Sparse, so the test needs no disk space.
  const std::string big = dir / "big.log";
  const int fd = open(big.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, ViewerFileLimit), 0);
  close(fd);
  EXPECT_EQ(ReadViewerFile(big, data), ERROR_FILE_TOO_LARGE);
}
