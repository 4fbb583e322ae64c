/*
 * Checks that ReportEvent appends one tab-separated line per event to the file named by
 * ARCAVO_EVENTLOG_FILE, escaping tabs, CR, LF and backslashes, and that an event source counts as
 * registered once its key exists in the LocalMachine registry store, matched by name regardless of
 * case.
 */
#include "platform/EventLog.h"
#include "platform/Registry.h"
#include "support/FixtureFiles.h"
#include "support/ScopedEnv.h"
#include "support/TestEnv.h"
#include <gtest/gtest.h>

TEST(EventLog, FileEntriesKeepEachStringOnItsLine) {
  ScopedTempDir dir;
  ScopedEnv file("ARCAVO_EVENTLOG_FILE", dir / "events.txt");
  EXPECT_EQ(ReportEvent("Arcavo", etError, 2, {"a\tb", "line1\r\nline2", "back\\slash"}, 0xC0000015), 0);
  EXPECT_EQ(ReportEvent("Arcavo", etInformation, 2, {}, 0x40000018), 0);
  // Each line holds the source, the type as a word, the third argument, the code in hex and then
  // each string; an event with no strings ends right after the code.
  EXPECT_EQ(ReadFileBytes(dir / "events.txt"),
            "Arcavo\terror\t2\t0xC0000015\ta\\tb\tline1\\r\\nline2\tback\\\\slash\n"
            "Arcavo\tinformation\t2\t0x40000018\n");
  ScopedEnv unwritable("ARCAVO_EVENTLOG_FILE", dir / "missing/events.txt");
  EXPECT_NE(ReportEvent("Arcavo", etInformation, 2, {}, 1), 0);
}

TEST(EventLog, SourceRegisteredInTheMachineStore) {
  EXPECT_FALSE(IsEventSourceRegistered("Arcavo"));
  ASSERT_TRUE(RegistryWriteString(TRegRoot::LocalMachine, EventSourceKey("Arcavo"), "EventMessageFile", "-"));
  EXPECT_TRUE(IsEventSourceRegistered("arcavo"));
  EXPECT_FALSE(IsEventSourceRegistered("Other"));
  RegistryDeleteKey(TRegRoot::LocalMachine, EventSourceKey("Arcavo"));
}
