/*
 * Tests two layers of name matching. TWildMask compiles one wildcard mask and then matches texts
 * against it, folding case for ASCII letters only and treating "?" and bracket sets as whole UTF-8
 * characters. TTextFilter holds either a separator-split list of such masks or a regular
 * expression, together with a mode: off passes everything, include passes what the list accepts,
 * and exclude passes the opposite. Bad input makes SetFilter throw EFilterError and leaves the
 * match-all text in place.
 */
#include "common/TextFilter.h"
#include "common/fs/WildMask.h"

#include <gtest/gtest.h>

namespace {
// One wildcard case: the mask, the text it is tried on, and the expected result of Matches.
struct MaskCase {
  const char* mask;
  const char* text;
  bool matches;
};

// A file filter in include mode with the given mask list.
void SetIncludeMasks(TTextFilter& f, const std::string& masks) {
  f.SetMode(fmInclude);
  f.SetFilter(masks);
}
}  // namespace

TEST(WildMask, Matching) {
  const MaskCase cases[] = {
      {"*", "", true},
      {"*", "anything.at.all", true},
      {"", "", true},
      {"", "x", false},
      {"*.txt", "a.TXT", true},
      {"*.txt", "a.txt.gz", false},
      {"*.txt", ".txt", true},
      {"*.txt", "txt", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"a?c", "aäc", true},  // "?" is one character, not one byte
      {"*.*", "README", false},
      {"*.*", "a.b", true},
      {"*a*b*c", "xxaxxbxxbxc", true},  // needs backtracking past a false b
      {"*a*b*c", "xxaxxbxxbx", false},
      {"[abc]*", "Banana", true},
      {"[!abc]*", "banana", false},
      {"[!abc]*", "xylophone", true},
      {"[a-f]x", "Ex", true},
      {"[A-F]x", "ex", true},
      {"[a-f]x", "gx", false},
      {"[_-z]", "B", true},  // case folding also inside ranges
      {"[a-]", "-", true},   // "-" before "]" is a character
      {"[ä-ü]", "ö", true},
      {"[ä]", "Ä", false},  // only ASCII letters fold
      {"Straße", "STRASSE", false},
      {"Größe", "gRößE", true},
      {"[]x", "x", false},   // an empty set matches nothing
      {"[!]x", "yx", true},  // its negation any one character
      {"a\xff*", "a\xff\xfe", true},  // bytes that are no UTF-8 match themselves
      {"?", "\xc3", true},
  };
  for (const auto& c : cases) {
    TWildMask m;
    ASSERT_TRUE(m.Compile(c.mask)) << c.mask;
    EXPECT_EQ(m.Matches(c.text), c.matches) << c.mask << " ~ " << c.text;
  }
  TWildMask m;
  // "*." by itself requires a dot; passing true as the second argument of Matches also lets a name
  // with no dot at all satisfy it, as README shows.
  ASSERT_TRUE(m.Compile("*."));
  EXPECT_TRUE(m.Matches("README", true));
  EXPECT_FALSE(m.Matches("README"));
}

// These masks are rejected: an unclosed "[", and a set whose first character, after an optional
// "!", is "-". At most 30 star runs may be followed by more pattern, so a 31st fails. Stars at the
// very end do not count toward this limit, and a long run of stars counts only once.
TEST(WildMask, InvalidMasks) {
  std::string stars30, stars31;
  for (int i = 0; i < 30; ++i) stars30 += "*a";
  stars31 = stars30 + "*a";
  const struct {
    std::string mask;
    bool valid;
  } cases[] = {
      {"[abc", false},    {"*.[ch", false}, {"[-a]", false}, {"[!-a]", false}, {"[a-c]", true},
      {stars30, true},    {stars31, false}, {stars30 + "*", true},  // trailing stars precede nothing
      {"a**********************************b", true},           // one run of stars
  };
  for (const auto& c : cases) {
    TWildMask m;
    EXPECT_EQ(m.Compile(c.mask), c.valid) << c.mask;
    EXPECT_EQ(m.Valid(), c.valid);
    // After a failed compile, Valid() is false and the mask matches nothing, not even the empty
    // text.
    if (!c.valid) {
      EXPECT_FALSE(m.Matches("xyz"));
      EXPECT_FALSE(m.Matches(""));
    }
  }
  TWildMask m;
  ASSERT_TRUE(m.Compile(stars30));
  EXPECT_TRUE(m.Matches(std::string(30, 'a')));
  EXPECT_FALSE(m.Matches(std::string(29, 'a') + "b"));
}

TEST(TextFilter, NewFilterMatchesEverything) {
  // (true, true) is the file-name flavour that most tests use. Like (false, true) further down, it
  // ignores case, while (false, false) compares exactly.
  TTextFilter f(true, true);
  EXPECT_EQ(f.Mode(), fmOff);
  EXPECT_FALSE(f.Regular());
  EXPECT_EQ(f.Filter(), "*");
  EXPECT_EQ(f.MatchAll(), "*");
  EXPECT_EQ(f.Separator(), '|');
  EXPECT_TRUE(f.MatchesFilter(""));
  EXPECT_TRUE(f.MatchesFilter("a.txt"));
  f.SetFilter("*.doc");
  EXPECT_TRUE(f.MatchesFilter("a.txt"));  // still off
  f.SetMode(fmInclude);
  EXPECT_FALSE(f.MatchesFilter("a.txt"));
}

