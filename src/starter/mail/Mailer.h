#pragma once
// The starter's mail component: builds a message (GMime) and sends it over
// SMTP (libcurl), optionally with TLS and SASL. Send never throws: every
// failure ends up in the error list.
#include <string>
#include <utility>
#include <vector>

enum class TSecTransfer { stNone, stExplicit, stRequired, stImplicit };
enum class TContentType { ctAscii, ctHtml, ctUtf8 };
enum class TSendErrorType { seUnknown, seSmtp, seFailedRecipient, seNoSecure };

struct TSendError {
  TSendErrorType ErrType;
  std::string ErrMsg;
};
using TSendErrors = std::vector<TSendError>;

// Port for implicit TLS; every other mode starts on DefaultSmtpPort.
inline constexpr int DefaultSmtpPort = 25;
inline constexpr int ImplicitTlsPort = 465;
inline constexpr int SmtpTimeoutMs = 30000;

class TmMailer {
public:
  // KeyFile, CertFile and RootFile are names inside Folder. The root file,
  // when present, is trusted besides the system's roots; certificate and
  // key, when both are present, are offered as client certificate
  // (KeyPassword opens the key).
  TmMailer(std::string KeyPassword, std::string KeyFile, std::string CertFile, std::string RootFile,
           std::string Folder);

  void SetHost(const std::string& Host) { FHost = Host; }
  void SetPort(int Port) { FPort = Port; }
  void SetUserId(const std::string& User) { FUserId = User; }
  void SetPassword(const std::string& Password) { FPassword = Password; }
  void SetHeloName(const std::string& Name) { FHeloName = Name; }
  void SetFrom(const std::string& Name, const std::string& Address);
  // Addresses as "addr", "Name <addr>" or several separated by commas.
  void SetRecipients(const std::vector<std::string>& List) { FRecipients = List; }
  void SetCC(const std::vector<std::string>& List) { FCC = List; }
  void SetBCC(const std::vector<std::string>& List) { FBCC = List; }
  void SetSubject(const std::string& Subject) { FSubject = Subject; }
  void SetContentType(TContentType Type) { FContentType = Type; }
  void SetSecureTransfer(TSecTransfer Mode) { FSecure = Mode; }
  void SetContinueOnFailedRecipient(bool On) { FContinueOnFailedRecipient = On; }
  void SetLogname(const std::string& Path) { FLogName = Path; }
  void SetWriteLogFile(bool On) { FWriteLog = On; }
  // Connect and read time-outs (tests shorten them).
  void SetTimeoutMs(int Ms) { FTimeoutMs = Ms; }

  void ClearExtraHeaders() { FExtraHeaders.clear(); }
  // Replaces a header of the same name (case-insensitive).
  void AddExtraHeader(const std::string& Name, const std::string& Value);
  void ClearBody() { FBody.clear(); }
  void AddToBody(const std::string& Line) { FBody.push_back(Line); }
  void SetBody(const std::vector<std::string>& Lines) { FBody = Lines; }
  void SetHTMLBody(const std::vector<std::string>& Lines) { FHTMLBody = Lines; }
  // A file name, optionally followed by '|' and a MIME type ("pdf" stands
  // for "application/pdf"); without a type it comes from the name.
  void AddAttachment(const std::string& Entry) { FAttachments.push_back(Entry); }
  void ClearAttachments() { FAttachments.clear(); }

  // The message in RFC 5322 form (CR LF line ends); empty when it cannot be built.
  std::string MessageText() const;
  bool SaveToFile(const std::string& Path) const;
  // True when no error was recorded.
  bool Send();

  const TSendErrors& Errors() const { return FErrors; }
  const std::string& LogName() const { return FLogName; }
  bool WriteLogFile() const { return FWriteLog; }

private:
  std::string FHost;
  int FPort = DefaultSmtpPort;
  std::string FUserId;
  std::string FFromName, FFromAddress;
  std::vector<std::string> FRecipients, FCC, FBCC;
  std::vector<std::string> FBody, FHTMLBody;
  std::string FSubject;
  std::vector<std::pair<std::string, std::string>> FExtraHeaders;
  std::string FCertPwd, FKeyFile, FCertFile, FRootFile;
  std::string FPassword;
  std::string FHeloName = "Test";
  TContentType FContentType = TContentType::ctAscii;
  std::vector<std::string> FAttachments;
  TSecTransfer FSecure = TSecTransfer::stNone;
  bool FContinueOnFailedRecipient = false;
  std::string FLogName;
  bool FWriteLog = false;
  int FTimeoutMs = SmtpTimeoutMs;
  TSendErrors FErrors;

  void AddError(TSendErrorType Type, const std::string& Msg) { FErrors.push_back({Type, Msg}); }
  void Transfer();
};

// The built-in texts of the errors (translated).
std::string NoSecureText();      // "Error creating SSL session."
std::string UnknownErrorText();  // "Unknown or other error: ..."
std::string AuthFailedText();    // "Authentication Failed"
