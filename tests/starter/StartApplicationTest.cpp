/*
 * Tests the checks and the launch behind starting a program from the starter. CheckApplication
 * returns an empty text when the command's first word, quoted or not, names an existing file, and
 * returns a message for a folder, a missing file or an empty command. GroupPasswordServes is true
 * only when the group has a fixed password and the account matches its user without regard to
 * case.
 */
#include "starter/StartApplication.h"

#include "StarterTestUtil.h"
#include "common/CommandLineText.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {
TEST(StartApplication, ChecksPasswordChoiceAndStartWithoutWaiting) {
  TStandInFolder f;
  EXPECT_EQ(CheckApplication(akFileManager, f.Program), "");
  EXPECT_EQ(CheckApplication(akFileManager, f.Dir.Path()), "Please specify a file manager!");
  EXPECT_EQ(CheckApplication(akApplication, QuoteIfBlank(f.Program) + " --x"), "");
  EXPECT_EQ(CheckApplication(akApplication, "\"" + f.Program + "\" a"), "");
  EXPECT_EQ(CheckApplication(akApplication, f.Dir / "nothing --x"), "Please specify an application!");
  EXPECT_EQ(CheckApplication(akApplication, ""), "Please specify an application!");

  TTaskProperties g("G");
  g.User = "Bob";
  EXPECT_FALSE(GroupPasswordServes(g, "bob")) << "no fixed password";
  g.Pwd = TSecretBytes("pw");
  EXPECT_TRUE(GroupPasswordServes(g, "BOB"));
  EXPECT_FALSE(GroupPasswordServes(g, "alice")) << "another account always asks";
  EXPECT_EQ(ApplicationPasswordTitle("alice"), "Password for user: alice");

  // The stand-in waits for a second call that only the test makes: the
  // start returned without waiting for it.
  ScopedEnv gate("ARCAVO_STANDIN_GATE", "2");
  EXPECT_EQ(StartApplicationAs("", TSecretBytes(), QuoteIfBlank(f.Program) + " app"), "");
  // Polls up to 6000 times at 10 ms, about a minute, until the started program has recorded its
  // call.
  for (int i = 0; i < 6000 && f.Calls().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(f.Calls(), (TCalls{{"app"}}));
  WriteFileBytes(f.Record, ReadFileBytes(f.Record) + "\n");
  // A missing program must give a text that begins with the error prefix.
  const std::string failed = StartApplicationAs("", TSecretBytes(), f.Dir / "missing");
  EXPECT_EQ(failed.rfind("Error starting application: ", 0), 0u) << failed;
}
}  // namespace