// Each case runs in both modes, and exclude must give exactly the opposite of include, so the mode
// flips only the final answer. A "!" element vetoes whatever it matches, even after another
// element has accepted it. A list made only of "!" elements passes everything else.
TEST(TextFilter, MaskListsIncludeAndExclude) {
  const struct {
    const char* masks;
    const char* text;
    bool included;
  } cases[] = {
      {"*.doc|*.txt", "a.TXT", true},
      {"*.doc|*.txt", "a.pdf", false},
      {"+*.doc|!~*", "report.doc", true},
      {"+*.doc|!~*", "~report.doc", false},
      {"+*.doc|!~*", "report.txt", false},
      {"*.", "README", true},
      {"*.", "a.txt", false},
      {"data|*.bak", "data.csv", true},
      {"data|*.bak", "data", true},      // "data" stands for data.* and also the name without extension
      {"data|*.bak", "database", false},
      {"*", "Makefile", true},           // "*" becomes "*.*", which keeps names without extension
      {"!*.tmp", "a.tmp", false},
      {"!*.tmp", "a.txt", true},
      {"!~*", "~lock", false},           // a negated mask also takes names without extension
      {"!~*", "lock", true},
      {"a||*.c", "x.c", true},           // an empty element does not end the list
      {"|", "x.c", true},                // no mask at all: everything passes
      {"+|", "x.c", true},
      {"*.tar.gz", "dir.tar.gz", true},
      {"dir.x/*", "dir.x/file", true},   // no extension: dir.x/*.* would fail without the second test
  };
  for (const auto& c : cases) {
    TTextFilter f(true, true);
    SetIncludeMasks(f, c.masks);
    EXPECT_EQ(f.MatchesFilter(c.text), c.included) << c.masks << " ~ " << c.text;
    f.SetMode(fmExclude);
    EXPECT_EQ(f.MatchesFilter(c.text), !c.included) << c.masks << " ~ " << c.text << " (exclude)";
  }
}

TEST(TextFilter, FileFilterCompletesElements) {
  TTextFilter f(true, true);
  // SetFilter appends ".*" to each element that has no dot, so "data" becomes "data.*" and "*"
  // becomes "*.*". Elements that already contain a dot, empty elements and the "+" or "!" prefix
  // stay as written.
  f.SetFilter("data|*");
  EXPECT_EQ(f.Filter(), "data.*|*.*");
  f.SetFilter("+*.doc|!~*");
  EXPECT_EQ(f.Filter(), "+*.doc|!~*.*");
  f.SetFilter("*.|a||b.[ch]");
  EXPECT_EQ(f.Filter(), "*.|a.*||b.[ch]");
  f.SetFilter("");
  EXPECT_EQ(f.Filter(), "*");

  // A plain text filter keeps the list as given and needs no dot.
  TTextFilter t(false, true);
  // Without file-name handling, "data" stays as typed and so matches only the whole name, and "*."
  // needs a literal final dot.
  SetIncludeMasks(t, "data|abc*");
  EXPECT_EQ(t.Filter(), "data|abc*");
  EXPECT_TRUE(t.MatchesFilter("DATA"));
  EXPECT_FALSE(t.MatchesFilter("data.csv"));
  SetIncludeMasks(t, "*.");
  EXPECT_FALSE(t.MatchesFilter("README"));
}

// Changing the separator keeps the stored text but changes how it is split. Under "|", the whole
// text "*.doc;*.txt" is one mask, and its two stars fit "x" and "y" in "x.doc;y.txt".
TEST(TextFilter, SeparatorSplitsTheList) {
  TTextFilter f(true, true);
  f.SetSeparator(';');
  SetIncludeMasks(f, "*.doc;*.txt");
  EXPECT_EQ(f.Filter(), "*.doc;*.txt");
  EXPECT_TRUE(f.MatchesFilter("x.txt"));
  f.SetSeparator('|');  // the list stays; now it is one mask
  EXPECT_FALSE(f.MatchesFilter("x.txt"));
  EXPECT_TRUE(f.MatchesFilter("x.doc;y.txt"));
}

// One bad element rejects the whole list. The filter is then left at "*" rather than at the
// earlier "*.doc", so it accepts every name, with or without an extension.
TEST(TextFilter, IllegalMaskFallsBackToMatchAll) {
  for (const char* bad : {"[abc", "*.txt|[-z]", "!*.[ch"}) {
    TTextFilter f(true, true);
    f.SetMode(fmInclude);
    f.SetFilter("*.doc");
    try {
      f.SetFilter(bad);
      ADD_FAILURE() << bad << " accepted";
    } catch (const EFilterError& e) {
      EXPECT_STREQ(e.what(), "Illegal mask!");
    }
    EXPECT_EQ(f.Filter(), "*") << bad;
    EXPECT_TRUE(f.MatchesFilter("anything.pdf"));
    EXPECT_TRUE(f.MatchesFilter("noext"));
  }
}

