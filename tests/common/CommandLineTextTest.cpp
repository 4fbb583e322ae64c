#include "common/CommandLineText.h"

#include <gtest/gtest.h>

#include <random>

using Args = std::vector<std::string>;

TEST(CommandLineText, OptionsAndQuoting) {
  EXPECT_EQ(OptionText("force"), " /force");
  EXPECT_EQ(OptionValueText("mode", "full"), " /mode:full");
  EXPECT_EQ(OptionValueText("logdir", "/home/a b/logs"), " \"/logdir:/home/a b/logs\"");
  EXPECT_EQ(OptionValueText("wait", 15), " /wait:15");
  EXPECT_EQ(OptionValueText("xinst", -2), " /xinst:-2");

  struct Case { const char* s; const char* chars; const char* quoted; };
  const Case cases[] = {
      {"", "", ""},                                 // empty stays empty, even with "always"
      {"abc", "", "\"abc\""},                       // empty Chars: always
      {"abc", " ", "abc"},
      {"a b", " ", "\"a b\""},
      {"a,b", " ,", "\"a,b\""},
      {"say \"hi\"", " ", "\"say \"\"hi\"\"\""},    // inner quotes doubled
      {"a\\b c", " ", "\"a\\b c\""},                // a plain backslash stays single
      {"dir \\", " ", "\"dir \\\\\""},              // doubled before the closing quote
      {"x \\\"y", " ", "\"x \\\\\"\"y\""},          // and before an inner quote
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteIfContains(c.s, c.chars), c.quoted) << c.s;

  EXPECT_EQ(QuoteIfBlank("plain"), "plain");
  EXPECT_EQ(QuoteIfBlank("two words"), "\"two words\"");
  EXPECT_EQ(QuoteIfBlank("tab\there"), "\"tab\there\"");
  EXPECT_EQ(QuoteIfBlank("a\"b"), "\"a\"\"b\"");  // a lone quote would be swallowed by the splitter
}

TEST(SplitCommandLine, WindowsRules) {
  struct Case { const char* line; Args args; };
  const Case cases[] = {
      {"", {}},
      {"  \t ", {}},
      {"a b\tc", {"a", "b", "c"}},
      {"  lead  trail  ", {"lead", "trail"}},
      {"\"a b\" c", {"a b", "c"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"\" x", {"", "x"}},
      {"\"unterminated arg", {"unterminated arg"}},
      {"a\\b", {"a\\b"}},                  // backslashes not before a quote are literal
      {"a\\\\b", {"a\\\\b"}},
      {"a\\\"b", {"a\"b"}},                // 1 backslash + quote: literal quote
      {"a\\\\\"b c\"", {"a\\b c"}},        // 2 backslashes + quote: one backslash, quote opens
      {"a\\\\\\\"b", {"a\\\"b"}},          // 3 backslashes + quote: one backslash, literal quote
      {"\"a\"\"b\"", {"a\"b"}},            // "" inside quotes: literal quote
      {"\"a\"\"\"", {"a\""}},
      {"\"\"\"\"", {"\""}},
      {"/prompt:quiet \"/ini:/x y/a.ini\" /force", {"/prompt:quiet", "/ini:/x y/a.ini", "/force"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

TEST(SplitCommandLine, ReadsBackWhatQuoteIfBlankWrote) {
  const Args samples = {"plain", "two words", "\"", "\"\"", "a\"b", " lead", "trail ", "\\", "a b\\",
                        "a b\\\\", "\\\"", "x \\\" y", "tab\tsep", "\"quoted\" and \\\\\"", "line\nbreak",
                        "ünï cødé", std::string("nul\0in", 6)};
  for (const auto& s : samples) {
    EXPECT_EQ(SplitCommandLine(QuoteIfBlank(s)), Args{s}) << s;
    EXPECT_EQ(SplitCommandLine("prog " + QuoteIfBlank(s) + " " + QuoteIfBlank(s)), (Args{"prog", s, s})) << s;
  }
  // Random strings over the characters that matter to the splitter.
  std::mt19937 rng(12345);
  const std::string alphabet = "ab \t\"\\/:";
  for (int i = 0; i < 20000; ++i) {
    std::string s(1 + rng() % 12, ' ');
    for (char& c : s) c = alphabet[rng() % alphabet.size()];
    ASSERT_EQ(SplitCommandLine(QuoteIfBlank(s)), Args{s}) << '[' << s << ']';
  }
}
