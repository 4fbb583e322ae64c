/*
 * Answers restore's questions and shows its messages and progress on a terminal. The message and
 * question calls take FLock, clear any drawn progress line, then write text with control
 * characters escaped to ErrFd or OutFd. Questions read byte by byte through ReadTypedByte, so a
 * stop set by RequestStop ends a wait within about 100 ms. Passwords are typed on TtyPath with
 * echo off. Progress calls only change fields (file, counter, percent, byte counts) and redraw one
 * line; RunningChanged resets them and starts the rate clock, so it must come before FileBytes for
 * a rate to show.
 */
#include "restore/RestoreTranslate.h"
#include "restore/app/TerminalQuery.h"

#include "restore/RestoreTexts.h"
#include "common/base/SafeFormat.h"
#include "common/base/StrUtils.h"
#include "common/base/Translate.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {
// The message's own line breaks ("\r\n") as the terminal's; every other
// control character (from a name) escaped.
std::string Plain(const std::string& text) {
  std::string out;
  size_t start = 0;
  // Each piece between "\r\n" pairs is escaped on its own, so a lone '\r' or '\n' inside a piece
  // is escaped rather than breaking the line; "a\r\nb" gives "a", a line break, then "b".
  for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
    out += EscapeControls(text.substr(start, at - start)) + "\n";
  return out + EscapeControls(text.substr(start));
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), that is code points, not
// screen columns: "né" is 3 bytes and gives 2.
size_t Utf8Length(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// The last maxChars characters of s, led by "...", when s is longer.
std::string TailFit(const std::string& s, size_t maxChars) {
  if (Utf8Length(s) <= maxChars) return s;
  if (maxChars <= 3) return std::string(maxChars, '.');
  // Walks back from the end and counts only lead bytes, so the cut never splits a multibyte
  // character; "abcdefgh" with maxChars 6 keeps 3 and gives "...fgh".
  size_t keep = maxChars - 3, pos = s.size();
  while (pos > 0 && keep > 0) {
    --pos;
    if ((static_cast<unsigned char>(s[pos]) & 0xC0) != 0x80) --keep;
  }
  return "..." + s.substr(pos);
}

// The first maxChars characters of s.
std::string HeadFit(const std::string& s, size_t maxChars) {
  // Stops at the lead byte of character maxChars + 1, so the cut falls on a character boundary:
  // "abcé" with maxChars 3 gives "abc".
  size_t chars = 0, pos = 0;
  for (; pos < s.size(); ++pos) {
    if ((static_cast<unsigned char>(s[pos]) & 0xC0) != 0x80) {
      if (chars == maxChars) break;
      ++chars;
    }
  }
  return s.substr(0, pos);
}

enum TTyped { tpNoTerminal, tpCancelled, tpEmpty, tpTyped };

// One typed byte: 1, or 0 at the end of the input, an error or a stop. The
// wait is cut into short steps because an interrupt usually reaches another
// thread than the one asking, whose read would go on waiting.
int ReadTypedByte(int fd, char& c, const std::atomic<bool>& stopped) {
  for (;;) {
    if (stopped.load()) return 0;
    pollfd p{fd, POLLIN, 0};
    // The 100 ms timeout is what lets the loop see a stop request; a timeout or an interrupted
    // poll only loops again.
    const int ready = poll(&p, 1, 100);
    if (ready < 0 && errno != EINTR) return 0;
    if (ready <= 0) continue;
    // After POLLHUP or at end of input, read returns 0, and so does this function.
    const ssize_t n = read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    return n == 1 ? 1 : 0;
  }
}

// Restores the terminal's settings however the prompt ends.
class TEchoOff {
public:
  explicit TEchoOff(int fd) : FFd(fd) {
    // When tcgetattr or tcsetattr fails, FActive stays false and the destructor changes nothing;
    // the prompt then runs with echo as it was.
    if (tcgetattr(fd, &FOld) != 0) return;
    termios t = FOld;
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK);
    // ECHONL keeps the line break echoed, so Enter still moves the cursor on while the typed
    // characters stay hidden.
    t.c_lflag |= ECHONL;
    FActive = tcsetattr(fd, TCSAFLUSH, &t) == 0;
  }
  ~TEchoOff() {
    if (FActive) tcsetattr(FFd, TCSANOW, &FOld);
  }
  TEchoOff(const TEchoOff&) = delete;
  TEchoOff& operator=(const TEchoOff&) = delete;

private:
  int FFd;
  termios FOld{};
  bool FActive = false;
};
}  // namespace

