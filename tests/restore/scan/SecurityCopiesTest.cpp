#include "restore/ScanTestUtil.h"
#include "restore/scan/DirectoryScan.h"
#include "restore/scan/SecurityCopies.h"

#include <gtest/gtest.h>

TEST(SecurityCopies, DerivedValuesAndStripping) {
  struct {
    const char* suffix;
    const char* mask;
    const char* prefix;
  } derived[] = {
      {"bak-#", "*.bak-*", "bak-"},
      {"old", "old", "old"},
      {"v%n#", "*.v%n*", "v"},  // "%" ends the prefix before "#" does
      {"#", "*.*", ""},
  };
  for (const auto& c : derived) {
    EXPECT_EQ(SecurityCopyMask(c.suffix), c.mask) << c.suffix;
    EXPECT_EQ(StripSuffixPlaceholders(c.suffix), c.prefix) << c.suffix;
  }

  struct {
    const char* name;
    const char* suffix;
    const char* stripped;
  } strip[] = {
      {"report.bak-3.txt", "bak-#", "report.txt"},
      {"report.txt.bak-3", "bak-#", "report.txt"},
      {"REPORT.BAK-12.TXT", "bak-#", "REPORT.TXT"},  // any case
      {"report.txt", "bak-#", "report.txt"},
      {"bak-3.txt", "bak-#", "bak-3.txt"},  // no "." before the prefix
      {"a.old", "old", "a"},
  };
  for (const auto& c : strip) EXPECT_EQ(RemoveCopySuffix(c.name, c.suffix), c.stripped) << c.name;

  EXPECT_TRUE(MatchesSecurityMask("report.BAK-1.txt", "*.bak-*"));
  EXPECT_FALSE(MatchesSecurityMask("report.txt", "*.bak-*"));
  // A suffix without "#" matches only a file named exactly like it.
  EXPECT_TRUE(MatchesSecurityMask("old", "old"));
  EXPECT_FALSE(MatchesSecurityMask("report.old", "old"));
}

// report.txt (2 May), report.bak-1.txt (28 April), report.bak-2.txt (1 May)
// through the whole-directory scan, which calls the decision for each file.
TEST(SecurityCopies, ScanTakesTheVersionsTheModeAsksFor) {
  ScopedTempDir dir;
  WriteFileAt(dir / "report.txt", "current", May(2));
  WriteFileAt(dir / "report.bak-1.txt", "oldest", May(-2));
  WriteFileAt(dir / "report.bak-2.txt", "older", May(1));

  struct Expected {
    std::string name, source;
  };
  struct {
    const char* label;
    int mode;
    int date;  // day of May
    std::vector<Expected> files;
  } cases[] = {
      {"Ignore", bmIgnore, 1,
       {{"report.bak-1.txt", "report.bak-1.txt"}, {"report.bak-2.txt", "report.bak-2.txt"}, {"report.txt", "report.txt"}}},
      {"Exclude", bmExclude, 1, {{"report.txt", "report.txt"}}},
      {"Include 1 May", bmInclude, 1, {{"report.txt", "report.bak-2.txt"}}},
      {"Include 2 May", bmInclude, 2, {{"report.txt", "report.txt"}}},
      {"Include 27 April", bmInclude, -3, {}},
  };
  TTextFilter filter(true, false);
  for (const auto& c : cases) {
    TRestoreOptions o;
    o.Source = dir.Path();
    o.BakMode = c.mode;
    o.BakDate = DayNumberFromDate(2024, 5, 1) + c.date - 1;
    std::vector<TScannedDirectory> dirs;
    ASSERT_TRUE(ScanDirectory(o, filter, {}, dirs));
    ASSERT_EQ(dirs.size(), 1u);
    EXPECT_EQ(dirs[0].Found, 3) << c.label << ": every file that passed the filter counts as found";
    ASSERT_EQ(dirs[0].Files.size(), c.files.size()) << c.label;
    for (size_t i = 0; i < c.files.size(); ++i) {
      EXPECT_EQ(dirs[0].Files[i].Name, c.files[i].name) << c.label;
      EXPECT_EQ(dirs[0].Files[i].Info.Source, c.files[i].source) << c.label;
    }
  }
}

TEST(SecurityCopies, IncludeReplacesTheListedEntryWithAllItsFlags) {
  TSecurityCopies copies(bmInclude, "bak-#", DayNumberFromDate(2024, 5, 10));
  TDirCopyList list;
  EXPECT_TRUE(copies.Apply("a.txt", TFileCopyInfo("a.txt.gz", May(3), true, false, false), list));
  // An older copy under the same restored name is skipped, a newer one
  // replaces source, time and kind of the entry without a second line.
  EXPECT_FALSE(copies.Apply("a.bak-1.txt", TFileCopyInfo("a.bak-1.txt", May(2), false, false, false), list));
  EXPECT_TRUE(copies.Apply("a.bak-2.txt", TFileCopyInfo("a.bak-2.txt.enc", May(4), false, false, true), list));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Name, "a.txt");
  EXPECT_EQ(list[0].Info.Source, "a.bak-2.txt.enc");
  EXPECT_FALSE(list[0].Info.Compressed);
  EXPECT_TRUE(list[0].Info.Encrypted);
  EXPECT_EQ(list[0].Info.FTimeStamp, May(4));
  // The whole chosen day counts; the next day does not.
  EXPECT_EQ(copies.Decide("b.txt", May(10, 23.9), list).Action, saTake);
  EXPECT_EQ(copies.Decide("b.txt", May(11, 0.1), list).Action, saSkip);
}
