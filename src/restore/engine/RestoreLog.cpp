/*
 * Keeps the restore log as lines each ended by a NUL byte, collected in FTail. Once FTail reaches
 * SpillSize it is written to an unnamed temporary file at offset FSpilled, so memory holds only
 * the newest lines. Lines, Text and Save walk the spilled bytes in ReadPiece chunks and then the
 * tail, turning each NUL into a line break, all under FLock. If the temporary file cannot be
 * opened or written, spilling stops for the life of the object and later lines stay in memory.
 * Begin resets the log and writes the header and start lines.
 */
#include "restore/RestoreTranslate.h"
#include "restore/engine/RestoreLog.h"

#include "restore/RestoreTexts.h"
#include "common/base/AtomicFile.h"
#include "common/fs/FileUtils.h"
#include "common/fs/PathUtils.h"
#include "common/ProcessValues.h"
#include "common/base/SafeFormat.h"
#include "common/base/Translate.h"
#include "common/VersionInfo.h"
#include "common/fs/WinError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

std::string RestoreLogHeader() {
  const std::string& name = ProgramVersionInfo.InternalName;
  // The internal name, or "AvRestore" when it is empty, followed by the bitness suffix and the
  // version text.
  return (name.empty() ? std::string("AvRestore") : name) + BitnessSuffix() + " (" + VersionText(4) + ")";
}

namespace {
// Lines kept in memory before they go to the private file.
constexpr size_t SpillSize = 256 * 1024;
constexpr size_t ReadPiece = 256 * 1024;
}  // namespace

TRestoreLog::~TRestoreLog() {
  // The descriptor is kept across runs and closed only here; Begin and Clear reuse the file from
  // offset 0.
  if (FSpill >= 0) ::close(FSpill);
}

void TRestoreLog::Translate() {
  // Cached so Restore builds a line without translating for each file; Restore and ZipEntry call
  // this themselves if Begin never ran.
  FRestoreWord = TrRestore("Restore: ");
  FToWord = TrRestore(" to ");
  FTranslated = true;
}

void TRestoreLog::Begin(TDateTime now) {
  // The language may have changed since the last run.
  Translate();
  std::lock_guard lock(FLock);
  FTail.clear();
  // Zeroing FSpilled reuses the file from offset 0; readers stop at FSpilled, so bytes left from
  // an earlier run are never read.
  FSpilled = 0;
  AddLocked(RestoreLogHeader());
  AddLocked(LogStartPrefix + TrRestore("Start: ") + LocalDateTimeText(now));
}

void TRestoreLog::Clear() {
  std::lock_guard lock(FLock);
  FTail.clear();
  FSpilled = 0;
}

void TRestoreLog::Add(const std::string& line) {
  std::lock_guard lock(FLock);
  AddLocked(line);
}

void TRestoreLog::AddLocked(const std::string& line) {
  // One line each: a name cannot start lines of its own.
  FTail += EscapeControls(line);
  // The NUL ends the line: adding "a" then "b" gives "a\0b\0", which the readers turn into two
  // lines.
  FTail += '\0';
  // Checked after each line, so each spill writes at least SpillSize bytes (256 KiB) at once.
  if (FTail.size() >= SpillSize && !FSpillFailed) Spill();
}

void TRestoreLog::Spill() {
  if (FSpill < 0) {
    const std::string dir = GetTempDirectory();
    // O_TMPFILE gives an unnamed file (mode 0600) that the system removes when the descriptor is
    // closed.
    if (!dir.empty()) FSpill = ::open(dir.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0600);
    if (FSpill < 0) {
      FSpillFailed = true;
      return;
    }
  }
  size_t done = 0;
  while (done < FTail.size()) {
    // pwrite at FSpilled + done does not depend on the file offset; a short write loops for the
    // rest.
    const ssize_t n = ::pwrite(FSpill, FTail.data() + done, FTail.size() - done, FSpilled + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Kept in memory from here on; what reached the file stays valid.
      FSpilled += static_cast<int64_t>(done);
      FTail.erase(0, done);
      FSpillFailed = true;
      return;
    }
    done += static_cast<size_t>(n);
  }
  FSpilled += static_cast<int64_t>(done);
  FTail.clear();
}

