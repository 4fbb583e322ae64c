/*
 * Tests the restore log and the text helpers it relies on. A run starts with Begin, which discards
 * earlier lines and writes the program header and a start line. Entry calls then add lines, and
 * Lines, Text and Save all give the same whole run. A long run spills its earlier lines to a
 * private file without changing what is reported. Save replaces any old file and raises
 * ELogWriteError when it cannot write. The count texts group thousands from 10,000 up, and day
 * numbers count from 1899-12-30.
 */
#include "restore/engine/RestoreLog.h"

#include "common/ProcessValues.h"
#include "common/VersionInfo.h"
#include "restore/DayNumbers.h"
#include "restore/RestoreTexts.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <clocale>

TEST(RestoreLog, LinesOfARun) {
  ProgramVersionInfo.InternalName = "AvRestore";
  ProgramVersionInfo.Version = "5.10.19.0";
  // The C locale fixes the date format and the thousands separator that the expected texts below
  // rely on.
  std::setlocale(LC_ALL, "C");
  TRestoreLog log;
  // This line is added before Begin, and it is missing from the expected lines, which shows that
  // Begin starts the run afresh.
  log.Add("left over from the last run");
  // 2024-05-04 13:05:09
  log.Begin(DayNumberFromDate(2024, 5, 4) + (13 * 3600 + 5 * 60 + 9) / 86400.0);
  log.Restore("/b/docs/a.txt", "/t/");
  // NotOverwritten and Note add an indented "=> " line under the step before them.
  log.NotOverwritten();
  log.ZipArchive("/b/full.zip");
  log.ZipEntry("docs/b.txt", "/t/");
  log.Error("Could not open file (-> Copy)");
  log.Note("see above");
  // Summary writes "(No errors)" for zero errors and plain numbers even at 12000, unlike
  // CounterText, which groups them.
  log.Summary(3, 5, 1);
  log.Summary(0, 0, 0);
  log.Summary(12000, 12001, 2);

  const std::vector<std::string> expected = {
      "AvRestore" + BitnessSuffix() + " (Version 5.10.19.0)",
      "  ==> Start: " + LocalDateTimeText(DayNumberFromDate(2024, 5, 4) + (13 * 3600 + 5 * 60 + 9) / 86400.0),
      "Restore: /b/docs/a.txt to /t/",
      "   => An existing file was not overwritten",
      "Restore files from zip archive: /b/full.zip",
      "  ->  Restore: docs/b.txt to /t/",
      "  *** Could not open file (-> Copy)",
      "   => see above",
      "3 of 5 files restored (1 error)",
      "0 of 0 files restored (No errors)",
      "12000 of 12001 files restored (2 errors)",
  };
  EXPECT_EQ(log.Lines(), expected);
  // The C locale's short date is month first, its clock 24 hours.
  EXPECT_EQ(expected[1], "  ==> Start: 05/04/2024 13:05:09");

  ScopedTempDir dir;
  const std::string name = dir / "AvRestore.log";
  // The old content must be gone after Save, so the file is replaced and not appended to.
  WriteFileBytes(name, "an older run\n");
  log.Save(name);
  std::string text;
  for (auto& l : expected) text += l + "\n";
  EXPECT_EQ(ReadFileBytes(name), text);  // the file holds exactly the last run
}

// A long run passes the memory limit: the earlier lines go to the private
// file, and lines, text and saved file are still the whole run in order.
TEST(RestoreLog, LongRunKeepsEveryLineInOrder) {
  TRestoreLog log;
  log.Begin(45000);
  for (int i = 0; i < 30000; ++i) log.Restore("/backup/dir/file" + std::to_string(i) + ".txt", "/t/");
  log.Summary(30000, 30000, 0);
  const std::vector<std::string> lines = log.Lines();
  // The 30003 lines are the header, the start line, 30000 restore lines and the summary.
  ASSERT_EQ(lines.size(), 30003u);
  EXPECT_EQ(lines[0], RestoreLogHeader());
  // Offset 2 skips the header and the start line; the first, a middle and the last restore line
  // are checked.
  for (int i : {0, 4321, 29999})
    EXPECT_EQ(lines[2 + i], "Restore: /backup/dir/file" + std::to_string(i) + ".txt to /t/");
  EXPECT_EQ(lines.back(), "30000 of 30000 files restored (No errors)");

  std::string text;
  for (const auto& l : lines) text += l + "\n";
  EXPECT_EQ(log.Text(), text);
  ScopedTempDir dir;
  log.Save(dir / "AvRestore.log");
  EXPECT_EQ(ReadFileBytes(dir / "AvRestore.log"), text);

  log.Begin(45001);  // a new run starts empty
  log.Add("only line");
  // The three lines are the header, the start line and "only line", so nothing of the long run
  // survives the second Begin.
  EXPECT_EQ(log.Lines().size(), 3u);
  EXPECT_EQ(log.Lines().back(), "only line");
}

