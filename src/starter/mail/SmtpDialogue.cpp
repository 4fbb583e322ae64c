/*
 * Turns the chunks an SMTP client passes in into whole lines and appends them to a log, prefixed
 * "C: " for sent lines, "S: " for received lines and "* " for library notes, with the password and
 * the authentication data masked. Sent and Received each keep their own partial-line buffer, so a
 * chunk may end anywhere in a line. Reply lines are gathered until one without '-' after the code,
 * and that line sets the last code and reply text. An address from RCPT TO waits for the next
 * complete reply and is kept as refused when that code is 400 or more.
 */
#include "starter/mail/SmtpDialogue.h"

#include "common/base/StrUtils.h"

#include <fcntl.h>
#include <unistd.h>

#include <ctime>

namespace {

const char* const Mask = "****";

// Splits complete lines off Buffer (CR LF or LF), leaving a partial rest.
template <typename F> void TakeLines(std::string& Buffer, std::string_view Data, F&& Each) {
  // Example: Buffer "" and Data "250-A\r\n25" call Each once with "250-A" and leave "25" in Buffer
  // for the next chunk.
  Buffer.append(Data);
  size_t start = 0, nl;
  while ((nl = Buffer.find('\n', start)) != std::string::npos) {
    size_t end = nl;
    // The end > start test keeps an empty line from reading the previous line's last byte, or the
    // byte before the buffer.
    if (end > start && Buffer[end - 1] == '\r') --end;
    Each(Buffer.substr(start, end - start));
    start = nl + 1;
  }
  Buffer.erase(0, start);
}

std::string AngleAddress(const std::string& Arg) {
  size_t lt = Arg.find('<'), gt = Arg.rfind('>');
  // "<x@y> SIZE=10" gives "x@y"; without '<' followed later by '>', the trimmed argument is used
  // whole.
  if (lt != std::string::npos && gt != std::string::npos && gt > lt) return Arg.substr(lt + 1, gt - lt - 1);
  return Trim(Arg);
}

}  // namespace

std::string LogTimestamp() {
  time_t now = time(nullptr);
  struct tm tmv {};
  localtime_r(&now, &tmv);
  char buf[32];
  strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tmv);
  return buf;
}

// Bytes below 0x20 and DEL are dropped; the unsigned cast keeps bytes from 0x80 up, so UTF-8 text
// survives.
std::string PrintableText(std::string_view Text) {
  std::string out;
  for (char c : Text)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) out += c;
  return Trim(out);
}

// When LogName is empty or open fails, FFile stays -1 and every Write returns at once, while reply
// tracking still works.
TSmtpDialogue::TSmtpDialogue(const std::string& LogName, std::string Password)
    : FPassword(std::move(Password)) {
  if (!LogName.empty()) {
    // The log names the server and the addresses: readable by the user only.
    FFile = ::open(LogName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (FFile >= 0) Write("", "--- " + LogTimestamp());
  }
}

TSmtpDialogue::~TSmtpDialogue() {
  if (FFile >= 0) ::close(FFile);
}

void TSmtpDialogue::Write(const char* Prefix, std::string_view Line) {
  if (FFile < 0) return;
  std::string text(Line);
  if (!FPassword.empty()) {
    for (size_t p; (p = text.find(FPassword)) != std::string::npos;) text.replace(p, FPassword.size(), Mask);
  }
  std::string out = std::string(Prefix) + text + "\n";
  // The log is a help, never a reason to fail a mail: short writes are dropped.
  [[maybe_unused]] ssize_t n = ::write(FFile, out.data(), out.size());
}

// The added "\n" flushes a last line that has no line end; rest is local, so nothing carries over
// between calls.
void TSmtpDialogue::Info(std::string_view Text) {
  std::string rest;
  TakeLines(rest, std::string(Text) + "\n", [&](const std::string& l) {
    if (!l.empty()) Write("* ", l);
  });
}

void TSmtpDialogue::Note(const std::string& Line) { Write("", Line); }

void TSmtpDialogue::MessageSent(size_t Bytes) {
  Write("C: ", "[message, " + std::to_string(Bytes) + " bytes]");
}

void TSmtpDialogue::Sent(std::string_view Data) {
  TakeLines(FOutBuf, Data, [&](const std::string& l) { SentLine(l); });
}

void TSmtpDialogue::Received(std::string_view Data) {
  TakeLines(FInBuf, Data, [&](const std::string& l) { ReceivedLine(l); });
}

void TSmtpDialogue::SentLine(const std::string& Line) {
  if (StartsText("AUTH ", Line)) {
    // "AUTH PLAIN <credentials>": the mechanism stays readable.
    FInAuth = true;
    // Finds the space after the mechanism: "AUTH PLAIN abc" is logged as "AUTH PLAIN ****"; "AUTH
    // LOGIN" has none and is logged whole.
    size_t sp = Line.find(' ', 5);
    Write("C: ", sp == std::string::npos ? Line : Line.substr(0, sp) + " " + Mask);
    return;
  }
  if (FInAuth) {
    // Every answer to a challenge carries the user name or the password.
    Write("C: ", Mask);
    return;
  }
  if (StartsText("RCPT TO:", Line)) FPendingRcpt = AngleAddress(Line.substr(8));
  Write("C: ", Line);
}

void TSmtpDialogue::ReceivedLine(const std::string& Line) {
  Write("S: ", Line);
  if (Line.size() < 3) return;
  // Text starts after the code and its separator: "250-mx" then "250 OK" leave FReplyText "mx OK"
  // and LastReply "250 mx OK".
  FReplyText += (FReplyText.empty() ? "" : " ") + PrintableText(Line.size() > 4 ? Line.substr(4) : "");
  if (Line.size() > 3 && Line[3] == '-') return;  // more lines follow
  int code = std::atoi(Line.substr(0, 3).c_str());
  FLastCode = code;
  FLastReply = PrintableText(Line.substr(0, 3) + " " + FReplyText);
  // 334 is a challenge that continues the exchange; any other complete reply ends the masking of
  // sent lines.
  if (code != 334) FInAuth = false;
  if (!FPendingRcpt.empty()) {
    if (code >= 400) FRefused.emplace_back(FPendingRcpt, FReplyText);
    FPendingRcpt.clear();
  }
  FReplyText.clear();
}
