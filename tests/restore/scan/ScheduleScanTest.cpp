/*
 * Tests the schedule scan, the preview built from its list, and the restore plan for single
 * entries. The scan looks through run folders below a root and, for each key, picks the newest
 * backed-up version dated on or before the chosen restore day. Scan runs ScheduleScan into a
 * TScheduleList and flattens it to a map from key to source path below the root. Options turns a
 * day of May 2024 into the restore day number. Each test writes files stamped with May(), so the
 * tests can trace the expected choice directly from those dates.
 */
#include "restore/ScanTestUtil.h"
#include "restore/scan/PreviewList.h"
#include "restore/scan/ScheduleScan.h"
#include "support/GzFixture.h"
#include "support/ZipFixture.h"

#include <gtest/gtest.h>

#include <map>

namespace {
// Key -> source path relative to root.
std::map<std::string, std::string> Scan(const TRestoreOptions& o, const TTextFilter& filter, bool* complete = nullptr) {
  TScheduleList list;
  // Passes empty callbacks. The result is false when the scan was stopped, as the callback test
  // further down shows; complete passes that result on to the caller.
  bool ok = ScheduleScan(o, filter, {}, list);
  if (complete) *complete = ok;
  std::map<std::string, std::string> out;
  // Strips the root and its separator: with root "/r", the source "/r/BD2/a.txt" becomes
  // "BD2/a.txt".
  for (const TScheduleEntry& e : list.Items()) out[e.Key] = e.Info.Source.substr(o.Source.size() + 1);
  return out;
}

TRestoreOptions Options(const std::string& root, int dayOfMay) {
  TRestoreOptions o;
  o.Source = root;
  // Day 1 is 1 May. Day 0 gives the day before, 30 April, so no file in these tests is old enough
  // to be taken.
  o.RestoreDate = DayNumberFromDate(2024, 5, 1) + dayOfMay - 1;
  return o;
}
}  // namespace

TEST(ScheduleScan, LatestVersionUpToTheChosenDay) {
  ScopedTempDir root;
  WriteFileAt(root / "BD1/a.txt", "one", May(1));
  WriteFileAt(root / "BD2/a.txt", "three", May(3));
  WriteFileAt(root / "BD3/a.txt", "five", May(5, 23.5));  // late on 5 May
  WriteFileAt(root / "BD4/a.txt", "six", May(6, 0));      // the first moment of 6 May
  WriteFileAt(root / "BD1/sub/b.txt", "b", May(1));
  WriteFileAt(root / "BD3/sub/b.txt", "b3", May(5));
  // "misc" does not match the "BD*" mask, so it is ignored in the cases loop. It only counts at
  // the default-mask check below.
  WriteFileAt(root / "misc/a.txt", "not a run", May(2));

  TTextFilter all(true, false);
  struct {
    int day;  // of May; 0 is 30 April
    std::map<std::string, std::string> expected;
  } cases[] = {
      {4, {{"a.txt", "BD2/a.txt"}, {"sub/b.txt", "BD1/sub/b.txt"}}},
      {5, {{"a.txt", "BD3/a.txt"}, {"sub/b.txt", "BD3/sub/b.txt"}}},  // the whole day counts, not the next
      {6, {{"a.txt", "BD4/a.txt"}, {"sub/b.txt", "BD3/sub/b.txt"}}},
      {0, {}},
  };
  // Day 4: BD3's a.txt is dated 5 May and is too new, so BD2 wins. BD3's sub/b.txt is also too
  // new, so BD1 supplies it. Day 0: every file is from 1 May or later, so the map is empty.
  for (const auto& c : cases) {
    TRestoreOptions o = Options(root.Path(), c.day);
    o.SubDirMask = "BD*";
    EXPECT_EQ(Scan(o, all), c.expected) << c.day;
  }

  // The default mask takes every folder below the root as a run.
  TRestoreOptions o = Options(root.Path(), 2);
  // Day 2: misc/a.txt (2 May) is newer than BD1's copy (1 May), and BD2 (3 May) is past the day.
  EXPECT_EQ(Scan(o, all), (std::map<std::string, std::string>{{"a.txt", "misc/a.txt"}, {"sub/b.txt", "BD1/sub/b.txt"}}));

  // Time and size of the chosen version.
  o = Options(root.Path(), 4);
  TScheduleList list;
  ASSERT_TRUE(ScheduleScan(o, all, {}, list));
  const int i = list.IndexOf("a.txt");
  ASSERT_GE(i, 0);
  EXPECT_EQ(list[i].Info.FTimeStamp, May(3));
  // Size 5 is the length of "three", the BD2 content.
  EXPECT_EQ(list[i].Info.FSize, 5);
}

