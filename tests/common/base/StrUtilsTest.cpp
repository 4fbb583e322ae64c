/*
 * Checks the case-insensitive text helpers, which also fold non-ASCII letters, together with Trim
 * and SplitString. SafeFormat is expected to turn bad placeholders into text marked "Format error:
 * " rather than raise an exception.
 */
#include "common/base/SafeFormat.h"
#include "common/base/StrUtils.h"

#include <gtest/gtest.h>

TEST(StrUtils, CaseInsensitiveComparisonFoldsUnicode) {
  EXPECT_TRUE(SameText("Config", "CONFIG"));
  // German sharp s may fold to "SS" or match its capital form; either result is accepted.
  EXPECT_TRUE(SameText("Größe", "GRÖSSE") || SameText("Größe", "GRÖßE"));
  EXPECT_TRUE(SameText("Ärger", "äRGER"));
  EXPECT_FALSE(SameText("abc", "abd"));
  EXPECT_TRUE(StartsText("%DEST%", "%dest%/x"));
  EXPECT_TRUE(EndsText(".GZ", "a.gz"));
  // The result is the byte offset, 2.
  EXPECT_EQ(FindText("x %TaskName% y", "%taskname%"), 2u);
  EXPECT_EQ(ReplaceText("a%X%b%x%", "%x%", "-"), "a-b-");
  EXPECT_EQ(ReplaceText("Übel ÜBEL", "übel", "ok"), "ok ok");
}

TEST(StrUtils, TrimRemovesControlCharactersAndBlanks) {
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(Trim(""), "");
  // Empty fields between adjacent separators are kept.
  EXPECT_EQ(SplitString("a,,b", ','), (std::vector<std::string>{"a", "", "b"}));
}

TEST(SafeFormat, FillsAndNeverRaises) {
  EXPECT_EQ(SafeFormat("Error writing to \"%s\"", {"/x/y.ini"}), "Error writing to \"/x/y.ini\"");
  EXPECT_EQ(SafeFormat("%d of %d files (%.1f%%)", {3, 4, 75.0}), "3 of 4 files (75.0%)");
  EXPECT_EQ(SafeFormat("%.4x|%5s|%-3d|", {0x1A, "ab", 7}), "001a|   ab|7  |");
  // %1:s picks argument 1 ("b") and %0:s picks argument 0 ("a"). The following plain %s continues
  // after the last index used, 0, so it takes "b" again.
  EXPECT_EQ(SafeFormat("%1:s before %0:s, then %s", {"a", "b"}), "b before a, then b");
  // '*' takes width and precision from the arguments: width 4 for 7, then width 6 and precision 1
  // for 2.25, which gives "2.2" left-aligned.
  EXPECT_EQ(SafeFormat("%*d|%-*.*f|", {4, 7, 6, 1, 2.25}), "   7|2.2   |");
  // A broken placeholder never raises: the format text is kept, marked.
  EXPECT_EQ(SafeFormat("missing %s and %d", {"one"}), "Format error: missing %s and %d");
  EXPECT_EQ(SafeFormat("wrong %d", {"text"}), "Format error: wrong %d");
  EXPECT_EQ(SafeFormat("unknown %q", {1}), "Format error: unknown %q");
  EXPECT_EQ(SafeFormat("cut off %", {1}), "Format error: cut off %");
}
