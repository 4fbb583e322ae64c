/*
 * Tests the command-line helpers: matching a switch name against a keyword, splitting a
 * "name:value" switch, expanding %VAR% references from the process environment, and the stored
 * list of program arguments. The expansion test changes environment variables, and the last test
 * empties the global argument list again so later tests start with no arguments.
 */
#include "common/CommandLine.h"

#include <gtest/gtest.h>

#include <cstdlib>

// A switch matches when it is a case-insensitive prefix of the keyword. "an" fails because it does
// not start the keyword, and "langx" fails because it is longer than the keyword.
TEST(CommandLine, OptionMatchesPrefixesOfTheKeyword) {
  const struct {
    const char* Switch;
    const char* Keyword;
    bool Match;
  } cases[] = {
      {"lang", "lang", true},   {"l", "lang", true},          {"LA", "lang", true},
      {"", "portable", true},   {"langx", "lang", false},     {"an", "lang", false},
      {"p", "portable", true},  {"portables", "portable", false},
  };
  for (const auto& c : cases) EXPECT_EQ(OptionMatches(c.Switch, c.Keyword), c.Match) << c.Switch << " / " << c.Keyword;
}

// On a match, s becomes the text after the first colon, so later colons stay in the value. Without
// a colon the result is false and s is left as it was.
TEST(CommandLine, ReadOptionValueTakesTheTextAfterTheFirstColon) {
  const struct {
    const char* Switch;
    const char* Keyword;
    bool Match;
    const char* After;
  } cases[] = {
      {"lang:de", "lang", true, "de"},
      {"l:fr", "lang", true, "fr"},
      {"ini:/etc/x:y/", "ini", true, "/etc/x:y/"},
      {":v", "ini", true, "v"},          // an empty name matches every keyword
      {"lang:", "lang", true, ""},
      {"lang", "lang", false, "lang"},   // no value: unchanged
      {"langs:de", "lang", false, "langs:de"},
  };
  for (const auto& c : cases) {
    std::string s = c.Switch;
    EXPECT_EQ(ReadOptionValue(s, c.Keyword), c.Match) << c.Switch;
    EXPECT_EQ(s, c.After) << c.Switch;
  }
}

// Text between two percent signs is taken as a name, and an unknown name expands to nothing. In
// "50% of %AV_T_ONE", " of " is such a name and the last percent sign has no partner, which leaves
// "50AV_T_ONE".
TEST(CommandLine, ExpandEnvironmentVariables) {
  setenv("AV_T_ONE", "/home/u", 1);
  setenv("AV_T_TWO", "x%AV_T_ONE%", 1);  // values are not expanded again
  unsetenv("AV_T_UNKNOWN");
  const struct {
    const char* In;
    const char* Out;
  } cases[] = {
      {"%AV_T_ONE%/cfg/", "/home/u/cfg/"},
      {"a%AV_T_UNKNOWN%b", "ab"},
      {"%AV_T_ONE%%AV_T_ONE%", "/home/u/home/u"},
      {"%AV_T_TWO%", "x%AV_T_ONE%"},
      {"50% of %AV_T_ONE", "50AV_T_ONE"},  // "% of %" names an unknown variable
      {"100%", "100%"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandEnvironmentVariables(c.In), c.Out) << c.In;
}

TEST(CommandLine, ProgramArgumentsSkipTheProgramName) {
  const char* argv[] = {"/usr/bin/AvRestore", "/lang:de", "file.gz"};
  // The argc/argv form drops argv[0].
  SetProgramArguments(3, const_cast<char**>(argv));
  EXPECT_EQ(ProgramArguments(), (std::vector<std::string>{"/lang:de", "file.gz"}));
  SetProgramArguments({});
  EXPECT_TRUE(ProgramArguments().empty());
}