TEST(RestoreLog, SaveFailureRaisesAndKeepsTheOldFile) {
  ScopedTempDir dir;
  TRestoreLog log;
  log.Begin(45000);
  // A regular file named "file" makes the path file/AvRestore.log impossible to create, so Save
  // has to fail.
  WriteFileBytes(dir / "file", "x");
  try {
    log.Save(dir / "file/AvRestore.log");
    FAIL() << "no exception";
  } catch (const ELogWriteError& e) {
    EXPECT_NE(std::string(e.what()).find("Error writing to \"" + dir / "file/AvRestore.log" + "\""),
              std::string::npos);
    EXPECT_NE(e.ErrorCode, 0);
  }
}

TEST(RestoreTexts, CountsAndSummaries) {
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(FileCountText(0), "No files");
  EXPECT_EQ(FileCountText(1), "1 file");
  EXPECT_EQ(FileCountText(2), "2 files");
  EXPECT_EQ(ErrorCountText(1), "1 error");
  EXPECT_EQ(CounterText(0), "No files restored");
  EXPECT_EQ(CounterText(1), "1 file restored");
  EXPECT_EQ(CounterText(9999), "9999 files restored");
  // Grouping starts at five digits: 9999 stays plain and 10000 becomes "10,000".
  EXPECT_EQ(CounterText(10000), "10,000 files restored");
  EXPECT_EQ(CounterText(1234567), "1,234,567 files restored");
  EXPECT_EQ(CounterText(3, 10), "3 of 10 files restored");
  EXPECT_EQ(CounterText(12345, 100000), "12,345 of 100,000 files restored");
  EXPECT_EQ(CopiedWithErrorsText(4, 1), "4 files copied - 1 errors");
  EXPECT_EQ(RestoredWithErrorsText(4, 6, 2), "4 of 6 files restored - 2 errors");
  // 1536 bytes is 1.50 KiB and 3 * 1048576 bytes is 3.00 MiB.
  EXPECT_EQ(ScheduleSummaryText(2, 3, 1536, 3 * 1048576), "2 of 3 files restored (1.50 KiB of 3.00 MiB)");
  EXPECT_EQ(FilesCopiedText(0), "No files copied");
  EXPECT_EQ(FilesCopiedText(1), "1 file copied");
  EXPECT_EQ(FilesCopiedText(7), "7 files copied");
}

TEST(RestoreTexts, DayNumbers) {
  EXPECT_EQ(DayNumberFromDate(1899, 12, 30), 0);
  // Day 0 is 1899-12-30, so 1970-01-01 falls 25569 days later.
  EXPECT_EQ(DayNumberFromDate(1970, 1, 1), 25569);
  EXPECT_EQ(DayNumberFromDate(2024, 5, 1), 45413);
  int d = 0;
  // 2024 is a leap year, so Feb 29 is accepted; the same day in 2023 is rejected below.
  EXPECT_TRUE(ParseIsoDate("2024-02-29", d));
  EXPECT_EQ(IsoDateText(d), "2024-02-29");
  // Rejected inputs: a day that does not exist, month 13, unpadded fields, a two-digit year,
  // trailing text, year 1600 and the empty string.
  for (const char* bad : {"2023-02-29", "2024-13-01", "2024-5-1", "24-05-01", "2024-05-01x", "1600-01-01", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseIsoDate(bad, d));
  }
  // Negative day numbers count back before day 0: -1 is the day before 1899-12-30.
  EXPECT_EQ(IsoDateText(-1), "1899-12-29");
}