TEST(ScheduleScan, DriveIdentifierFilterAndNames) {
  ScopedTempDir root;
  WriteFileAt(root / "BD1/DrvE/docs/a.txt", "e1", May(1));
  WriteFileAt(root / "BD2/DrvE/docs/a.txt", "e2", May(2));
  WriteFileAt(root / "BD2/DrvC/docs/c.txt", "c", May(2));
  // A drive folder counts only directly below a run, so this file is never found.
  WriteFileAt(root / "BD2/x/DrvE/deep.txt", "not directly below the run", May(2));
  WriteFileAt(root / "BD1/DrvE/a.txt.gz", "gz", May(1));
  // Names differing in case are two files here, as on the file system.
  WriteFileAt(root / "BD1/DrvE/Report.txt", "R", May(1));
  WriteFileAt(root / "BD2/DrvE/report.txt", "r", May(2));

  TTextFilter all(true, false);
  TRestoreOptions o = Options(root.Path(), 9);
  o.DriveID = "DrvE";
  EXPECT_EQ(Scan(o, all), (std::map<std::string, std::string>{{"docs/a.txt", "BD2/DrvE/docs/a.txt"},
                                                              {"a.txt.gz", "BD1/DrvE/a.txt.gz"},
                                                              {"Report.txt", "BD1/DrvE/Report.txt"},
                                                              {"report.txt", "BD2/DrvE/report.txt"}}));

  // The filter sees the backed-up name: *.txt leaves a.txt.gz out.
  TTextFilter txt(true, false);
  txt.SetFilter("*.txt");
  txt.SetMode(fmInclude);
  EXPECT_EQ(Scan(o, txt).count("a.txt.gz"), 0u);
  // Three keys remain: docs/a.txt, Report.txt and report.txt.
  EXPECT_EQ(Scan(o, txt).size(), 3u);

  // Stopping through the callbacks reports an incomplete scan.
  TScheduleList list;
  TScanCallbacks stop;
  std::vector<std::string> status;
  stop.Status = [&](const std::string& s) { status.push_back(s); };
  // Stopped turns true as soon as the first status arrives. The scan therefore ends after one
  // status, which names BD1.
  stop.Stopped = [&] { return !status.empty(); };
  EXPECT_FALSE(ScheduleScan(o, all, stop, list));
  ASSERT_EQ(status.size(), 1u);
  EXPECT_NE(status[0].find(root / "BD1"), std::string::npos);
}