bool ReadPasswordFile(const std::string& path, TSecretBytes& password, std::string& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = SafeFormat(TrRestore("Cannot read the password file \"%s\": %s"), {path, std::string(std::strerror(errno))});
    return false;
  }
  std::string bytes;
  bytes.reserve(4096);
  char buf[512];
  bool failed = false;
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = SafeFormat(TrRestore("Cannot read the password file \"%s\": %s"), {path, std::string(std::strerror(errno))});
      failed = true;
      break;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
    // Reading stops as soon as a line end has arrived, so only the first line plus at most one
    // 512-byte chunk of the rest is read.
    if (bytes.find('\n') != std::string::npos) break;
  }
  close(fd);
  // The stack buffer held password bytes and is cleared before it goes out of scope.
  std::memset(buf, 0, sizeof buf);
  if (!failed) {
    size_t end = bytes.find('\n');
    if (end == std::string::npos) end = bytes.size();
    // One '\r' before the line end is dropped: "secret\r\nmore" gives the 6 bytes "secret".
    if (end > 0 && bytes[end - 1] == '\r') --end;
    if (end == 0) {
      // An empty password would restore encrypted files still encrypted.
      error = SafeFormat(TrRestore("The first line of the password file \"%s\" is empty"), {path});
      failed = true;
    } else {
      password = TSecretBytes(bytes.data(), end);
    }
  }
  WipeString(bytes);
  return !failed;
}

TTerminalQuery::TTerminalQuery(TTerminalQueryOptions options) : FOpt(std::move(options)) {
  // Questions need a terminal on InputFd; without one Confirm and ConfirmCancel answer at once
  // without reading.
  FInteractive = isatty(FOpt.InputFd) == 1;
  FProgressLine = !FOpt.Quiet && isatty(FOpt.ErrFd) == 1;
}

TTerminalQuery::~TTerminalQuery() { ClearProgressLine(); }

void TTerminalQuery::Write(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere to report a broken output
    done += static_cast<size_t>(n);
  }
}

bool TTerminalQuery::ReadAnswer(std::string& line) {
  line.clear();
  for (;;) {
    char c;
    // A partial line ended by Ctrl-D or end of input still counts as an answer, but not when a
    // stop was requested; "y" then end of input gives "y".
    if (ReadTypedByte(FOpt.InputFd, c, FStopRequested) == 0) return !line.empty() && !FStopRequested.load();
    if (c == '\n') return true;
    if (c != '\r') line.push_back(c);
  }
}

char TTerminalQuery::Ask(const std::string& question, const std::string& choices, char defaultChoice) {
  std::string hint = " [";
  for (size_t i = 0; i < choices.size(); ++i) {
    if (i) hint += '/';
    // The default is shown in upper case by subtracting 32, so choices must be lowercase ASCII
    // letters: "yn" with default 'n' gives " [y/N] ".
    hint += choices[i] == defaultChoice ? static_cast<char>(choices[i] - 32) : choices[i];
  }
  hint += "] ";
  for (;;) {
    Write(FOpt.ErrFd, Plain(question) + hint);
    std::string line;
    if (!ReadAnswer(line)) {
      Write(FOpt.ErrFd, "\n");
      if (FStopRequested.load() && FOnStop) FOnStop();
      // 0 is none of the choices: Confirm turns it into No and ConfirmCancel into Cancel.
      return 0;
    }
    line = Trim(line);
    if (line.empty()) return defaultChoice;
    // Setting bit 0x20 lowercases an ASCII letter, so "Y" and "yes" both match 'y'; an answer not
    // among the choices asks again.
    const char c = static_cast<char>(line[0] | 0x20);
    if (choices.find(c) != std::string::npos) return c;
  }
}