int TRestoreLog::ForEachPiece(const std::function<int(const char* data, size_t size)>& Sink) const {
  if (FSpilled > 0) {
    std::string buf(ReadPiece, '\0');
    for (int64_t pos = 0; pos < FSpilled;) {
      // For example, FSpilled = 600 KiB is read as 256, 256 and 88 KiB.
      const size_t want = static_cast<size_t>(std::min<int64_t>(ReadPiece, FSpilled - pos));
      const ssize_t n = ::pread(FSpill, buf.data(), want, pos);
      if (n < 0 && errno == EINTR) continue;
      // An early end of file gives EIO; a read errno or a nonzero Sink result stops the walk and
      // is returned.
      if (n <= 0) return n < 0 ? errno : EIO;
      if (const int rc = Sink(buf.data(), static_cast<size_t>(n))) return rc;
      pos += n;
    }
  }
  // The tail comes last because it holds the newest lines.
  return FTail.empty() ? 0 : Sink(FTail.data(), FTail.size());
}
void TRestoreLog::Restore(const std::string& source, const std::string& target) {
  if (!FTranslated) Translate();
  std::string line;
  line.reserve(FRestoreWord.size() + source.size() + FToWord.size() + target.size());
  line.append(FRestoreWord).append(source).append(FToWord).append(target);
  Add(line);
}

void TRestoreLog::ZipArchive(const std::string& archive) {
  Add(TrRestore("Restore files from zip archive") + ": " + archive);
}

void TRestoreLog::ZipEntry(const std::string& entry, const std::string& target) {
  if (!FTranslated) Translate();
  Add(LogEntryPrefix + FRestoreWord + entry + FToWord + target);
}

void TRestoreLog::Note(const std::string& text) { Add(LogNotePrefix + text); }

void TRestoreLog::NotOverwritten() { Note(TrRestore("An existing file was not overwritten")); }

void TRestoreLog::Error(const std::string& message) { Add(LogErrorPrefix + message); }

void TRestoreLog::Summary(uint64_t restored, uint64_t total, uint64_t errors) {
  Add(RestoreSummaryLine(restored, total, errors));
}

std::vector<std::string> TRestoreLog::Lines() const {
  std::lock_guard lock(FLock);
  std::vector<std::string> lines;
  // Carried across calls because a line can span two pieces, or the spilled bytes and the tail.
  std::string line;
  ForEachPiece([&](const char* data, size_t size) {
    for (const char* end = data + size; data < end; ++data) {
      if (*data != '\0') {
        line += *data;
      } else {
        lines.push_back(std::move(line));
        line.clear();
      }
    }
    return 0;
  });
  return lines;
}

std::string TRestoreLog::Text() const {
  std::lock_guard lock(FLock);
  std::string text;
  ForEachPiece([&](const char* data, size_t size) {
    const size_t at = text.size();
    text.append(data, size);
    // Only the newly appended part is scanned for NULs.
    std::replace(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), '\0', '\n');
    return 0;
  });
  return text;
}

void TRestoreLog::Save(const std::string& fileName) const {
  std::lock_guard lock(FLock);
  // Streamed piece by piece: a long log is never whole in memory.
  const int err = AtomicWriteFileWith(fileName, [this](int fd) {
    std::string piece;
    return ForEachPiece([&](const char* data, size_t size) {
      piece.assign(data, size);
      std::replace(piece.begin(), piece.end(), '\0', '\n');
      for (size_t done = 0; done < piece.size();) {
        const ssize_t n = ::write(fd, piece.data() + done, piece.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        done += static_cast<size_t>(n);
      }
      return 0;
    });
  });
  if (err != 0) {
    // The errno value is converted to a Windows error code for the message text and the exception.
    const int code = ErrnoToWinError(err);
    throw ELogWriteError(SafeFormat(TrRestore("Error writing to \"%s\""), {fileName}) + ": " + WinErrorText(code), code);
  }
}

// The log lives in the settings folder under the program's name with the extension "log".
std::string RestoreLogFileName() { return CompletePath(SettingsDir, ProgramName, "log"); }
