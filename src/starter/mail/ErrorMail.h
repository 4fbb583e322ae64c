#pragma once
// The error report the starter mails at the end of an unattended run.
#include "starter/mail/MailData.h"
#include "starter/mail/Mailer.h"

#include <string>
#include <vector>

// Password of the client key file offered with TLS ("arcavo.key").
inline constexpr const char* MailKeyPassword = "ArcavoMailKeys";
inline constexpr const char* MailHeloName = "Arcavo";
inline constexpr const char* SmtpLogName = "AvSmtp.log";

// The starter's mailer: client key, certificate and extra root in Folder
// (the program folder), UTF-8 text.
TmMailer MakeStarterMailer(const std::string& Folder);

// "1 error" or "%u errors" (grouped digits above 9999), translated.
std::string ErrorCountText(unsigned Count);
// "AvStarter error report - 3 errors:"
std::string ErrorReportFirstLine(unsigned Count);

struct TErrorReport {
  unsigned ErrorCount = 0;
  std::vector<std::string> LogLines;  // the run's log
  std::string UserAgent;              // program name with version
  std::string LogFolder;              // where AvSmtp.log goes (with trailing '/')
};

// Sets Mailer up for the report: server, account, security, HELO name,
// From by the sender rule, extra headers, subject, recipients and body.
void PrepareErrorMail(TmMailer& Mailer, const TMailData& Data, const TErrorReport& Report);
// Sends the report when mail is enabled and there were errors; the protocol
// log is switched off afterwards. False when nothing was sent.
bool SendErrorMail(TmMailer& Mailer, const TMailData& Data, const TErrorReport& Report);

// The report of a finished unattended run: the starter's mailer on the
// program folder, the program's name with version as user agent, the
// protocol log in the log folder. False when nothing was sent.
bool MailRunReport(const TMailData& Data, unsigned ErrorCount, const std::vector<std::string>& LogLines);
