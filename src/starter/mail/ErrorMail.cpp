/*
 * Builds and sends the error report mail of a run. MailRunReport fills a TErrorReport from the
 * run's log lines and the program version, then creates a mailer with the starter's key and
 * certificate files. SendErrorMail configures that mailer through PrepareErrorMail and sends it.
 * Nothing is sent when mail is disabled or no error was counted. The body opens with the default
 * subject and a translated error count, followed by an empty line and the log.
 */
#include "starter/mail/ErrorMail.h"

#include "common/ProcessValues.h"
#include "common/ProductHelpers.h"
#include "common/VersionInfo.h"
#include "common/base/SafeFormat.h"
#include "common/base/Translate.h"

#include <clocale>

namespace {

// Digits in groups of three with the locale's separator ("," where it has none).
std::string GroupedNumber(unsigned N) {
  const lconv* lc = localeconv();
  // Falls back to "," when the locale gives no separator, as the C locale does.
  const std::string sep = lc && lc->thousands_sep && *lc->thousands_sep ? lc->thousands_sep : ",";
  std::string digits = std::to_string(N), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A separator goes before each digit whose remaining count is a multiple of three: 1234567
    // gives "1,234,567".
    if (i && (digits.size() - i) % 3 == 0) out += sep;
    out += digits[i];
  }
  return out;
}

}  // namespace

TmMailer MakeStarterMailer(const std::string& Folder) {
  TmMailer m(MailKeyPassword, "arcavo.key", "arcavo.crt", "arcavoroot.pem", Folder);
  m.SetContentType(TContentType::ctUtf8);
  return m;
}

std::string ErrorCountText(unsigned Count) {
  // The singular has its own translation.
  if (Count == 1) return Tr("1 error");
  std::string text = SafeFormat(Tr("%u errors"), {Count});
  // Above 9999 the plain number in the translated text is replaced by the grouped one, so 12345
  // becomes "12,345 errors". A translation without those digits stays unchanged.
  if (Count > 9999) {
    const std::string plain = std::to_string(Count);
    const size_t p = text.find(plain);
    if (p != std::string::npos) text.replace(p, plain.size(), GroupedNumber(Count));
  }
  return text;
}

std::string ErrorReportFirstLine(unsigned Count) {
  return DefaultMailSubject() + " - " + ErrorCountText(Count) + ":";
}

void PrepareErrorMail(TmMailer& Mailer, const TMailData& Data, const TErrorReport& Report) {
  Mailer.SetSubject(Data.Subject.empty() ? DefaultMailSubject() : Data.Subject);
  Mailer.SetRecipients(SplitCommaText(Data.Recipients));
  Mailer.SetHost(Data.SMTP);
  Mailer.SetPort(Data.Port);
  Mailer.SetUserId(Data.Username);
  Mailer.SetPassword(Data.Password);
  Mailer.SetSecureTransfer(Data.SecureMode);
  Mailer.SetHeloName(MailHeloName);
  // The other recipients still get the report when one is refused.
  Mailer.SetContinueOnFailedRecipient(true);
  Mailer.SetLogname(Report.LogFolder + SmtpLogName);
  Mailer.SetWriteLogFile(Data.WriteLog);

  // A sender without "@" is a display name for the reply address.
  const bool senderIsName = Data.Sender.find('@') == std::string::npos;
  const std::string address = senderIsName ? Data.ReplyTo : Data.Sender;
  Mailer.SetFrom(senderIsName ? Data.Sender : "AvStarter", address);

  Mailer.ClearExtraHeaders();
  Mailer.AddExtraHeader("User-Agent", Report.UserAgent);
  // An empty address header would be malformed: left out.
  if (!address.empty()) Mailer.AddExtraHeader("Sender", address);
  if (!Data.ReplyTo.empty()) Mailer.AddExtraHeader("Reply-To", Data.ReplyTo);

  Mailer.ClearBody();
  Mailer.AddToBody(ErrorReportFirstLine(Report.ErrorCount));
  Mailer.AddToBody("");
  for (const auto& line : Report.LogLines) Mailer.AddToBody(line);
}

bool SendErrorMail(TmMailer& Mailer, const TMailData& Data, const TErrorReport& Report) {
  if (!Data.Enabled || Report.ErrorCount == 0) return false;
  PrepareErrorMail(Mailer, Data, Report);
  // Failures stay in the mailer's error list: the run's log is written already.
  const bool sent = Mailer.Send();
  // File logging is switched off after sending, so later use of this mailer writes no SMTP log
  // unless it is enabled again.
  Mailer.SetWriteLogFile(false);
  return sent;
}

bool MailRunReport(const TMailData& Data, unsigned ErrorCount, const std::vector<std::string>& LogLines) {
  // Checked here as well, so that no mailer is built when nothing would be sent.
  if (!Data.Enabled || ErrorCount == 0) return false;
  TErrorReport report;
  report.ErrorCount = ErrorCount;
  report.LogLines = LogLines;
  // Without an internal name in the version info, the built-in name is used.
  const std::string name = ProgramVersionInfo.InternalName.empty() ? "AvStarter" : ProgramVersionInfo.InternalName;
  report.UserAgent = name + " (" + VersionText(3) + ")";
  report.LogFolder = GetLogFolder();
  TmMailer mailer = MakeStarterMailer(ProgramDir);
  return SendErrorMail(mailer, Data, report);
}
