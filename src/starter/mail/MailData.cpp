/*
 * Loads and stores the starter's mail settings in the [Mail] section of an INI file, and the mail
 * dialog's server, user and address histories in another INI file. ReadMailData lays each key over
 * the values from DefaultMailData, and WriteMailData rewrites the whole section. Both pass the
 * password through a caller-supplied TPasswordCodec, so the file never holds the plain value
 * unless the codec stores it so. JoinCommaText and SplitCommaText turn a list into the comma text
 * that Recipients holds, and back again.
 */
#include "starter/mail/MailData.h"

#include "common/base/IniFileUtils.h"
#include "common/base/StrUtils.h"
#include "common/base/Translate.h"

std::string DefaultMailSubject() { return Tr("AvStarter error report"); }

TMailData DefaultMailData() {
  TMailData d;
  d.Subject = DefaultMailSubject();
  return d;
}

// Each missing key keeps its default. A missing Password is handed to Codec.Load as "", so the
// codec decides what an absent password becomes. WriteLog is never read here.
void ReadMailData(const TMemIniFile& Ini, const TPasswordCodec& Codec, TMailData& Data) {
  const TMailData def = DefaultMailData();
  const std::string s = MailSection;
  Data.SMTP = Ini.ReadString(s, "SMTP", def.SMTP);
  Data.Port = Ini.ReadInteger(s, "Port", def.Port);
  // A port outside 1..65535 falls back to the default, so Port=0 or Port=70000 both give 25.
  if (Data.Port < MinSmtpPort || Data.Port > MaxSmtpPort) Data.Port = def.Port;
  Data.Username = Ini.ReadString(s, "Username", def.Username);
  Data.Password = Codec.Load(Ini.ReadString(s, "Password", ""));
  Data.Sender = Ini.ReadString(s, "Sender", def.Sender);
  Data.ReplyTo = Ini.ReadString(s, "ReplyTo", def.ReplyTo);
  Data.Recipients = Ini.ReadString(s, "Recipients", def.Recipients);
  Data.Subject = Ini.ReadString(s, "Subject", def.Subject);
  const int mode = Ini.ReadInteger(s, "UseTLS", 0);
  // The stored integer is the enum's position: 0 is stNone, 1 stExplicit, 2 stRequired, 3
  // stImplicit. Any other value, such as -1 or 7, gives stNone.
  Data.SecureMode = mode >= 0 && mode <= static_cast<int>(TSecTransfer::stImplicit) ? static_cast<TSecTransfer>(mode)
                                                                                    : TSecTransfer::stNone;
  // Mail without a server or a recipient cannot be sent: never enabled.
  Data.Enabled = Ini.ReadBool(s, "Enabled", false) && !Data.SMTP.empty() && !Data.Recipients.empty();
}

// Erasing first drops keys that are not written below. WriteLog is not stored, so it lasts for the
// session only.
void WriteMailData(TMemIniFile& Ini, const TPasswordCodec& Codec, const TMailData& Data) {
  const std::string s = MailSection;
  Ini.EraseSection(s);
  Ini.WriteString(s, "SMTP", Data.SMTP);
  Ini.WriteInteger(s, "Port", Data.Port);
  Ini.WriteString(s, "Username", Data.Username);
  Ini.WriteString(s, "Password", Codec.Store(Data.Password));
  Ini.WriteString(s, "Sender", Data.Sender);
  Ini.WriteString(s, "ReplyTo", Data.ReplyTo);
  Ini.WriteString(s, "Recipients", Data.Recipients);
  Ini.WriteString(s, "Subject", Data.Subject);
  Ini.WriteInteger(s, "UseTLS", static_cast<int>(Data.SecureMode));
  Ini.WriteBool(s, "Enabled", Data.Enabled);
}

// An entry is quoted when it is empty or holds a blank, comma, quote or control byte, and its
// quotes are doubled: {"a b", "c\"d", ""} gives "a b","c""d","". Quoting the empty entry keeps a
// one-item list {""} from turning into "", which SplitCommaText reads as no entries. An empty list
// gives "".
std::string JoinCommaText(const std::vector<std::string>& List) {
  std::string out;
  for (size_t i = 0; i < List.size(); ++i) {
    const std::string& e = List[i];
    if (i) out += ',';
    bool quote = e.empty() || e.find_first_of(" ,\"") != std::string::npos;
    for (char c : e)
      if (static_cast<unsigned char>(c) < 0x20) quote = true;
    if (!quote) {
      out += e;
      continue;
    }
    out += '"';
    for (char c : e) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    out += '"';
  }
  return out;
}

// Commas and any byte up to space both separate entries, so the unquoted text "a b" splits into
// {"a","b"}. A quoted entry keeps its blanks, and a doubled quote inside it yields one quote. An
// unclosed quote runs to the end of the text. Example: "x y", z, gives {"x y","z",""}.
std::vector<std::string> SplitCommaText(const std::string& Text) {
  std::vector<std::string> out;
  size_t i = 0;
  const size_t n = Text.size();
  // The bound check makes blank() false at the end, so the skip loops stop there.
  auto blank = [&](size_t k) { return k < n && static_cast<unsigned char>(Text[k]) <= ' '; };
  while (blank(i)) ++i;
  while (i < n) {
    std::string item;
    if (Text[i] == '"') {
      ++i;
      while (i < n) {
        if (Text[i] == '"') {
          if (i + 1 < n && Text[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += Text[i++];
      }
      // Text after the closing quote up to the next separator belongs to the entry.
      while (i < n && Text[i] != ',' && !blank(i)) item += Text[i++];
    } else {
      while (i < n && Text[i] != ',' && !blank(i)) item += Text[i++];
    }
    out.push_back(item);
    while (blank(i)) ++i;
    if (i < n && Text[i] == ',') {
      ++i;
      while (blank(i)) ++i;
      if (i == n) out.emplace_back();  // a trailing comma ends with an empty entry
    }
  }
  return out;
}

// Servers and users are capped at MailComboHistoryCount (8) entries, and addresses at
// DefaultHistoryLength.
TMailHistories ReadMailHistories(const std::string& IniName) {
  TMailHistories h;
  TMemIniFile ini(IniName);
  ReadHistory(ini, "SmtpServer", "History", false, MailComboHistoryCount, h.Servers);
  ReadHistory(ini, "MailUser", "History", false, MailComboHistoryCount, h.Users);
  ReadHistory(ini, "MailTo", "Address", false, DefaultHistoryLength, h.Addresses);
  return h;
}

void WriteMailHistories(const std::string& IniName, const TMailHistories& Histories) {
  TMemIniFile ini(IniName);
  WriteHistory(ini, "SmtpServer", "History", false, MailComboHistoryCount, Histories.Servers, true);
  WriteHistory(ini, "MailUser", "History", false, MailComboHistoryCount, Histories.Users, true);
  WriteHistory(ini, "MailTo", "Address", false, DefaultHistoryLength, Histories.Addresses, true);
  // Changes go to disk only here. Without this call the histories written above would be lost.
  ini.UpdateFile();
}
