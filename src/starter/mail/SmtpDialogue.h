#pragma once
// Watches an SMTP dialogue as the client library reports it: writes the
// protocol log (the AUTH exchange and the password masked) and notes the
// recipients the server refused and its last reply.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TSmtpDialogue {
public:
  // LogName empty: no log is written. Password is masked wherever it shows.
  TSmtpDialogue(const std::string& LogName, std::string Password);
  ~TSmtpDialogue();
  TSmtpDialogue(const TSmtpDialogue&) = delete;
  TSmtpDialogue& operator=(const TSmtpDialogue&) = delete;

  void Info(std::string_view Text);      // the client library's own notes
  void Sent(std::string_view Data);      // command lines sent
  void Received(std::string_view Data);  // reply lines received
  void MessageSent(size_t Bytes);        // message data, logged by size only
  void Note(const std::string& Line);    // a line of our own (errors)

  // Refused recipients: address and the server's text (code removed).
  const std::vector<std::pair<std::string, std::string>>& Refused() const { return FRefused; }
  // The last complete reply ("550 5.7.1 text"), control characters removed.
  const std::string& LastReply() const { return FLastReply; }
  int LastReplyCode() const { return FLastCode; }

private:
  int FFile = -1;
  std::string FPassword;
  std::string FInBuf, FOutBuf;
  bool FInAuth = false;
  std::string FPendingRcpt;
  std::string FReplyText;
  std::string FLastReply;
  int FLastCode = 0;
  std::vector<std::pair<std::string, std::string>> FRefused;

  void Write(const char* Prefix, std::string_view Line);
  void SentLine(const std::string& Line);
  void ReceivedLine(const std::string& Line);
};

// The local date and time as the log shows it ("2026-12-13 07:00:00").
std::string LogTimestamp();

// Control characters removed, ends trimmed.
std::string PrintableText(std::string_view Text);
