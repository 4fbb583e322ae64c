/*
 * Plays the user side of a restore for tests: each question method pops a queued answer from its
 * own deque, and each call except Progress is appended to FCalls as a TQueryCall with the text,
 * lines and flags it carried. All queues and lists share FLock, so a driver on another thread can
 * call in while the test reads Calls(), ProgressValues() or Previews(), which return copies. Queue
 * answers before the driver asks. A question met with an empty queue adds a test failure and gets
 * a fixed refusal instead of blocking.
 */
#include "support/ScriptedQuery.h"

#include <gtest/gtest.h>

void TScriptedQuery::QueueConfirm(bool yes) {
  std::lock_guard lock(FLock);
  FConfirms.push_back(yes);
}

void TScriptedQuery::QueueConfirmCancel(TConfirmResult result) {
  std::lock_guard lock(FLock);
  FConfirmCancels.push_back(result);
}

void TScriptedQuery::QueuePassword(TPasswordResult result, const std::string& password) {
  std::lock_guard lock(FLock);
  TPasswordAnswer answer;
  answer.Result = result;
  answer.Password = TSecretBytes(password);
  FPasswords.push_back(std::move(answer));
}

// A value of zero or less means polls never report Stop. The poll count restarts at each
// StatusShow.
void TScriptedQuery::StopStatusAtPoll(int n) {
  std::lock_guard lock(FLock);
  FStopAtPoll = n;
}

std::vector<TQueryCall> TScriptedQuery::Calls() const {
  std::lock_guard lock(FLock);
  return FCalls;
}

// Filters a copy taken under the lock, so the filtering itself runs without FLock held.
std::vector<TQueryCall> TScriptedQuery::Calls(const std::string& kind) const {
  std::vector<TQueryCall> out;
  for (auto& c : Calls())
    if (c.Kind == kind) out.push_back(c);
  return out;
}

std::vector<std::string> TScriptedQuery::Texts(const std::string& kind) const {
  std::vector<std::string> out;
  for (auto& c : Calls(kind)) out.push_back(c.Text);
  return out;
}

std::vector<int> TScriptedQuery::ProgressValues() const {
  std::lock_guard lock(FLock);
  return FProgress;
}

std::vector<TRestorePreview> TScriptedQuery::Previews() const {
  std::lock_guard lock(FLock);
  return FPreviews;
}

// Sums what is left in all three queues. A test can expect zero to show that the driver asked
// every scripted question.
size_t TScriptedQuery::UnusedAnswers() const {
  std::lock_guard lock(FLock);
  return FConfirms.size() + FConfirmCancels.size() + FPasswords.size();
}

// The lock is released before OnCall runs. FLock is not recursive, so a hook that calls Calls() or
// queues an answer would otherwise deadlock.
void TScriptedQuery::Record(TQueryCall call) {
  {
    std::lock_guard lock(FLock);
    FCalls.push_back(call);
  }
  if (OnCall) OnCall(call);
}

bool TScriptedQuery::Confirm(const std::string& text, bool defaultYes) {
  bool answer = false;
  {
    std::lock_guard lock(FLock);
    // An empty queue leaves the answer at No, so a driver that asks unexpectedly carries on as if
    // refused instead of waiting.
    if (FConfirms.empty()) {
      ADD_FAILURE() << "unexpected confirmation: " << text;
    } else {
      answer = FConfirms.front();
      FConfirms.pop_front();
    }
  }
  Record({"Confirm", text, {}, defaultYes, false});
  return answer;
}

TConfirmResult TScriptedQuery::ConfirmCancel(const std::string& text) {
  TConfirmResult answer = crCancel;
  {
    std::lock_guard lock(FLock);
    if (FConfirmCancels.empty()) {
      ADD_FAILURE() << "unexpected Yes/No/Cancel question: " << text;
    } else {
      answer = FConfirmCancels.front();
      FConfirmCancels.pop_front();
    }
  }
  Record({"ConfirmCancel", text, {}, false, false});
  return answer;
}

