#pragma once
// A TRestoreQuery for scenario tests: answers come from queues filled by the
// test, every call is recorded. A question with no queued answer fails the
// test and gets No / Cancel, so a driver never waits for an answer.
#include "restore/RestoreQuery.h"

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct TQueryCall {
  // "Confirm", "ConfirmCancel", "Password", "Error", "Information",
  // "ErrorList", "CurrentFile", "CounterLine", "Running", "StatusShow",
  // "StatusText", "StatusInfo", "StatusClose", "ProgressMoving", "Preview",
  // "OpenFile", "FileDone" (Text the name, Lines its status number and
  // message).
  std::string Kind;
  std::string Text;                // question, message, file, line, title
  std::vector<std::string> Lines;  // error-list or preview lines
  bool Flag = false;               // defaultYes, AllowSkip, running, withStop, moving
  bool AfterFailure = false;       // Password
};

class TScriptedQuery : public TRestoreQuery {
public:
  void QueueConfirm(bool yes);
  void QueueConfirmCancel(TConfirmResult result);
  void QueuePassword(TPasswordResult result, const std::string& password = "");
  // StatusStopped answers true from the n-th poll on (1: the first poll).
  void StopStatusAtPoll(int n);
  bool OpenFileResult = true;
  // Called after a call has been recorded (e.g. to press Stop at a file);
  // runs on the caller's thread without the lock held.
  std::function<void(const TQueryCall&)> OnCall;
  // Called with each progress value after it has been recorded, likewise.
  std::function<void(int)> OnProgress;

  std::vector<TQueryCall> Calls() const;
  std::vector<TQueryCall> Calls(const std::string& kind) const;
  std::vector<std::string> Texts(const std::string& kind) const;
  std::vector<int> ProgressValues() const;
  std::vector<TRestorePreview> Previews() const;
  // Answers queued but never asked for.
  size_t UnusedAnswers() const;

  bool Confirm(const std::string& text, bool defaultYes) override;
  TConfirmResult ConfirmCancel(const std::string& text) override;
  TPasswordAnswer Password(const TPasswordRequest& request) override;
  void Error(const std::string& text) override;
  void Information(const std::string& text) override;
  void ErrorListSummary(const std::string& summary, const std::vector<std::string>& lines) override;
  void CurrentFile(const std::string& text) override;
  void Progress(int percent) override;
  void ProgressMoving(bool moving) override;
  void CounterLine(const std::string& text) override;
  void RunningChanged(bool running) override;
  void StatusShow(const std::string& title, const std::string& text, bool withStop) override;
  void StatusText(const std::string& text) override;
  void StatusInfo(const std::string& text) override;
  bool StatusStopped() override;
  void StatusClose() override;
  void FileDone(const TFileOutcome& outcome) override;
  void ShowPreview(const TRestorePreview& preview) override;
  bool OpenFile(const std::string& path) override;

private:
  void Record(TQueryCall call);

  mutable std::mutex FLock;
  std::vector<TQueryCall> FCalls;
  std::vector<int> FProgress;
  std::vector<TRestorePreview> FPreviews;
  std::deque<bool> FConfirms;
  std::deque<TConfirmResult> FConfirmCancels;
  std::deque<TPasswordAnswer> FPasswords;
  int FStopAtPoll = 0;
  int FPolls = 0;
};
