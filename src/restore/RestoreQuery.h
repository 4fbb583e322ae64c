#pragma once
// How the restore engine asks and reports. The driver runs on its own
// thread and calls these members from there; a window implementation hands
// each call to its GUI thread, and the members that return an answer block
// the driver until the answer is given. The command-line front end and the
// tests implement the same interface.
#include "common/crypto/SecretBytes.h"

#include <cstdint>
#include <string>
#include <vector>

enum TConfirmResult { crYes = 6, crNo = 7, crCancel = 2 };

// Results of the password question, with the dialog's values.
enum TPasswordResult { prOK = 1, prCancel = 2, prSkip = 6 };

struct TPasswordRequest {
  std::string Prompt;         // the whole question, file name included
  std::string FileName;       // the file (or archive) the password is for
  bool AllowSkip = false;     // "Skip" is offered
  bool AfterFailure = false;  // the password given last failed for this file
};

struct TPasswordAnswer {
  TPasswordResult Result = prCancel;
  TSecretBytes Password;  // with prOK: the bytes typed (may be empty)
};

// One line of the preview list: a header line "*.\" + relative directory
// (Count: the file lines listed below it) or a file line
// " " + name + "|" + date + "|" + size.
struct TPreviewLine {
  std::string Text;
  int Count = 0;
};

// Which lines the preview dialog shows first.
enum TPreviewShow { psAll = 0, psOnlySelected = 1, psOnlyNotEmpty = 2 };

struct TRestorePreview {
  std::string Title;    // "Files selected for restore"
  std::string BaseDir;  // the source
  std::vector<TPreviewLine> Lines;
  std::string Summary;  // "%u files totaling %s" ...
  TPreviewShow Show = psOnlySelected;
};

// How one file of a run ended.
enum TFileStatus {
  fsRestored,  // restored (and, verifying, found equal to the backup)
  fsTested,    // checked completely, nothing written
  fsKept,      // the overwrite rule kept the file there
  fsFailed,    // not restored, or damaged; Message says why
  fsUntested,  // encrypted and no password: neither restored nor checked
};

struct TFileOutcome {
  TFileStatus Status = fsRestored;
  std::string Name;  // the file or entry in the backup
  std::string Message;
};

class TRestoreQuery {
public:
  virtual ~TRestoreQuery() = default;

  // Questions.
  // Yes/No; defaultYes names the answer a bare Enter gives.
  virtual bool Confirm(const std::string& text, bool defaultYes = true) = 0;
  // Yes/No/Cancel.
  virtual TConfirmResult ConfirmCancel(const std::string& text) = 0;
  // OK with the password, Cancel, or Skip (only when AllowSkip).
  virtual TPasswordAnswer Password(const TPasswordRequest& request) = 0;

  // Messages; they return when the user has seen them (a window) or at once.
  virtual void Error(const std::string& text) = 0;
  virtual void Information(const std::string& text) = 0;
  // The error-list dialog: summary ("%u files copied - %u errors") and the
  // lines of the error list (two per failure).
  virtual void ErrorListSummary(const std::string& summary, const std::vector<std::string>& lines) = 0;

  // Status panel of the main window.
  virtual void CurrentFile(const std::string& text) = 0;  // empty clears the line
  virtual void Progress(int percent) = 0;                 // 0..100 (values outside are clamped)
  // Bytes of the current file done of size (size 0: not known), as the
  // worker reports them; for front ends that show throughput.
  virtual void FileBytes(int64_t done, int64_t size) {
    (void)done;
    (void)size;
  }
  virtual void ProgressMoving(bool moving) = 0;           // continuous bar while scanning
  virtual void CounterLine(const std::string& text) = 0;
  // A run entered (true) or left (false) the running state: pause enabled,
  // Restore shows "Stop".
  virtual void RunningChanged(bool running) = 0;

  // Status window of long scans (schedule scan, zip loading, preview).
  virtual void StatusShow(const std::string& title, const std::string& text, bool withStop) = 0;
  virtual void StatusText(const std::string& text) = 0;
  virtual void StatusInfo(const std::string& text) = 0;
  // "Cancel" was pressed in the status window since StatusShow.
  virtual bool StatusStopped() = 0;
  virtual void StatusClose() = 0;

  // Each file's end, as it happens; for front ends that list every file.
  virtual void FileDone(const TFileOutcome& outcome) { (void)outcome; }

  // The preview dialog.
  virtual void ShowPreview(const TRestorePreview& preview) = 0;
  // Opens a restored file with the default program; false when that fails
  // ("File name association not found or invalid!").
  virtual bool OpenFile(const std::string& path) = 0;
};

// The progress bar's value for count of total (rounded; 0 without total).
inline int ProgressPercent(int64_t count, int64_t total) {
  if (total <= 0 || count <= 0) return 0;
  if (count >= total) return 100;
  return static_cast<int>((count * 100 + total / 2) / total);
}
