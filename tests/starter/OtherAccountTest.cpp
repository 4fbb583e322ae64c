// A group run under another account: su on a pseudo-terminal gets the
// password; it never shows up in a child's arguments or environment, in a
// temporary file or in the log.
#include "starter/GroupRun.h"

#include "../common/NobodyChild.h"
#include "StarterTestUtil.h"
#include "support/ThrowawayAccount.h"

#include <chrono>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace {
// Processes whose command line or environment holds Secret.
std::vector<std::string> ProcessesShowing(const std::string& secret) {
  std::vector<std::string> found;
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  while (dirent* e = readdir(proc)) {
    if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
    for (const char* part : {"cmdline", "environ"}) {
      const std::string path = std::string("/proc/") + e->d_name + "/" + part;
      if (ReadFileBytes(path).find(secret) != std::string::npos) found.push_back(path);
    }
  }
  closedir(proc);
  return found;
}

// Regular files below Dir (not following links) written since Since that
// hold Secret; older files cannot have come from this run.
std::vector<std::string> FilesShowing(const std::string& dir, const std::string& secret,
                                      std::filesystem::file_time_type since) {
  std::vector<std::string> found;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(
           dir, std::filesystem::directory_options::skip_permission_denied, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->last_write_time(ec) < since || it->file_size(ec) > (1 << 20)) continue;
    if (ReadFileBytes(it->path().string()).find(secret) != std::string::npos) found.push_back(it->path().string());
  }
  return found;
}

// Waits until the record holds N calls; false after a minute.
bool WaitForCalls(const std::string& record, size_t n) {
  for (int i = 0; i < 6000; ++i) {
    if (ReadStandInCalls(record).size() >= n) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(OtherAccount, GroupRunsUnderTheAccountWithThePasswordOnlyOnTheTerminal) {
  TThrowawayAccount account;
  if (!account.Available()) GTEST_SKIP() << account.Reason();
  const auto since = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(2);
  TSharedTempDir dir;
  const std::string program = PlaceStandIn(dir.Path());
  const std::string record = dir / "calls", uids = dir / "uids", log = dir / "log";
  WriteFileBytes(dir / "task.buj", "[Global]\n");
  ScopedEnv rec("ARCAVO_STANDIN_RECORD", record), ids("ARCAVO_STANDIN_UIDS", uids);
  // The stand-in holds on until the test has looked at every process.
  ScopedEnv gate("ARCAVO_STANDIN_GATE", "2");

  // su asks only callers other than root: the run is done as nobody.
  const auto runAsNobody = [&](const std::string& password) {
    return RunAsNobody(dir.Path(), [&] {
      TTaskProperties g("Other");
      g.User = "HOST\\" + account.Name();
      g.Pwd = TSecretBytes(password);
      g.PwdPrompt = false;
      g.AddTask(dir / "task.buj", true);
      TRecordingQuery q;
      TGroupRun run(q, {program, "", "AvStarter"}, false);
      run.RunGroup(g);
      std::string text;
      for (const std::string& l : run.LogList()) text += l + "\n";
      WriteFileBytes(log, text);
      return run.ErrCount();
    });
  };
  std::thread runner([&] { EXPECT_EQ(runAsNobody(account.Password()), 0); });
  const bool started = WaitForCalls(record, 1);
  EXPECT_TRUE(started) << "the stand-in was not started";
  EXPECT_EQ(ProcessesShowing(account.Password()), std::vector<std::string>{});
  EXPECT_FALSE(ProcessesShowing("ARCAVO_STANDIN_RECORD=" + record).empty()) << "the scan reads the environments";
  for (const std::string& temp : {std::string("/tmp"), std::string("/var/tmp"), std::string("/dev/shm"), TestSandbox()})
    EXPECT_EQ(FilesShowing(temp, account.Password(), since), std::vector<std::string>{}) << temp;
  { std::ofstream(record, std::ios::app) << "\n"; }  // opens the gate
  runner.join();
  EXPECT_EQ(ReadFileBytes(uids), std::to_string(account.Uid()) + "\n");
  EXPECT_EQ(ReadFileBytes(log).find(account.Password()), std::string::npos);

  // A wrong password: a failed start in the log, no hang, nothing started.
  EXPECT_EQ(runAsNobody(account.Password() + "-wrong"), 1);
  EXPECT_EQ(ReadFileBytes(uids), std::to_string(account.Uid()) + "\n");
  const std::string text = ReadFileBytes(log);
  EXPECT_EQ(text.rfind("      Backup task: ", 0), 0u) << text;
  EXPECT_NE(text.find("\n  *** Error on starting Arcavo: "), std::string::npos) << text;
  EXPECT_NE(text.find("(0x0000052E)"), std::string::npos) << text;
  EXPECT_EQ(text.find("wrong"), std::string::npos) << text;
}
}  // namespace
