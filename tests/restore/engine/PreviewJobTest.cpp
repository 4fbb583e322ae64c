// The preview job as the engine runs it for the window and avrestore-cli,
// with the status window's Cancel scripted.
#include "common/fs/FileUtils.h"
#include "restore/engine/PreviewJob.h"
#include "support/ScriptedQuery.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

// Cancelled within the first folder: the lines collected so far are shown,
// the folders not yet scanned are not.
TEST(PreviewJob, CancelledWholeDirectoryShowsTheLinesCollected) {
  ScopedTempDir src;
  WriteFileBytes(src / "a.txt", "a");
  WriteFileBytes(src / "b.txt", "bb");
  ForceDirectories(src / "sub");
  WriteFileBytes(src / "sub/c.txt", "c");
  TRestoreOptions o;
  o.Mode = rmWholeDirectory;
  o.Source = src.Path();
  o.SubDirs = true;

  const auto notStopped = [] { return false; };
  TScriptedQuery all;
  EXPECT_FALSE(RunPreview(o, all, notStopped).Stopped);
  ASSERT_EQ(all.Previews().size(), 1u);
  EXPECT_EQ(all.Previews()[0].Summary, "3 files totaling 4 B");

  TScriptedQuery cancelled;
  cancelled.StopStatusAtPoll(2);
  const TPreviewOutcome outcome = RunPreview(o, cancelled, notStopped);
  EXPECT_TRUE(outcome.Shown);
  EXPECT_TRUE(outcome.Stopped);
  ASSERT_EQ(cancelled.Previews().size(), 1u);
  const TRestorePreview p = cancelled.Previews()[0];
  EXPECT_EQ(p.Summary, "1 file totaling 1 B");
  ASSERT_EQ(p.Lines.size(), 2u);
  EXPECT_EQ(cancelled.Texts("StatusClose").size(), 1u);
}
