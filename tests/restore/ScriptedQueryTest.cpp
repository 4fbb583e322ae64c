/*
 * Tests the scripted query used by the restore tests. Queued confirm and password answers are
 * handed out in queue order to a question asked from another thread, each call is recorded with
 * its kind, text and lines, and the OnCall hook sees the calls as they happen. A question with
 * nothing queued adds a non-fatal test failure and returns a refusal, and status polling reports a
 * stop at the poll count chosen with StopStatusAtPoll.
 */
#include "support/ScriptedQuery.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <thread>

TEST(ScriptedQuery, AnswersInOrderAndRecordsCalls) {
  TScriptedQuery q;
  q.QueueConfirm(true);
  q.QueueConfirm(false);
  q.QueuePassword(prOK, "pw");
  q.QueuePassword(prSkip);
  int files = 0;
  // The hook runs for recorded calls; counting only "CurrentFile" kinds makes files end at exactly
  // 1.
  q.OnCall = [&files](const TQueryCall& c) { files += c.Kind == "CurrentFile"; };
  // The driver asks from its own thread.
  std::thread driver([&q] {
    EXPECT_TRUE(q.Confirm("create?", true));
    q.CurrentFile("/t/a");
    TPasswordRequest r{"prompt a", "/b/a.enc", true, false};
    EXPECT_EQ(q.Password(r).Password.Bytes(), "pw");
    // The same request asked again takes the next queued answer, here prSkip, so answers are
    // consumed per call and not per request.
    EXPECT_EQ(q.Password(r).Result, prSkip);
    EXPECT_FALSE(q.Confirm("start anyway?", false));
    q.Progress(40);
  });
  driver.join();
  EXPECT_EQ(files, 1);
  EXPECT_EQ(q.UnusedAnswers(), 0u);
  EXPECT_EQ(q.Texts("Confirm"), (std::vector<std::string>{"create?", "start anyway?"}));
  // A password call's Lines hold the file path of the request, not its prompt text.
  EXPECT_EQ(q.Calls("Password")[0].Lines, std::vector<std::string>{"/b/a.enc"});
  EXPECT_TRUE(q.Calls("Password")[1].Flag);
  EXPECT_EQ(q.ProgressValues(), std::vector<int>{40});
  EXPECT_EQ(q.Calls().size(), 5u);
}

TEST(ScriptedQuery, UnexpectedQuestionFailsAndRefuses) {
  TScriptedQuery q;
  bool answer = true;
  // With no answer queued, Confirm reports a non-fatal failure containing "unexpected
  // confirmation" and returns false even though true was the default.
  EXPECT_NONFATAL_FAILURE(answer = q.Confirm("create?", true), "unexpected confirmation");
  EXPECT_FALSE(answer);
  TPasswordAnswer a;
  EXPECT_NONFATAL_FAILURE(a = q.Password({"p", "f", false, false}), "unexpected password question");
  EXPECT_EQ(a.Result, prCancel);
  // The first poll after StatusShow reports not stopped and the second reports stopped.
  q.StopStatusAtPoll(2);
  q.StatusShow("Scanning directories", "/b", true);
  EXPECT_FALSE(q.StatusStopped());
  EXPECT_TRUE(q.StatusStopped());
}
