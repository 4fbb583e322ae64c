#include "restore/app/JsonQuery.h"

#include <gtest/gtest.h>

// Whatever a name holds, its JSON string is valid and says the same.
TEST(JsonQuery, StringsAreEscapedAndStayValidUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain.txt", "\"plain.txt\""},
      {"a \"b\" \\ c", "\"a \\\"b\\\" \\\\ c\""},
      {"line\nend\ttab\x1b[2J", "\"line\\u000aend\\u0009tab\\u001b[2J\""},
      {"Grüße €", "\"Grüße €\""},
      {"bad \xFC byte", "\"bad \\ufffd byte\""},          // Windows-1252 ü, not UTF-8
      {"cut \xE2\x82", "\"cut \\ufffd\\ufffd\""},          // a sequence cut short
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},        // four bytes
      {std::string("nul\0x", 5), "\"nul\\u0000x\""},
  };
  for (const auto& [text, json] : cases) EXPECT_EQ(JsonString(text), json) << text;
}
