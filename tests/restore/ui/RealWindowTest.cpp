// The AvRestore window on a real (virtual) X display: every page is shown
// and photographed for review, and a small backup is restored by clicks.
#include "restore/ui/MainWindowFixture.h"
#include "restore/ui/ZipPage.h"
#include "support/GzFixture.h"
#include "support/ZipFixture.h"
#include "support/ui/Screenshot.h"

// An empty fixture, so that this test runs with the window, src, dst and helpers of
// MainWindowFixture under its own name.
struct RealWindowAvRestore : MainWindowFixture {};

TEST_F(RealWindowAvRestore, PagesAndARestoreByClicks) {
  WriteFileBytes(src + "/report.txt", "report");
  ::mkdir((src + "/letters").c_str(), 0755);
  // The gzip header carries the stored name "dear.txt"; with cbUnpackGz checked, the restore
  // writes letters/dear.txt with the unpacked text, which is checked after the restore.
  TGzFixtureOptions gz;
  gz.HasName = true;
  gz.Name = "dear.txt";
  WriteGzFile(src + "/letters/dear.txt.gz", "dear friend", gz);
  TZipFixtureEntry e;
  e.Name = "docs/plan.txt";
  e.Data = "plan";
  WriteZipFixture(src + "/archive.zip", {e});

  Open();
  w->resize(1100, 720);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  ChooseSource(src);
  ChooseTarget(dst);
  Click("rbSelected");
  // Gives the page switch time to be painted before the screenshot; the same wait precedes each
  // later picture.
  QTest::qWait(100);
  SaveScreenshot(w.get(), "avrestore-selected-files");
  Click("rbSchedule");
  QTest::qWait(100);
  SaveScreenshot(w.get(), "avrestore-files-from-schedule");
  Click("rbWholeDir");
  Click("cbUnpackGz");
  QTest::qWait(100);
  SaveScreenshot(w.get(), "avrestore-whole-directory");

  // Answers are queued in the order the dialogs come: first the question whether to create the
  // missing destination, then the summary, so exactly two are expected.
  TModalAnswers answers;
  answers.Yes();  // create the destination
  answers.Ok();   // summary
  Click("btRestore");
  ASSERT_TRUE(WaitIdle());
  ASSERT_EQ(answers.Seen.size(), 2) << answers.Seen.join("|").toStdString();
  // Three files: report.txt, letters/dear.txt.gz and archive.zip, all in the whole directory.
  EXPECT_TRUE(answers.Seen[1].contains("3 of 3 files restored")) << answers.Seen[1].toStdString();
  EXPECT_EQ(ReadFileBytes(dst + "/report.txt"), "report");
  EXPECT_EQ(ReadFileBytes(dst + "/letters/dear.txt"), "dear friend");
  QTest::qWait(100);
  SaveScreenshot(w.get(), "avrestore-after-restore");

  // The zip page takes the archive from the combo's edit text; WaitLoaded holds until btZipMode's
  // load has reached the page.
  w->ZipPage().ArchiveCombo()->setEditText(QString::fromStdString(src + "/archive.zip"));
  Click("btZipMode");
  ASSERT_TRUE(WaitLoaded());
  QTest::qWait(100);
  SaveScreenshot(w.get(), "avrestore-zip-page");
}
