// avrestore-cli as a whole process: arguments, password file, log file and
// exit status.
#include "common/fs/FileTimes.h"
#include "common/fs/FileUtils.h"
#include "restore/DayNumbers.h"
#include "support/EncFixture.h"
#include "support/GzFixture.h"
#include "support/TestEnv.h"
#include "support/ZipFixture.h"
#include "restore/CliFixture.h"
#include "restore/CliOnTerminal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class RestoreCliTest : public TCliFixture {
protected:
  void SetUp() override {
    TCliFixture::SetUp();
    if (IsSkipped()) return;
    ForceDirectories(src + "/sub");
    WriteFileBytes(src + "/a.txt", "alpha");
    WriteGzFile(src + "/sub/b.txt.gz", "beta");
    WriteEncFile(src + "/c.txt.enc", "pw", "gamma");
  }
};

TEST_F(RestoreCliTest, RestoresEverythingWithPasswordFileAndLog) {
  EXPECT_EQ(Run("--gz --yes --password-file " + Quote(tmp / "pw") + " --log " + Quote(tmp / "r.log") + " " +
                Quote(src) + " " + Quote(dst)),
            0)
      << err;
  EXPECT_EQ(ReadFileBytes(dst + "/a.txt"), "alpha");
  EXPECT_EQ(ReadFileBytes(dst + "/sub/b.txt"), "beta");
  EXPECT_EQ(ReadFileBytes(dst + "/c.txt"), "gamma");
  EXPECT_NE(out.find("3 of 3 files restored"), std::string::npos) << out;
  const std::string log = ReadFileBytes(tmp / "r.log");
  EXPECT_NE(log.find("3 of 3 files restored (No errors)"), std::string::npos) << log;
  EXPECT_EQ(log.find("pw"), std::string::npos);  // the password never reaches the log
}

TEST_F(RestoreCliTest, ExitStatus) {
  // Without a terminal and without --yes the destination is not created.
  EXPECT_EQ(Run(Quote(src) + " " + Quote(dst)), 2);
  EXPECT_FALSE(DirectoryExists(dst));
  EXPECT_EQ(Run(Quote(tmp / "missing") + " " + Quote(dst)), 2);
  EXPECT_EQ(Run("--no-such-option " + Quote(src) + " " + Quote(dst)), 2);
  // No password can be had: the encrypted file is skipped, the rest
  // restored; the skipped file is not restored, so some files failed.
  EXPECT_EQ(Run("--yes " + Quote(src) + " " + Quote(dst)), 1) << err;
  EXPECT_FALSE(FileExists(dst + "/c.txt"));
  // A damaged file: some files failed.
  TGzFixtureOptions bad;
  bad.CrcXor = 1;
  WriteGzFile(src + "/d.txt.gz", "delta", bad);
  EXPECT_EQ(Run("--gz --yes --overwrite always " + Quote(src) + " " + Quote(dst)), 1);
  EXPECT_FALSE(FileExists(dst + "/d.txt"));
}

TEST_F(RestoreCliTest, PreviewRestoresNothing) {
  EXPECT_EQ(Run("--preview --gz " + Quote(src) + " " + Quote(dst)), 0) << err;
  EXPECT_NE(out.find("a.txt"), std::string::npos) << out;
  EXPECT_FALSE(DirectoryExists(dst));
}

// Archives per directory: the newest version of each file in every folder.
// SOURCE is the root folder (every archive) or the archive in it (the
// archives of that name in every folder).
TEST_F(RestoreCliTest, PerDirectoryRestoresTheNewestVersions) {
  auto entry = [](const std::string& name, const std::string& data, int dayOfMay) {
    TZipFixtureEntry e;
    e.Name = name;
    e.Data = data;
    e.DosTime = DateTimeToDosTime(DayNumberFromDate(2024, 5, dayOfMay) + 0.5);
    return e;
  };
  const std::string zips = tmp / "zips";
  ForceDirectories(zips + "/sub");
  WriteZipFixture(zips + "/1.zip", {entry("x.txt", "x of 1 May", 1), entry("y.txt", "y", 1)});
  WriteZipFixture(zips + "/2.zip", {entry("x.txt", "x of 3 May", 3)});
  TZipFixtureEntry z = entry("z.txt", "z", 2);
  z.Password = "pw";
  WriteZipFixture(zips + "/sub/1.zip", {z});
  struct Case {
    std::string source;
    const char* x;
  };
  for (const Case& c : {Case{zips, "x of 3 May"}, Case{zips + "/1.zip", "x of 1 May"}}) {
    const std::string& source = c.source;
    SCOPED_TRACE(source);
    DeleteDirectoryTree(dst, true);
    EXPECT_EQ(Run("--per-directory --yes --password-file " + Quote(tmp / "pw") + " " + Quote(source) + " " +
                  Quote(dst)),
              0)
        << err;
    EXPECT_EQ(ReadFileBytes(dst + "/x.txt"), c.x);
    EXPECT_EQ(ReadFileBytes(dst + "/y.txt"), "y");
    EXPECT_EQ(ReadFileBytes(dst + "/sub/z.txt"), "z");
    EXPECT_NE(out.find("3 files copied"), std::string::npos) << out;
  }
}

// Ctrl-C while the run waits for a password typed on the terminal: the run
// ends with status 3 and restores nothing more.
TEST_F(RestoreCliTest, InterruptStopsTheRunWithStatus3) {
  TCliOnTerminal run(cli, {"--yes", "--gz", src, dst});
  ASSERT_TRUE(run.Started());
  EXPECT_TRUE(run.WaitFor("Password", 30)) << run.Screen();
  ASSERT_EQ(kill(run.Pid(), SIGINT), 0);
  EXPECT_EQ(run.WaitExit(10), 3) << run.Screen();
  EXPECT_FALSE(FileExists(dst + "/c.txt"));
}

}  // namespace