bool TTerminalQuery::Confirm(const std::string& text, bool defaultYes) {
  std::lock_guard lock(FLock);
  ClearProgressLine();
  // --yes wins over a missing terminal; with --yes and --quiet the question is answered silently.
  if (FOpt.Yes) {
    if (!FOpt.Quiet) Write(FOpt.ErrFd, Plain(text) + " " + TrRestore("Yes (--yes)") + "\n");
    return true;
  }
  if (!FInteractive) {
    Write(FOpt.ErrFd, Plain(text) + " " + TrRestore("No (no terminal; --yes answers Yes)") + "\n");
    return false;
  }
  return Ask(text, "yn", defaultYes ? 'y' : 'n') == 'y';
}

TConfirmResult TTerminalQuery::ConfirmCancel(const std::string& text) {
  std::lock_guard lock(FLock);
  ClearProgressLine();
  if (FOpt.Yes) {
    if (!FOpt.Quiet) Write(FOpt.ErrFd, Plain(text) + " " + TrRestore("Yes (--yes)") + "\n");
    return crYes;
  }
  if (!FInteractive) {
    Write(FOpt.ErrFd, Plain(text) + " " + TrRestore("Cancel (no terminal; --yes answers Yes)") + "\n");
    return crCancel;
  }
  // The 'c' answer and the 0 of an ended input both fall to the default and cancel.
  switch (Ask(text, "ync", 'y')) {
    case 'y': return crYes;
    case 'n': return crNo;
    default: return crCancel;
  }
}

