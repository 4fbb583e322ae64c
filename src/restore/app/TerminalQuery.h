#pragma once
// TRestoreQuery for avrestore-cli. Questions are asked on the terminal when
// the input is one, otherwise answered by --yes (Yes) or No. Passwords come
// from the password file first and are typed on the terminal (no echo)
// after that failed; with neither, the question is answered Skip where it is
// offered and Cancel elsewhere, so a run never waits for input that cannot
// come. A progress line is drawn only on a terminal and not with --quiet.
#include "restore/RestoreQuery.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>

struct TTerminalQueryOptions {
  bool Yes = false;    // --yes
  bool Quiet = false;  // --quiet
  bool ListFailures = false;  // each failed or untested file on a line of its own (a test)
  bool HasFilePassword = false;
  TSecretBytes FilePassword;          // from --password-file
  int InputFd = 0;                    // answers to questions; used when it is a terminal
  int OutFd = 1;                      // information, preview
  int ErrFd = 2;                      // errors, questions, the progress line
  std::string TtyPath = "/dev/tty";   // password prompts
};

// The first line of path (without its line end) as password bytes. False
// with a message when the file cannot be read.
bool ReadPasswordFile(const std::string& path, TSecretBytes& password, std::string& error);

class TTerminalQuery : public TRestoreQuery {
public:
  explicit TTerminalQuery(TTerminalQueryOptions options);
  ~TTerminalQuery() override;

  // Makes StatusStopped true (e.g. from an interrupt); safe in a signal handler.
  void RequestStop() { FStopRequested.store(true); }
  // Called on the asking thread when a question ended because of a stop
  // request, before the question returns: so the run stops before it goes
  // on with the next file.
  void SetOnStop(std::function<void()> onStop) { FOnStop = std::move(onStop); }
  // Whether any error message or error list was shown.
  bool ErrorsShown() const { return FErrorsShown; }
  // Whether the progress line is drawn.
  bool ShowsProgress() const { return FProgressLine; }

  bool Confirm(const std::string& text, bool defaultYes) override;
  TConfirmResult ConfirmCancel(const std::string& text) override;
  TPasswordAnswer Password(const TPasswordRequest& request) override;
  void Error(const std::string& text) override;
  void Information(const std::string& text) override;
  void ErrorListSummary(const std::string& summary, const std::vector<std::string>& lines) override;
  void CurrentFile(const std::string& text) override;
  void Progress(int percent) override;
  void FileBytes(int64_t done, int64_t size) override;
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
  // One answer line typed on the input; false at its end.
  bool ReadAnswer(std::string& line);
  // The question asked until it gets one of the answers (first letters).
  char Ask(const std::string& question, const std::string& choices, char defaultChoice);
  bool TypedPassword(const TPasswordRequest& request, TSecretBytes& password, bool& cancelled);
  void Write(int fd, const std::string& text);
  void ClearProgressLine();
  void DrawProgressLine(bool force);
  // "12.5 MB/s 0:07 left  " (of the current file); empty before there is
  // anything to tell.
  std::string RateText(std::chrono::steady_clock::time_point now) const;

  TTerminalQueryOptions FOpt;
  bool FInteractive = false;
  bool FProgressLine = false;
  bool FErrorsShown = false;
  std::atomic<bool> FStopRequested{false};
  std::function<void()> FOnStop;
  std::mutex FLock;
  // Progress line state.
  std::string FFile, FCounter, FStatus;
  int FPercent = -1;
  // Throughput of the run and the time left of its current file.
  std::chrono::steady_clock::time_point FRunStart{};
  int64_t FRunBytes = 0, FFileDone = 0, FFileSize = 0;
  bool FLineShown = false;
  std::chrono::steady_clock::time_point FLastDraw{};
};
