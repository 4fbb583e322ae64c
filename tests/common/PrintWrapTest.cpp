#include "common/PrintWrap.h"

#include <gtest/gtest.h>


namespace {
// Every character 10 units wide.
double Width(const std::string& s) {
  double n = 0;
  for (size_t i = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) n += 10;
  return n;
}

using Pieces = std::vector<std::string>;
}  // namespace

TEST(PrintWrap, BreaksAfterTheLastBreakCharacterThatFits) {
  struct Case {
    std::string Line;
    double Usable;
    Pieces Expected;
  } cases[] = {
      {"short line", 200, {"short line"}},
      {"", 100, {""}},
      // Pieces must stay narrower than the usable width (here 9 characters).
      {"aaa bbb ccc ddd", 100, {"aaa bbb ", "* ccc ddd"}},
      {"123456789", 90, {"12345678", "* 9"}},   // exactly the width is too wide
      {R"(C:\Data\Backup\Log\file.txt)", 120, {R"(C:\Data\)", R"(* Backup\)", R"(* Log\)", "* file.txt"}},
      {"{a}{b}{c}{d}{e}", 90, {"{a}{b}", "* {c}{d}", "* {e}"}},
      // A word wider than the line is split between characters.
      {"abcdefghijklmnop", 60, {"abcde", "* fgh", "* ijk", "* lmn", "* op"}},
      {"ab averyveryverylongword", 100, {"ab ", "* averyve", "* ryveryl", "* ongword"}},
      {"äöüßäöüß", 60, {"äöüßä", "* öüß"}},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapPrintLine(c.Line, c.Usable, Width), c.Expected) << c.Line;
}

TEST(PrintWrap, WidthWithoutRoomForTheMarkStillEnds) {
  // "* " alone is as wide as the usable width: one character per piece.
  EXPECT_EQ(WrapPrintLine("abcd", 20, Width), (Pieces{"a", "* b", "* c", "* d"}));
  EXPECT_EQ(WrapPrintLine("x y", 0, Width), (Pieces{"x", "*  ", "* y"}));
  const Pieces many = WrapPrintLine(std::string(500, 'x'), -5, Width);
  EXPECT_EQ(many.size(), 500u);
}