TEST(SchedulePreview, HeadersFollowTheKeyOrder) {
  ScopedTempDir root;
  // BD1 lists x/1.txt then y/2.txt; BD2 adds x/3.txt: the key order
  // alternates between x and y, so x gets a second header.
  WriteFileAt(root / "BD1/x/1.txt", "1", May(1));
  WriteFileAt(root / "BD1/y/2.txt", "22", May(1));
  // 1536 bytes make the "1.50 KiB" size column. The total of 1 + 2 + 1536 = 1539 bytes still
  // rounds to 1.50 KiB in the summary.
  WriteFileAt(root / "BD2/x/3.txt", std::string(1536, 'z'), May(2));
  TTextFilter all(true, false);
  TRestoreOptions o = Options(root.Path(), 9);
  TScheduleList list;
  ASSERT_TRUE(ScheduleScan(o, all, {}, list));
  const TRestorePreview p = SchedulePreview(o, list);

  std::vector<std::string> names;
  std::vector<int> counts;
  for (const TPreviewLine& l : p.Lines) {
    const TPreviewColumns c = PreviewColumns(l);
    names.push_back((c.Header ? "H " : "F ") + c.Name);
    counts.push_back(l.Count);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"H ./x", "F 1.txt", "H ./y", "F 2.txt", "H ./x", "F 3.txt"}));
  // Each header counts the single file beneath it; file lines carry 0.
  EXPECT_EQ(counts, (std::vector<int>{1, 0, 1, 0, 1, 0}));
  const TPreviewColumns file = PreviewColumns(p.Lines[5]);
  EXPECT_EQ(file.Size, "1.50 KiB");
  EXPECT_FALSE(file.Modified.empty());
  EXPECT_EQ(PreviewColumns(p.Lines[0]).Modified, "1 file");
  EXPECT_EQ(p.Summary, "3 files totaling 1.50 KiB");
  EXPECT_EQ(p.Show, psOnlySelected);
  EXPECT_EQ(p.BaseDir, root.Path());
}

TEST(ScheduleScan, PlanOfEachKind) {
  ScopedTempDir root;
  TGzFixtureOptions gz;
  gz.HasName = true;
  gz.Name = "a.txt";
  WriteGzFile(root / "a.txt.gz", std::string(700, 'a'), gz);
  WriteFileBytes(root / "bad.gz", "not gzip");
  WriteFileBytes(root / "c.enc", std::string(1030, 'c'));
  TZipFixtureEntry one;
  one.Name = "d";
  one.Data = "ddd";
  one.Flag = 0x80;
  WriteZipFixture(root / "d.zip", {one});
  TZipFixtureEntry other = one;
  other.Flag = 0;
  WriteZipFixture(root / "e.zip", {other, other});
  WriteFileBytes(root / "f.zip", "no archive");

  // Renders a plan as "key flags size", with the error text appended when ErrorCode is set.
  auto plan = [&](const std::string& name, bool gzOn, bool zipOn) {
    TScheduleEntry e{"sub/" + name, TFileCopyInfo(root / name, May(1), GetFileLength(root / name))};
    const TSchedulePlanItem p = PlanScheduleEntry(e, gzOn, zipOn);
    std::string flags = std::string(p.Compressed ? "C" : "") + (p.ZipCompressed ? "Z" : "") + (p.Encrypted ? "E" : "");
    return p.Key + " " + flags + " " + std::to_string(p.Size) + (p.ErrorCode ? " " + p.ErrorText : "");
  };
  // With gz unpacking on, the key takes the stored name "a.txt", the size is the unpacked 700
  // bytes, and C is set.
  EXPECT_EQ(plan("a.txt.gz", true, false), "sub/a.txt C 700");
  // With gz off, the file keeps its name and its size on disk.
  EXPECT_EQ(plan("a.txt.gz", false, true), "sub/a.txt.gz  " + std::to_string(GetFileLength(root / "a.txt.gz")));
  // A broken gz header gives size 0 and an error text naming the file.
  EXPECT_EQ(plan("bad.gz", true, false), "sub/bad.gz  0 Error reading gz-header: " + root / "bad.gz");
  // Even with both options off, ".enc" is dropped from the key and E is set; the reported size is
  // 1000 for the 1030 bytes written.
  EXPECT_EQ(plan("c.enc", false, false), "sub/c E 1000");
  // A zip with its one entry flagged 0x80 plans as that entry: key "sub/d", flags CZ, size 3.
  EXPECT_EQ(plan("d.zip", false, true), "sub/d CZ 3");
  // Two entries without that flag leave the archive as a plain file.
  EXPECT_EQ(plan("e.zip", false, true), "sub/e.zip  " + std::to_string(GetFileLength(root / "e.zip")));
  EXPECT_EQ(plan("f.zip", false, true), "sub/f.zip  0 Error reading zip-header: " + root / "f.zip");
  // With zip off, the non-archive is a plain 10-byte file and no error is reported.
  EXPECT_EQ(plan("f.zip", false, false), "sub/f.zip  10");
}