bool TTerminalQuery::TypedPassword(const TPasswordRequest& request, TSecretBytes& password, bool& cancelled) {
  cancelled = false;
  const int fd = open(FOpt.TtyPath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  // False only when no terminal can be opened; Password then refuses with a message instead of
  // waiting.
  if (fd < 0) return false;
  if (isatty(fd) != 1) {
    close(fd);
    return false;
  }
  std::string line;
  line.reserve(256);
  bool complete = false;
  {
    // Echo goes off before the prompt shows: switching it later would
    // discard what a quick typist already entered.
    TEchoOff echoOff(fd);
    Write(fd, Plain(request.Prompt) + "\n" +
                  (request.AllowSkip ? TrRestore("Password (Enter alone skips the file, Ctrl-D cancels): ")
                                     : TrRestore("Password (Enter alone or Ctrl-D cancels): ")));
    for (;;) {
      char c;
      if (ReadTypedByte(fd, c, FStopRequested) == 0) break;
      if (c == '\n') {
        complete = true;
        break;
      }
      if (c != '\r') line.push_back(c);
    }
  }
  // Without Enter, ECHONL echoed no line break, so one is written to keep later output off the
  // prompt line.
  if (!complete) Write(fd, "\n");
  close(fd);
  if (FStopRequested.load() && FOnStop) FOnStop();
  cancelled = !complete;
  // Text typed before Ctrl-D is handed over too; Password ignores it when cancelled is set.
  password = TSecretBytes(line.data(), line.size());
  WipeString(line);
  return true;
}

TPasswordAnswer TTerminalQuery::Password(const TPasswordRequest& request) {
  std::lock_guard lock(FLock);
  ClearProgressLine();
  TPasswordAnswer answer;
  // The password file answers the first question for every file; once it
  // failed for a file only the terminal can.
  if (!request.AfterFailure && FOpt.HasFilePassword) {
    answer.Result = prOK;
    answer.Password = FOpt.FilePassword;
    return answer;
  }
  // Skip when the request allows it, otherwise Cancel; an empty typed password and a missing
  // terminal both get this answer.
  const TPasswordResult refusal = request.AllowSkip ? prSkip : prCancel;
  bool cancelled = false;
  TSecretBytes typed;
  if (TypedPassword(request, typed, cancelled)) {
    if (cancelled) {
      answer.Result = prCancel;
    } else if (typed.Empty()) {
      answer.Result = refusal;
    } else {
      answer.Result = prOK;
      answer.Password = std::move(typed);
    }
    return answer;
  }
  // The message names the file when known, else the prompt text.
  const std::string file = request.FileName.empty() ? Plain(request.Prompt) : EscapeControls(request.FileName);
  Write(FOpt.ErrFd, SafeFormat(refusal == prSkip ? TrRestore("No password for \"%s\" (no terminal): skipped")
                                                 : TrRestore("No password for \"%s\" (no terminal): cancelled"),
                               {file}) +
                        "\n");
  answer.Result = refusal;
  return answer;
}

void TTerminalQuery::Error(const std::string& text) {
  std::lock_guard lock(FLock);
  ClearProgressLine();
  FErrorsShown = true;
  Write(FOpt.ErrFd, Plain(text) + "\n");
}

void TTerminalQuery::Information(const std::string& text) {
  std::lock_guard lock(FLock);
  ClearProgressLine();
  if (!FOpt.Quiet) Write(FOpt.OutFd, Plain(text) + "\n");
}

void TTerminalQuery::ErrorListSummary(const std::string& summary, const std::vector<std::string>& lines) {
  std::lock_guard lock(FLock);
  ClearProgressLine();
  FErrorsShown = true;
  std::string text = Plain(summary) + "\n";
  for (const auto& l : lines) text += EscapeControls(l) + "\n";
  Write(FOpt.ErrFd, text);
}

void TTerminalQuery::FileDone(const TFileOutcome& outcome) {
  // Checked before locking, so files that succeed do not take the lock.
  if (!FOpt.ListFailures || (outcome.Status != fsFailed && outcome.Status != fsUntested)) return;
  std::lock_guard lock(FLock);
  ClearProgressLine();
  FErrorsShown = true;
  Write(FOpt.ErrFd, EscapeControls(outcome.Name) + ": " + Plain(outcome.Message) + "\n");
}

void TTerminalQuery::CurrentFile(const std::string& text) {
  std::lock_guard lock(FLock);
  FFile = text;
  DrawProgressLine(false);
}

void TTerminalQuery::FileBytes(int64_t done, int64_t size) {
  std::lock_guard lock(FLock);
  // A count below the last one is the next file (or its next pass).
  if (done < FFileDone) FFileDone = 0;
  FRunBytes += done - FFileDone;
  FFileDone = done;
  FFileSize = size;
}

std::string TTerminalQuery::RateText(std::chrono::steady_clock::time_point now) const {
  const double seconds = std::chrono::duration<double>(now - FRunStart).count();
  // The first second says too little about the speed.
  if (FRunStart == std::chrono::steady_clock::time_point{} || seconds < 1.0 || FRunBytes <= 0) return {};
  const double rate = FRunBytes / seconds;
  std::string text = SafeFormat(TrRestore("%s/s"), {LocaleSizeText(static_cast<uint64_t>(rate))});
  if (FFileSize > FFileDone) {
    // Time left uses the run's average rate, rounded: 15 MB left at 5 MB/s gives 3 seconds, shown
    // "0:03".
    const auto left = static_cast<uint64_t>((FFileSize - FFileDone) / rate + 0.5);
    char clock[32];
    std::snprintf(clock, sizeof clock, "%llu:%02llu", static_cast<unsigned long long>(left / 60),
                  static_cast<unsigned long long>(left % 60));
    text += " " + SafeFormat(TrRestore("%s left"), {std::string(clock)});
  }
  return text + "  ";
}

void TTerminalQuery::Progress(int percent) {
  std::lock_guard lock(FLock);
  FPercent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
  DrawProgressLine(false);
}

void TTerminalQuery::ProgressMoving(bool moving) {
  std::lock_guard lock(FLock);
  // Percent -1 hides the percentage field; false leaves the last value in place.
  if (moving) FPercent = -1;
  DrawProgressLine(false);
}

void TTerminalQuery::CounterLine(const std::string& text) {
  std::lock_guard lock(FLock);
  FCounter = text;
  DrawProgressLine(false);
}

void TTerminalQuery::RunningChanged(bool running) {
  std::lock_guard lock(FLock);
  ClearProgressLine();
  FFile.clear();
  FCounter.clear();
  FPercent = running ? 0 : -1;
  // The zero time point marks no run, which empties RateText.
  FRunStart = running ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
  FRunBytes = FFileDone = FFileSize = 0;
}

void TTerminalQuery::StatusShow(const std::string& title, const std::string& text, bool /*withStop*/) {
  std::lock_guard lock(FLock);
  // Clears a stop left from an earlier status, so a new status does not report itself stopped from
  // the start.
  FStopRequested.store(false);
  FStatus = title;
  FFile = text;
  FCounter.clear();
  DrawProgressLine(true);
}

void TTerminalQuery::StatusText(const std::string& text) {
  std::lock_guard lock(FLock);
  FFile = text;
  DrawProgressLine(false);
}

void TTerminalQuery::StatusInfo(const std::string& text) {
  std::lock_guard lock(FLock);
  FCounter = text;
  DrawProgressLine(false);
}

// Reads only the atomic flag, without FLock, so it can be polled while another thread holds the
// lock.
bool TTerminalQuery::StatusStopped() { return FStopRequested.load(); }

void TTerminalQuery::StatusClose() {
  std::lock_guard lock(FLock);
  ClearProgressLine();
  FStatus.clear();
  FFile.clear();
  FCounter.clear();
}

void TTerminalQuery::ShowPreview(const TRestorePreview& preview) {
  std::lock_guard lock(FLock);
  ClearProgressLine();
  std::string text = Plain(preview.Title) + "\n" + EscapeControls(preview.BaseDir) + "\n";
  for (const auto& line : preview.Lines) {
    if (line.Text.empty()) continue;
    const char kind = line.Text[0];
    // The first character of each line is its kind and is never printed: '#' lines only with
    // psAll, '*' lines are headers with a file count, hidden when empty under psOnlyNotEmpty;
    // other lines are indented with '|' turned into two spaces.
    if (kind == '#' && preview.Show != psAll) continue;
    if (kind == '*') {
      if (line.Count == 0 && preview.Show == psOnlyNotEmpty) continue;
      text += EscapeControls(line.Text.substr(1)) + "  (" + FileCountText(static_cast<uint64_t>(line.Count)) + ")\n";
    } else {
      text += "   " + ReplaceText(EscapeControls(line.Text.substr(1)), "|", "  ") + "\n";
    }
  }
  text += Plain(preview.Summary) + "\n";
  Write(FOpt.OutFd, text);
}

bool TTerminalQuery::OpenFile(const std::string& /*path*/) { return false; }

void TTerminalQuery::ClearProgressLine() {
  // Carriage return, then the ANSI erase-to-end-of-line sequence; FLineShown keeps this from being
  // written when no line is shown.
  if (FLineShown) Write(FOpt.ErrFd, "\r\x1b[K");
  FLineShown = false;
}

void TTerminalQuery::DrawProgressLine(bool force) {
  if (!FProgressLine) return;
  const auto now = std::chrono::steady_clock::now();
  // A redraw per file would cost more than copying small files.
  if (!force && FLineShown && now - FLastDraw < std::chrono::milliseconds(100)) return;
  FLastDraw = now;
  winsize ws{};
  size_t width = 80;
  // Widths of 10 columns or fewer, or a failed query, fall back to 80.
  if (ioctl(FOpt.ErrFd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 10) width = ws.ws_col;
  std::string head;
  if (!FStatus.empty()) head = FStatus + "  ";
  if (FPercent >= 0) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "[%3d%%] ", FPercent);
    head += buf;
  }
  if (!FCounter.empty()) head += FCounter + "  ";
  head += RateText(now);
  // One column is left free so the line never reaches the last column, where a terminal may wrap
  // it.
  head = HeadFit(head, width - 1);
  const size_t room = width - 1 - Utf8Length(head);
  // The head keeps its start and the file name gets the rest, keeping its end: width 80 and a
  // 30-character head leave 49, so a 70-character path shows "..." and its last 46 characters.
  const std::string line = head + (room > 0 ? TailFit(EscapeControls(FFile), room) : std::string());
  Write(FOpt.ErrFd, "\r" + line + "\x1b[K");
  FLineShown = true;
}
