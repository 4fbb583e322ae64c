// avrestore-cli as a whole process: arguments, password file, log file and
// exit status.
#include "common/fs/FileTimes.h"
#include "common/fs/FileUtils.h"
#include "restore/DayNumbers.h"
#include "restore/app/CliArguments.h"
#include "restore/app/TerminalQuery.h"
#include "restore/engine/RestoreEngine.h"
#include "support/ScriptedQuery.h"
#include "support/EncFixture.h"
#include "support/GzFixture.h"
#include "support/TestEnv.h"
#include "support/ZipFixture.h"
#include "restore/CliFixture.h"
#include "restore/CliOnTerminal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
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

// What the window's preview job shows for these arguments, in the
// command line's wording.
std::string EnginePreviewText(const std::vector<std::string>& args, const std::string& outFile) {
  const TCliParseResult parsed = ParseCliArguments(args, "/");
  EXPECT_TRUE(parsed.Ok) << CliErrorText(parsed.Error);
  TScriptedQuery shown;
  TRestoreEngine engine(shown);
  EXPECT_TRUE(engine.StartPreview(parsed.Args.Options));
  EXPECT_TRUE(engine.Wait().Started) << testing::PrintToString(shown.Texts("Error"));
  const std::vector<TRestorePreview> previews = shown.Previews();
  if (previews.size() != 1u) return "no preview shown";
  TTerminalQueryOptions o;
  o.Quiet = true;
  const int fd = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  o.OutFd = fd;
  TTerminalQuery(std::move(o)).ShowPreview(previews[0]);
  ::close(fd);
  return ReadFileBytes(outFile);
}

// --preview of a zip archive and of a folder inside one lists what the
// window's preview lists, and restores nothing.
TEST_F(RestoreCliTest, PreviewOfZipSourcesListsTheWindowsLines) {
  WriteZipFixture(tmp / "b.zip", {{"top.txt", "top"}, {"docs/a.txt", "alpha"}, {"docs/deep/b.txt", "beta"},
                                  {"other/c.txt", "gamma"}});
  struct Case {
    std::string source;
    std::vector<std::string> listed, left;
  };
  const Case cases[] = {
      {tmp / "b.zip", {"top.txt", "a.txt", "b.txt", "c.txt", "4 files totaling"}, {}},
      {tmp / "b.zip/docs", {"a.txt", "deep", "b.txt", "2 files totaling"}, {"top.txt", "c.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(Run("--preview " + Quote(c.source) + " " + Quote(dst)), 0) << err;
    const std::string expected = EnginePreviewText({"--preview", c.source, dst}, tmp / "expected");
    EXPECT_EQ(out, expected);
    for (const std::string& name : c.listed) EXPECT_NE(out.find(name), std::string::npos) << name << "\n" << out;
    for (const std::string& name : c.left) EXPECT_EQ(out.find(name), std::string::npos) << name << "\n" << out;
    EXPECT_FALSE(DirectoryExists(dst));
  }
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