TPasswordAnswer TScriptedQuery::Password(const TPasswordRequest& request) {
  TPasswordAnswer answer;
  {
    std::lock_guard lock(FLock);
    if (FPasswords.empty()) {
      ADD_FAILURE() << "unexpected password question: " << request.Prompt;
    } else {
      answer = std::move(FPasswords.front());
      FPasswords.pop_front();
    }
  }
  // Checked after popping, so a scripted Skip still reaches the driver but fails the test when the
  // request did not offer it.
  if (answer.Result == prSkip && !request.AllowSkip) ADD_FAILURE() << "Skip answered where it is not offered";
  // Flag holds AllowSkip, and Lines holds only the file name.
  Record({"Password", request.Prompt, {request.FileName}, request.AllowSkip, request.AfterFailure});
  return answer;
}

void TScriptedQuery::Error(const std::string& text) { Record({"Error", text, {}, false, false}); }

void TScriptedQuery::Information(const std::string& text) { Record({"Information", text, {}, false, false}); }

void TScriptedQuery::ErrorListSummary(const std::string& summary, const std::vector<std::string>& lines) {
  Record({"ErrorList", summary, lines, false, false});
}

void TScriptedQuery::CurrentFile(const std::string& text) { Record({"CurrentFile", text, {}, false, false}); }

// Progress values go to FProgress, not FCalls, so Calls() stays free of the many progress steps.
void TScriptedQuery::Progress(int percent) {
  {
    std::lock_guard lock(FLock);
    FProgress.push_back(percent);
  }
  if (OnProgress) OnProgress(percent);
}

void TScriptedQuery::ProgressMoving(bool moving) { Record({"ProgressMoving", "", {}, moving, false}); }

void TScriptedQuery::CounterLine(const std::string& text) { Record({"CounterLine", text, {}, false, false}); }

void TScriptedQuery::RunningChanged(bool running) { Record({"Running", "", {}, running, false}); }

void TScriptedQuery::StatusShow(const std::string& title, const std::string& text, bool withStop) {
  {
    std::lock_guard lock(FLock);
    // Each new status window starts the poll count again, so StopStatusAtPoll applies per window.
    FPolls = 0;
  }
  Record({"StatusShow", title, {text}, withStop, false});
}

void TScriptedQuery::StatusText(const std::string& text) { Record({"StatusText", text, {}, false, false}); }

void TScriptedQuery::StatusInfo(const std::string& text) { Record({"StatusInfo", text, {}, false, false}); }

bool TScriptedQuery::StatusStopped() {
  std::lock_guard lock(FLock);
  ++FPolls;
  // With StopStatusAtPoll(3), polls 1 and 2 answer false and poll 3 and every later poll answer
  // true. With 0, every poll answers false.
  return FStopAtPoll > 0 && FPolls >= FStopAtPoll;
}

void TScriptedQuery::StatusClose() { Record({"StatusClose", "", {}, false, false}); }

void TScriptedQuery::FileDone(const TFileOutcome& outcome) {
  // Lines carries the status number as decimal text, followed by the message.
  Record({"FileDone", outcome.Name, {std::to_string(outcome.Status), outcome.Message}, false, false});
}

// Keeps the whole preview for Previews() and records only its line texts under the title.
void TScriptedQuery::ShowPreview(const TRestorePreview& preview) {
  std::vector<std::string> lines;
  for (auto& l : preview.Lines) lines.push_back(l.Text);
  {
    std::lock_guard lock(FLock);
    FPreviews.push_back(preview);
  }
  Record({"Preview", preview.Title, lines, false, false});
}

bool TScriptedQuery::OpenFile(const std::string& path) {
  Record({"OpenFile", path, {}, false, false});
  // Returns OpenFileResult, which is true unless the test changed it.
  return OpenFileResult;
}