// An expression is found anywhere in the text unless it is anchored. This filter compiles it
// ignoring case, and an empty expression becomes ".". Text that is not valid UTF-8 simply fails to
// match.
TEST(TextFilter, RegularExpressions) {
  TTextFilter f(true, true);
  f.SetRegular(true);
  EXPECT_EQ(f.MatchAll(), ".");
  f.SetFilter("\\.tmp$");
  f.SetMode(fmExclude);
  EXPECT_TRUE(f.MatchesFilter("a.txt"));
  EXPECT_FALSE(f.MatchesFilter("a.tmp"));
  EXPECT_FALSE(f.MatchesFilter("A.TMP"));  // created ignoring case
  EXPECT_TRUE(f.MatchesFilter("a.tmp.gz"));

  f.SetMode(fmInclude);
  f.SetFilter("^[a-c]\\d+");  // found anywhere unless anchored
  EXPECT_TRUE(f.MatchesFilter("b12.txt"));
  EXPECT_FALSE(f.MatchesFilter("xb12.txt"));
  f.SetFilter("größe");
  // The lowercase tail of "GRÖSSE-größe" matches as written, while "GRÖßE" matches only if Ö folds
  // to ö.
  EXPECT_TRUE(f.MatchesFilter("GRÖSSE-größe"));
  EXPECT_TRUE(f.MatchesFilter("GRÖßE"));
  EXPECT_FALSE(f.MatchesFilter("\xff\xfe"));  // no valid UTF-8: no match, no error
  f.SetFilter("");
  EXPECT_EQ(f.Filter(), ".");
  EXPECT_TRUE(f.MatchesFilter("x"));

  TTextFilter exact(false, false);
  exact.SetRegular(true);
  exact.SetMode(fmInclude);
  exact.SetFilter("Report");
  EXPECT_TRUE(exact.MatchesFilter("Report 1"));
  EXPECT_FALSE(exact.MatchesFilter("report 1"));
}

// None of these compile: an open group, an open set, a backreference to an undefined group name,
// and a "*" with nothing to repeat. Each one must throw and reset the filter to ".".
TEST(TextFilter, IllegalRegularExpressionFallsBackToMatchAll) {
  for (const char* bad : {"(", "a[", "(?<n>a)\\k<m>", "*"}) {
    TTextFilter f(true, true);
    f.SetRegular(true);
    f.SetMode(fmInclude);
    f.SetFilter("\\.doc$");
    try {
      f.SetFilter(bad);
      ADD_FAILURE() << bad << " accepted";
    } catch (const EFilterError& e) {
      EXPECT_STREQ(e.what(), "Illegal regular expression!");
    }
    EXPECT_EQ(f.Filter(), ".") << bad;
    EXPECT_TRUE(f.MatchesFilter("a.pdf"));
  }
}

// Forty 'a' followed by a 'b' make the nested "+" try an exponential number of splits before
// failing. MatchesFilter must return false here instead of throwing, while a short matching text
// still passes.
TEST(TextFilter, CatastrophicExpressionEndsAsNoMatch) {
  TTextFilter f(false, false);
  f.SetRegular(true);
  f.SetMode(fmInclude);
  f.SetFilter("^(a+)+$");
  EXPECT_TRUE(f.MatchesFilter("aaaa"));
  EXPECT_FALSE(f.MatchesFilter(std::string(40, 'a') + "b"));
}

// A filter keeps its mask list and its expression separately, and Filter() shows the one for the
// current syntax. Assign takes the mode, separator, regular flag and mask list, but b keeps its
// own expression ".". The list copied from a shows again once b leaves regular mode.
TEST(TextFilter, AssignCopiesSettingsButNotTheExpression) {
  TTextFilter a(true, true);
  a.SetSeparator(';');
  SetIncludeMasks(a, "*.doc;*.txt");
  a.SetRegular(true);
  a.SetFilter("^x");

  TTextFilter b(true, true);
  b.Assign(a);
  EXPECT_TRUE(b.Regular());
  EXPECT_EQ(b.Mode(), fmInclude);
  EXPECT_EQ(b.Separator(), ';');
  EXPECT_EQ(b.Filter(), ".");  // its own expression
  b.SetRegular(false);
  EXPECT_EQ(b.Filter(), "*.doc;*.txt");
  EXPECT_TRUE(b.MatchesFilter("a.txt"));
  EXPECT_FALSE(b.MatchesFilter("a.pdf"));

  b.Reset();
  EXPECT_EQ(b.Mode(), fmOff);
  EXPECT_FALSE(b.Regular());
  EXPECT_EQ(b.Filter(), "*");
}
