#pragma once
// Tests that run avrestore-cli as a whole process: where it is, a private
// source and destination, and one run without a terminal.
#include "common/fs/FileUtils.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

inline std::string Quote(const std::string& s) { return "'" + s + "'"; }

class TCliFixture : public ::testing::Test {
public:
  void SetUp() override {
    const char* dir = std::getenv("AV_TEST_BIN_DIR");
    cli = std::string(dir ? dir : AV_TEST_BIN_DIR) + "/avrestore-cli";
    if (!FileExists(cli)) GTEST_SKIP() << "avrestore-cli not built";
    src = tmp / "src";
    dst = tmp / "dst";
    ForceDirectories(src);
    WriteFileBytes(tmp / "pw", "pw\n");
  }
  // Runs the program (args: shell words) without a terminal; its exit
  // status, with what it wrote in out and err.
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
