// Mail settings, their storage and the comma text of the recipients.
#include "common/base/IniFileUtils.h"
#include "starter/mail/ErrorMail.h"
#include "starter/mail/MailData.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

// Reversible and visibly not the plain text.
const TPasswordCodec Codec{[](const std::string& p) { return p.empty() ? "" : "enc:" + std::string(p.rbegin(), p.rend()); },
                           [](const std::string& s) {
                             // Decoding strips the enc: prefix and reverses the rest; any other
                             // text, such as "damaged", decodes to empty.
                             return s.rfind("enc:", 0) == 0 ? std::string(s.rbegin(), s.rend() - 4) : "";
                           }};

TEST(MailDataTest, RoundTripThroughMailSection) {
  ScopedTempDir dir;
  TMemIniFile ini(dir / "AvStarter.ini");
  // This stale key shows that WriteMailData replaces the whole Mail section.
  ini.WriteString("Mail", "Stale", "gone after the save");
  TMailData d;
  d.SMTP = "smtp.example.org";
  d.Port = 587;
  d.Username = "me";
  d.Password = "secret pw";
  d.Sender = "Büro";
  d.ReplyTo = "me@example.org";
  d.Recipients = JoinCommaText({"a@example.org", "Chef <c@example.org>"});
  d.Subject = "Fehler";
  d.SecureMode = TSecTransfer::stRequired;
  d.WriteLog = true;
  d.Enabled = true;
  WriteMailData(ini, Codec, d);

  EXPECT_FALSE(ini.ValueExists("Mail", "Stale"));
  // Encoding reverses the text behind the prefix: "secret pw" becomes "enc:wp terces".
  EXPECT_EQ(ini.ReadString("Mail", "Password", ""), "enc:wp terces");
  // stRequired is stored as UseTLS 2.
  EXPECT_EQ(ini.ReadInteger("Mail", "UseTLS", -1), 2);
  // WriteLog is not stored, so it reads back as false although it was set.
  EXPECT_FALSE(ini.ValueExists("Mail", "WriteLog"));

  TMailData r = DefaultMailData();
  ReadMailData(ini, Codec, r);
  EXPECT_EQ(r.SMTP, d.SMTP);
  EXPECT_EQ(r.Port, 587);
  EXPECT_EQ(r.Username, "me");
  EXPECT_EQ(r.Password, "secret pw");
  EXPECT_EQ(r.Sender, "Büro");
  EXPECT_EQ(r.ReplyTo, d.ReplyTo);
  EXPECT_EQ(SplitCommaText(r.Recipients), (std::vector<std::string>{"a@example.org", "Chef <c@example.org>"}));
  EXPECT_EQ(r.Subject, "Fehler");
  EXPECT_EQ(r.SecureMode, TSecTransfer::stRequired);
  EXPECT_FALSE(r.WriteLog);
  EXPECT_TRUE(r.Enabled);
}

TEST(MailDataTest, EnabledOnlyWithServerAndRecipients) {
  struct Case {
    const char* Smtp;
    const char* Recipients;
    bool Enabled;
  } cases[] = {{"smtp.example.org", "a@example.org", true}, {"", "a@example.org", false}, {"smtp.example.org", "", false}};
  for (const auto& c : cases) {
    TMemIniFile ini("");
    ini.WriteString("Mail", "SMTP", c.Smtp);
    ini.WriteString("Mail", "Recipients", c.Recipients);
    ini.WriteBool("Mail", "Enabled", true);
    // A password that fails to decode reads as empty, and an unknown UseTLS value reads as stNone.
    ini.WriteString("Mail", "Password", "damaged");
    ini.WriteInteger("Mail", "UseTLS", 9);
    TMailData d;
    ReadMailData(ini, Codec, d);
    // Enabled in the file counts only when both the server and the recipients are filled in.
    EXPECT_EQ(d.Enabled, c.Enabled) << c.Smtp << "/" << c.Recipients;
    EXPECT_EQ(d.Password, "");
    EXPECT_EQ(d.SecureMode, TSecTransfer::stNone);
  }
}

TEST(MailDataTest, CommaText) {
  struct Case {
    std::vector<std::string> List;
    const char* Text;
  } cases[] = {
      {{"a@b.c", "d@e.f"}, "a@b.c,d@e.f"},
      {{"Chef <c@d.e>", "x,y@z"}, "\"Chef <c@d.e>\",\"x,y@z\""},
      {{"say \"hi\" <h@i.j>"}, "\"say \"\"hi\"\" <h@i.j>\""},
      {{}, ""},
  };
  for (const auto& c : cases) {
    // Items with a blank or a comma are quoted, and inner quotes are doubled, as the third case
    // shows.
    EXPECT_EQ(JoinCommaText(c.List), c.Text);
    EXPECT_EQ(SplitCommaText(c.Text), c.List) << c.Text;
  }
  // Unquoted blanks separate as commas do.
  EXPECT_EQ(SplitCommaText(" a@b.c , d@e.f g@h.i"), (std::vector<std::string>{"a@b.c", "d@e.f", "g@h.i"}));
}

TEST(MailDataTest, HistoriesInTheMainProgramsIniFile) {
  ScopedTempDir dir;
  const std::string name = dir / "Arcavo.ini";
  {
    TMemIniFile ini(name);
    ini.WriteString("Printer", "Copies", "2");
    ini.WriteString("MailTo", "Address7", "stale@example.org");
    // UpdateFile writes the prepared sections to disk before the histories are written.
    ini.UpdateFile();
  }
  TMailHistories h;
  h.Servers = {"smtp.a", "smtp.b"};
  h.Users = {"u"};
  // Sixty addresses go in, and only the first 50 are kept.
  for (int i = 0; i < 60; ++i) h.Addresses.push_back("a" + std::to_string(i) + "@x");
  WriteMailHistories(name, h);

  TMailHistories r = ReadMailHistories(name);
  EXPECT_EQ(r.Servers, h.Servers);
  EXPECT_EQ(r.Users, h.Users);
  ASSERT_EQ(r.Addresses.size(), 50u);
  EXPECT_EQ(r.Addresses[7], "a7@x");
  TMemIniFile ini(name);
  EXPECT_EQ(ini.ReadString("Printer", "Copies", ""), "2");
  // History keys are numbered from zero, so the second server is History1, and unrelated sections
  // like Printer stay.
  EXPECT_EQ(ini.ReadString("SmtpServer", "History1", ""), "smtp.b");
}

TEST(ErrorMailTest, CountTextAndFirstLine) {
  EXPECT_EQ(ErrorCountText(1), "1 error");
  EXPECT_EQ(ErrorCountText(2), "2 errors");
  EXPECT_EQ(ErrorCountText(9999), "9999 errors");
  // Counts of five digits and more get a thousands separator; 9999 does not.
  EXPECT_EQ(ErrorCountText(12345), "12,345 errors");
  EXPECT_EQ(ErrorReportFirstLine(3), "AvStarter error report - 3 errors:");
}

}  // namespace
