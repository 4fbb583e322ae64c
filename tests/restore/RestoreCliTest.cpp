// avrestore-cli as a whole process: arguments, password file, log file and
// exit status.
#include "common/FileUtils.h"
#include "support/EncFixture.h"
#include "support/GzFixture.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace {

std::string Quote(const std::string& s) { return "'" + s + "'"; }

class RestoreCliTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char* dir = std::getenv("AV_TEST_BIN_DIR");
    cli = std::string(dir ? dir : AV_TEST_BIN_DIR) + "/avrestore-cli";
    if (!FileExists(cli)) GTEST_SKIP() << "avrestore-cli not built";
    src = tmp / "src";
    dst = tmp / "dst";
    ForceDirectories(src + "/sub");
    WriteFileBytes(src + "/a.txt", "alpha");
    WriteGzFile(src + "/sub/b.txt.gz", "beta");
    WriteEncFile(src + "/c.txt.enc", "pw", "gamma");
    WriteFileBytes(tmp / "pw", "pw\n");
  }
  // Runs the program without a terminal; its exit status.
  int Run(const std::string& args) {
    const std::string cmd = Quote(cli) + " " + args + " </dev/null >" + Quote(tmp / "out") + " 2>" +
                            Quote(tmp / "err");
    const int rc = std::system(cmd.c_str());
    out = ReadFileBytes(tmp / "out");
    err = ReadFileBytes(tmp / "err");
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }

  ScopedTempDir tmp;
  std::string cli, src, dst, out, err;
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
  // No password can be had: the encrypted file is skipped, the rest restored.
  EXPECT_EQ(Run("--yes " + Quote(src) + " " + Quote(dst)), 0) << err;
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

}  // namespace
