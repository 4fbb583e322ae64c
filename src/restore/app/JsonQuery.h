#pragma once
// TRestoreQuery of avrestore-cli --json: everything the run reports goes to
// standard output as one JSON object per line, and nothing else does;
// questions and passwords are left to the terminal query, which asks on the
// terminal (or answers by its rules) and writes only to standard error.
//
// Every object has "type":
//   progress  file, percent (at most a few a second)
//   file      name, status (restored tested kept failed untested), message
//   error     message
//   error_list message (the summary), lines
//   info      message
//   preview   title, base, message (the summary), lines: objects with
//             dir, or with dir, name, date, size
//   entry     kind, size, date, path, source (--list)
//   version   run, security_copy, kind, size, date, path, source,
//             arguments (--versions)
//   summary   mode (restore test verify preview list versions), ok,
//             failed, untested, total, stopped, exit_status, message (the
//             human summary)
#include "restore/app/TerminalQuery.h"
#include "restore/engine/BackupListing.h"

#include <chrono>
#include <mutex>
#include <string>

// One JSON string: quoted, with the characters JSON wants escaped. Bytes
// that are not UTF-8 (names written on another system) become U+FFFD.
std::string JsonString(const std::string& text);

struct TJsonSummary {
  const char* Mode = "restore";
  uint64_t Ok = 0, Failed = 0, Untested = 0, Total = 0;
  bool Stopped = false;
  int ExitStatus = 0;
};

class TJsonQuery : public TRestoreQuery {
public:
  // asker answers the questions; lines go to fd.
  TJsonQuery(TTerminalQuery& asker, int fd = 1) : FAsker(asker), FFd(fd) {}

  // The last line: the counts with the human summary the run reported.
  void Summary(const TJsonSummary& summary);
  void Entry(const TListedFile& file);
  void Version(const TFileVersion& version);
  // The summary line of a listing (its totals).
  void SetMessage(const std::string& text);

  bool Confirm(const std::string& text, bool defaultYes) override { return FAsker.Confirm(text, defaultYes); }
  TConfirmResult ConfirmCancel(const std::string& text) override { return FAsker.ConfirmCancel(text); }
  TPasswordAnswer Password(const TPasswordRequest& request) override { return FAsker.Password(request); }
  bool StatusStopped() override { return FAsker.StatusStopped(); }
  bool OpenFile(const std::string& path) override { return FAsker.OpenFile(path); }

  void Error(const std::string& text) override;
  void Information(const std::string& text) override;
  void ErrorListSummary(const std::string& summary, const std::vector<std::string>& lines) override;
  void CurrentFile(const std::string& text) override;
  void Progress(int percent) override;
  void ProgressMoving(bool) override {}
  void CounterLine(const std::string&) override {}
  void RunningChanged(bool) override {}
  void StatusShow(const std::string&, const std::string&, bool) override {}
  void StatusText(const std::string&) override {}
  void StatusInfo(const std::string&) override {}
  void StatusClose() override {}
  void FileDone(const TFileOutcome& outcome) override;
  void ShowPreview(const TRestorePreview& preview) override;

private:
  void Line(const std::string& object);
  void ProgressLine(bool force);

  TTerminalQuery& FAsker;
  int FFd;
  std::mutex FLock;
  std::string FFile, FMessage;
  int FPercent = 0;
  std::chrono::steady_clock::time_point FLastProgress{};
};
