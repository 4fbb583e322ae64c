#pragma once
// The starter's mail settings, their section [Mail] in the settings file,
// and the address histories kept in the main program's INI file.
#include "starter/mail/Mailer.h"

#include <functional>
#include <string>
#include <vector>

class TMemIniFile;

struct TMailData {
  std::string SMTP;
  std::string Username;
  std::string Password;  // plain in memory, encrypted in the file
  std::string Sender = "AvStarter";
  std::string ReplyTo;
  std::string Recipients;  // comma text
  std::string Subject;     // set to the translated default by DefaultMailData
  int Port = DefaultSmtpPort;
  TSecTransfer SecureMode = TSecTransfer::stNone;
  bool WriteLog = false;  // kept for the session only
  bool Enabled = false;
};

// Defaults with the translated subject "AvStarter error report".
TMailData DefaultMailData();
std::string DefaultMailSubject();

inline constexpr int MinSmtpPort = 1;
// Every TCP port: servers on ports above 32767 exist too.
inline constexpr int MaxSmtpPort = 65535;
inline constexpr const char* MailSection = "Mail";

// How passwords are kept in the file: the starter's password functions.
struct TPasswordCodec {
  std::function<std::string(const std::string&)> Store;  // plain -> stored
  std::function<std::string(const std::string&)> Load;   // stored -> plain ("" when unreadable)
};

// Reads [Mail] over the defaults; Enabled is forced off without a server or
// recipients. WriteLog keeps Data's value.
void ReadMailData(const TMemIniFile& Ini, const TPasswordCodec& Codec, TMailData& Data);
// Erases [Mail] and writes it anew.
void WriteMailData(TMemIniFile& Ini, const TPasswordCodec& Codec, const TMailData& Data);

// The comma text of a list: entries with blanks, commas or quotes are
// double-quoted (quotes doubled). SplitCommaText reads it back.
std::string JoinCommaText(const std::vector<std::string>& List);
std::vector<std::string> SplitCommaText(const std::string& Text);

// The address histories of the mail dialog, in the main program's INI file.
struct TMailHistories {
  std::vector<std::string> Servers;    // [SmtpServer] History0...
  std::vector<std::string> Users;      // [MailUser] History0...
  std::vector<std::string> Addresses;  // [MailTo] Address0... (at most 50)
};
inline constexpr int MailComboHistoryCount = 8;
TMailHistories ReadMailHistories(const std::string& IniName);
// Each section erased first. Throws EIniWriteError.
void WriteMailHistories(const std::string& IniName, const TMailHistories& Histories);
