#pragma once
// The restore log: the lines of one run, saved after the run to the log
// file (which then holds exactly that run). The log viewer finds the start
// of a run by the header (program name first) and errors by "  *** ".
#include "common/base/Exceptions.h"
#include "common/fs/FileTimes.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Fixed line prefixes.
inline constexpr const char* LogStartPrefix = "  ==> ";
inline constexpr const char* LogEntryPrefix = "  ->  ";
inline constexpr const char* LogNotePrefix = "   => ";
inline constexpr const char* LogErrorPrefix = "  *** ";

// Raised when the log file cannot be written: "Error writing to \"%s\"".
class ELogWriteError : public EInOutError {
public:
  using EInOutError::EInOutError;
};

// InternalName (or "AvRestore") + BitnessSuffix + " (" + VersionText(4) + ")".
std::string RestoreLogHeader();
// SettingsDir + ProgramName + ".log".
std::string RestoreLogFileName();

// The lines are kept compact; beyond a few hundred KiB the earlier ones go
// to an unnamed private file, so memory stays flat however many files a
// run restores.
class TRestoreLog {
public:
  TRestoreLog() = default;
  ~TRestoreLog();
  TRestoreLog(const TRestoreLog&) = delete;
  TRestoreLog& operator=(const TRestoreLog&) = delete;

  // Starts a run: clears the lines, adds the header and
  // "  ==> Start: " + now in the locale's short date and long time format.
  void Begin(TDateTime now);
  void Clear();
  void Add(const std::string& line);

  // "Restore: " + source + " to " + target
  void Restore(const std::string& source, const std::string& target);
  // "Restore files from zip archive: " + archive
  void ZipArchive(const std::string& archive);
  // "  ->  Restore: " + entry + " to " + target
  void ZipEntry(const std::string& entry, const std::string& target);
  // "   => " + text
  void Note(const std::string& text);
  // "   => An existing file was not overwritten"
  void NotOverwritten();
  // "  *** " + message (CopyErrorMessage of the failure)
  void Error(const std::string& message);
  // "%u of %u files restored (No errors | 1 error | %u errors)"
  void Summary(uint64_t restored, uint64_t total, uint64_t errors);

  std::vector<std::string> Lines() const;
  // The lines, each ended by a line feed.
  std::string Text() const;
  // Replaces fileName with the lines (UTF-8, the locale's code page here)
  // in one step. Throws ELogWriteError; the old file then stays.
  void Save(const std::string& fileName) const;

private:
  void AddLocked(const std::string& line);
  void Spill();
  // Hands the stored text to Sink in pieces (lines ended by '\0'); stops
  // at the first nonzero result and returns it.
  int ForEachPiece(const std::function<int(const char* data, size_t size)>& Sink) const;

  // "Restore: " and " to ", translated once per run (there is a line for
  // every file); the driver thread alone writes lines of files.
  void Translate();

  mutable std::mutex FLock;  // the window may read the lines while the driver adds
  std::string FRestoreWord, FToWord;
  bool FTranslated = false;
  std::string FTail;         // the latest lines, each ended by '\0'
  int FSpill = -1;           // the earlier lines, or -1
  int64_t FSpilled = 0;      // bytes in FSpill
  bool FSpillFailed = false;  // no private file to be had: all in memory
};
