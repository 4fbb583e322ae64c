#include "platform/DesktopEntry.h"

#include <gtest/gtest.h>

TEST(DesktopEntry, ExecValueQuotesAndEscapes) {
  struct Case {
    std::vector<std::string> argv;
    const char* expected;  // as written after "Exec="
  };
  const Case cases[] = {
      {{"/usr/bin/AvRestore"}, "/usr/bin/AvRestore"},
      {{"/opt/My Apps/AvRestore"}, "\"/opt/My Apps/AvRestore\""},
      // Inside quotes ", `, $ and \ get a backslash; the string escaping then
      // doubles every backslash.
      {{"/a\"b`c$d\\e"}, "\"/a\\\\\"b\\\\`c\\\\$d\\\\\\\\e\""},
      {{"/x;y&z|w<>~*?#()'"}, "\"/x;y&z|w<>~*?#()'\""},
      // A literal % is doubled, quoted or not.
      {{"/50%/run"}, "/50%%/run"},
      {{"/50% off/run"}, "\"/50%% off/run\""},
      {{"/tab\there", "line\nbreak"}, "\"/tab\\there\" \"line\\nbreak\""},
      {{"/bin/x", ""}, "/bin/x \"\""},
      {{"/bin/x", "--lang=de"}, "/bin/x --lang=de"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv[0]);
    EXPECT_EQ(DesktopExecValue(c.argv), c.expected);
  }
}

TEST(DesktopEntry, StringValueEscapes) {
  EXPECT_EQ(DesktopEntryString(" lead and\\back\ttab\r\nend"), "\\slead and\\\\back\\ttab\\r\\nend");
  EXPECT_EQ(DesktopEntryString("Grüße"), "Grüße");
}
