/*
 * Keeps the run's log as a list of lines guarded by FLock. Begin starts the list with the program
 * header and start time, each formatting member builds one line and passes it to Add, and Text and
 * Save turn the list into newline-ended text.
 */
#include "restore/RestoreTranslate.h"
#include "RestoreLog.h"

#include "RestoreTexts.h"
#include "common/AtomicFile.h"
#include "common/ProcessValues.h"
#include "common/SafeFormat.h"
#include "common/Translate.h"
#include "common/VersionInfo.h"
#include "common/WinError.h"

#include <cstring>

std::string RestoreLogHeader() {
  const std::string& name = ProgramVersionInfo.InternalName;
  // An empty internal name falls back to a fixed program name.
  return (name.empty() ? std::string("AvRestore") : name) + BitnessSuffix() + " (" + VersionText(4) + ")";
}

void TRestoreLog::Begin(TDateTime now) {
  std::lock_guard lock(FLock);
  FLines.clear();
  FLines.push_back(RestoreLogHeader());
  FLines.push_back(LogStartPrefix + TrRestore("Start: ") + LocalDateTimeText(now));
}

void TRestoreLog::Clear() {
  std::lock_guard lock(FLock);
  FLines.clear();
}

void TRestoreLog::Add(const std::string& line) {
  std::lock_guard lock(FLock);
  FLines.push_back(line);
}

void TRestoreLog::Restore(const std::string& source, const std::string& target) {
  Add(TrRestore("Restore: ") + source + TrRestore(" to ") + target);
}

void TRestoreLog::ZipArchive(const std::string& archive) {
  Add(TrRestore("Restore files from zip archive") + ": " + archive);
}

void TRestoreLog::ZipEntry(const std::string& entry, const std::string& target) {
  Add(LogEntryPrefix + TrRestore("Restore: ") + entry + TrRestore(" to ") + target);
}

// The helpers go through Add and never hold the lock themselves, so the lock is taken once per
// line and never twice on one thread.
void TRestoreLog::Note(const std::string& text) { Add(LogNotePrefix + text); }

void TRestoreLog::NotOverwritten() { Note(TrRestore("An existing file was not overwritten")); }

void TRestoreLog::Error(const std::string& message) { Add(LogErrorPrefix + message); }

void TRestoreLog::Summary(uint64_t restored, uint64_t total, uint64_t errors) {
  Add(RestoreSummaryLine(restored, total, errors));
}

std::vector<std::string> TRestoreLog::Lines() const {
  std::lock_guard lock(FLock);
  // A copy is returned so the caller can use it while workers keep adding lines.
  return FLines;
}

std::string TRestoreLog::Text() const {
  std::lock_guard lock(FLock);
  std::string text;
  for (const auto& line : FLines) {
    text += line;
    text += '\n';
  }
  return text;
}

void TRestoreLog::Save(const std::string& fileName) const {
  // AtomicWriteFile reports an errno value, which is mapped to a Windows error code for both the
  // message and the exception.
  const int err = AtomicWriteFile(fileName, Text());
  if (err != 0) {
    const int code = ErrnoToWinError(err);
    throw ELogWriteError(SafeFormat(TrRestore("Error writing to \"%s\""), {fileName}) + ": " + WinErrorText(code), code);
  }
}
