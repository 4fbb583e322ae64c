// The mailer against a real SMTP server (aiosmtpd) on 127.0.0.1.
#include "starter/mail/ErrorMail.h"
#include "starter/mail/Mailer.h"
#include "support/FixtureFiles.h"
#include "support/SmtpTestServer.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

const std::string Script = std::string(AV_SOURCE_DIR) + "/tests/support/smtp_test_server.py";
const char* const User = "mailer";
const char* const Password = "Pa55-word!x";

std::string Base64(const std::string& s) {
  std::string out(4 * ((s.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(s.data()), static_cast<int>(s.size()));
  out.resize(n);
  return out;
}

class MailerTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    CaDir = new ScopedTempDir;
    Ca = new TTestCa(CaDir->Path());
    GoodCert = Ca->Issue("localhost", "DNS:localhost,IP:127.0.0.1");
    WrongCert = Ca->Issue("wronghost", "DNS:wrong.example");
  }
  static void TearDownTestSuite() {
    delete Ca;
    delete CaDir;
  }

  void SetUp() override {
    fs::create_directories(ProgramDir());
    fs::create_directories(MailDir());
    fs::copy_file(Ca->RootFile(), ProgramDir() + "/arcavoroot.pem");
  }

  std::string ProgramDir() const { return Work / "prog"; }
  std::string MailDir() const { return Work / "mails"; }

  // Server options for a TLS mode ("", "starttls", "implicit") and certificate.
  static std::vector<std::string> TlsOptions(const std::string& Tls, const std::string& Cert = GoodCert) {
    if (Tls.empty()) return {};
    return {"--tls", Tls, "--cert", Cert + ".pem", "--key", Cert + ".key"};
  }

  TmMailer Mailer(int Port, TSecTransfer Mode) const {
    TmMailer m = MakeStarterMailer(ProgramDir());
    m.SetHost("127.0.0.1");
    m.SetPort(Port);
    m.SetSecureTransfer(Mode);
    m.SetHeloName(MailHeloName);
    m.SetFrom("Test", "backup@example.org");
    m.SetRecipients({"admin@example.org"});
    m.SetSubject("Report");
    m.AddToBody("hello");
    return m;
  }

  TFields Meta(size_t I = 0) const {
    auto msgs = StoredMessages(MailDir());
    if (I >= msgs.size()) return {};
    return ParseFields(ReadFileBytes(msgs[I] + ".meta"));
  }
  TFields Parsed(const std::string& File) const { return ParseFields(RunTool({DebianPython, Script, "parse", File})); }

  static std::string ErrorSummary(const TmMailer& M) {
    std::string s;
    for (const auto& e : M.Errors()) s += std::to_string(static_cast<int>(e.ErrType)) + ": " + e.ErrMsg + "\n";
    return s;
  }

  ScopedTempDir Work;
  static inline ScopedTempDir* CaDir = nullptr;
  static inline TTestCa* Ca = nullptr;
  static inline std::string GoodCert, WrongCert;
};

TEST_F(MailerTest, SecurityModesAgainstWhatTheServerOffers) {
  struct Case {
    const char* ServerTls;
    TSecTransfer Mode;
    bool Delivered;
    const char* Tls;  // as the server saw it
  } cases[] = {
      {"", TSecTransfer::stNone, true, "0"},
      {"starttls", TSecTransfer::stNone, true, "0"},
      {"starttls", TSecTransfer::stExplicit, true, "1"},
      {"", TSecTransfer::stExplicit, true, "0"},
      {"starttls", TSecTransfer::stRequired, true, "1"},
      {"", TSecTransfer::stRequired, false, ""},
      {"implicit", TSecTransfer::stImplicit, true, "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ServerTls) + " mode " + std::to_string(static_cast<int>(c.Mode)));
    fs::remove_all(MailDir());
    fs::create_directories(MailDir());
    TSmtpTestServer server(Script, MailDir(), TlsOptions(c.ServerTls));
    TmMailer m = Mailer(server.Port(), c.Mode);
    EXPECT_EQ(m.Send(), c.Delivered) << ErrorSummary(m);
    ASSERT_EQ(StoredMessages(MailDir()).size(), c.Delivered ? 1u : 0u);
    if (c.Delivered) {
      TFields meta = Meta();
      EXPECT_EQ(OneOf(meta, "tls"), c.Tls);
      EXPECT_EQ(OneOf(meta, "helo"), "Arcavo");
      EXPECT_EQ(OneOf(meta, "auth_mech"), "");
      EXPECT_EQ(AllOf(meta, "rcpt"), std::vector<std::string>{"admin@example.org"});
    } else {
      ASSERT_EQ(m.Errors().size(), 1u);
      EXPECT_EQ(m.Errors()[0].ErrType, TSendErrorType::seSmtp);
    }
  }
}

TEST_F(MailerTest, CertificateThatCannotBeVerifiedIsRefused) {
  struct Case {
    const char* Name;
    const char* ServerTls;
    TSecTransfer Mode;
    bool WrongHost;
    bool RootFile;
  } cases[] = {
      {"other host name, STARTTLS", "starttls", TSecTransfer::stRequired, true, true},
      {"other host name, implicit", "implicit", TSecTransfer::stImplicit, true, true},
      {"other host name, STARTTLS if offered", "starttls", TSecTransfer::stExplicit, true, true},
      {"root not trusted", "implicit", TSecTransfer::stImplicit, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (!c.RootFile) fs::remove(ProgramDir() + "/arcavoroot.pem");
    TSmtpTestServer server(Script, MailDir(), TlsOptions(c.ServerTls, c.WrongHost ? WrongCert : GoodCert));
    TmMailer m = Mailer(server.Port(), c.Mode);
    EXPECT_FALSE(m.Send());
    ASSERT_FALSE(m.Errors().empty());
    EXPECT_EQ(m.Errors()[0].ErrType, TSendErrorType::seSmtp);
    EXPECT_TRUE(StoredMessages(MailDir()).empty());
  }
}

TEST_F(MailerTest, AuthenticationAndItsProtocolLog) {
  struct Case {
    const char* Mechs;
    const char* Pass;
    bool Delivered;
    const char* Mech;  // as the server saw it
  } cases[] = {
      {"PLAIN", Password, true, "PLAIN"},
      {"LOGIN", Password, true, "LOGIN"},
      {"PLAIN,LOGIN", "wrong-one", false, ""},
      {"PLAIN,LOGIN", "", true, ""},  // a user without password: no AUTH at all
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Mechs) + " / " + c.Pass);
    fs::remove_all(MailDir());
    fs::create_directories(MailDir());
    const std::string log = Work / "AvSmtp.log";
    fs::remove(log);
    TSmtpTestServer server(Script, MailDir(), {"--user", User, "--password", Password, "--mechs", c.Mechs});
    TmMailer m = Mailer(server.Port(), TSecTransfer::stNone);
    m.SetUserId(User);
    m.SetPassword(c.Pass);
    m.SetLogname(log);
    m.SetWriteLogFile(true);
    EXPECT_EQ(m.Send(), c.Delivered) << ErrorSummary(m);
    ASSERT_EQ(StoredMessages(MailDir()).size(), c.Delivered ? 1u : 0u);
    if (c.Delivered) {
      EXPECT_EQ(OneOf(Meta(), "auth_mech"), c.Mech);
    } else {
      ASSERT_EQ(m.Errors().size(), 1u);
      EXPECT_EQ(m.Errors()[0].ErrType, TSendErrorType::seSmtp);
      EXPECT_EQ(m.Errors()[0].ErrMsg, "Authentication Failed");
    }

    const std::string text = ReadFileBytes(log);
    EXPECT_NE(text.find("C: EHLO Arcavo"), std::string::npos) << text;
    EXPECT_NE(text.find("S: 250"), std::string::npos) << text;
    if (*c.Mech) {
      EXPECT_NE(text.find(std::string("C: AUTH ") + c.Mech), std::string::npos) << text;
    }
    if (!*c.Pass) {
      EXPECT_EQ(text.find("C: AUTH"), std::string::npos) << text;
      continue;
    }
    for (const std::string& secret :
         {std::string(c.Pass), Base64(c.Pass), Base64(std::string("\0", 1) + User + std::string("\0", 1) + c.Pass),
          Base64(User)})
      EXPECT_EQ(text.find(secret), std::string::npos) << secret << "\n" << text;
  }
}

TEST_F(MailerTest, ClientCertificateIsOfferedAndAnUnusableKeyIsNoSecureSession) {
  const std::string client = Ca->Issue("arcavo-client", "DNS:arcavo-client", true);
  fs::copy_file(client + ".pem", ProgramDir() + "/arcavo.crt");
  // The key is kept encrypted with the mailer's key password.
  RunTool({"/usr/bin/openssl", "pkey", "-in", client + ".key", "-out", ProgramDir() + "/arcavo.key", "-aes256",
           "-passout", std::string("pass:") + MailKeyPassword});
  std::vector<std::string> options = TlsOptions("implicit");
  options.insert(options.end(), {"--client-ca", Ca->RootFile()});
  TSmtpTestServer server(Script, MailDir(), options);
  {
    TmMailer m = Mailer(server.Port(), TSecTransfer::stImplicit);
    EXPECT_TRUE(m.Send()) << ErrorSummary(m);
    EXPECT_EQ(OneOf(Meta(), "client"), "arcavo-client");
  }

  WriteFileBytes(ProgramDir() + "/arcavo.key", "-----BEGIN ENCRYPTED PRIVATE KEY-----\ndamaged\n");
  const std::string log = Work / "AvSmtp.log";
  TmMailer m = Mailer(server.Port(), TSecTransfer::stImplicit);
  m.SetLogname(log);
  m.SetWriteLogFile(true);
  EXPECT_FALSE(m.Send());
  ASSERT_EQ(m.Errors().size(), 1u) << ErrorSummary(m);
  EXPECT_EQ(m.Errors()[0].ErrType, TSendErrorType::seNoSecure);
  EXPECT_EQ(m.Errors()[0].ErrMsg, "Error creating SSL session.");
  EXPECT_EQ(StoredMessages(MailDir()).size(), 1u);
  EXPECT_NE(ReadFileBytes(log).find(" Error creating SSL session."), std::string::npos);
}

TEST_F(MailerTest, RefusedRecipientIsReportedWhileTheOthersGetTheMail) {
  TSmtpTestServer server(Script, MailDir(), {"--refuse", "refuse"});
  TmMailer m = Mailer(server.Port(), TSecTransfer::stNone);
  m.SetRecipients({"first@example.org", "refuse.me@example.org", "Last One <last@example.org>"});
  m.SetContinueOnFailedRecipient(true);
  EXPECT_FALSE(m.Send());
  ASSERT_EQ(m.Errors().size(), 1u) << ErrorSummary(m);
  EXPECT_EQ(m.Errors()[0].ErrType, TSendErrorType::seFailedRecipient);
  EXPECT_EQ(m.Errors()[0].ErrMsg, "5.1.1 Mailbox unavailable: refuse.me@example.org");
  ASSERT_EQ(StoredMessages(MailDir()).size(), 1u);
  EXPECT_EQ(AllOf(Meta(), "rcpt"), (std::vector<std::string>{"first@example.org", "last@example.org"}));

  // Without continuing, the refusal stops the mail.
  m.SetContinueOnFailedRecipient(false);
  EXPECT_FALSE(m.Send());
  ASSERT_FALSE(m.Errors().empty());
  EXPECT_EQ(m.Errors()[0].ErrType, TSendErrorType::seFailedRecipient);
  EXPECT_EQ(StoredMessages(MailDir()).size(), 1u);
}

TEST_F(MailerTest, UnreachableServerIsAnErrorNotAnException) {
  int port;
  {
    TSmtpTestServer server(Script, MailDir(), {});
    port = server.Port();
  }  // the port is closed again
  TmMailer m = Mailer(port, TSecTransfer::stNone);
  EXPECT_FALSE(m.Send());
  ASSERT_EQ(m.Errors().size(), 1u);
  EXPECT_EQ(m.Errors()[0].ErrType, TSendErrorType::seSmtp);
  EXPECT_FALSE(m.Errors()[0].ErrMsg.empty());
}

TEST_F(MailerTest, ContentTypes) {
  struct Case {
    TContentType Type;
    bool Html;
    const char* ContentType;
    const char* Charset;
  } cases[] = {
      {TContentType::ctUtf8, false, "text/plain", "utf-8"},
      {TContentType::ctAscii, false, "text/plain", "iso-8859-1"},
      {TContentType::ctHtml, true, "multipart/alternative", "None"},
      {TContentType::ctHtml, false, "text/plain", "iso-8859-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.Type)) + (c.Html ? " html" : ""));
    TmMailer m = Mailer(25, TSecTransfer::stNone);
    m.SetContentType(c.Type);
    m.SetBody({"Grüße aus Köln"});
    if (c.Html) m.SetHTMLBody({"<p>Grüße</p>"});
    const std::string file = Work / "typed.eml";
    ASSERT_TRUE(m.SaveToFile(file));
    TFields f = Parsed(file);
    EXPECT_EQ(OneOf(f, "content_type"), c.ContentType);
    EXPECT_EQ(OneOf(f, "charset"), c.Charset);
    EXPECT_EQ(AllOf(f, "body"), std::vector<std::string>{"Grüße aus Köln"});
  }
}

TEST_F(MailerTest, SavedMessageHasAttachmentsAndReplacedHeaders) {
  WriteFileBytes(Work / "report.pdf", "%PDF-1.4\n");
  WriteFileBytes(Work / "notes", "Zeile mit Ümlaut\n");
  WriteFileBytes(Work / "data.bin", std::string("\0\1\2", 3));
  TmMailer m = Mailer(25, TSecTransfer::stNone);
  m.AddAttachment(Work / "report.pdf");
  m.AddAttachment(Work / "notes|text/plain");
  m.AddAttachment(Work / "data.bin|octet-stream");
  m.AddExtraHeader("X-Run", "1");
  m.AddExtraHeader("x-run", "2");
  const std::string file = Work / "saved.eml";
  ASSERT_TRUE(m.SaveToFile(file));

  const std::string text = ReadFileBytes(file);
  EXPECT_EQ(text.find("X-Run: 1"), std::string::npos);
  EXPECT_NE(text.find("X-Run: 2") == std::string::npos ? text.find("x-run: 2") : 0, std::string::npos);
  for (size_t p = text.find('\n'); p != std::string::npos; p = text.find('\n', p + 1))
    ASSERT_EQ(text[p - 1], '\r') << "bare line feed at " << p;

  TFields f = Parsed(file);
  EXPECT_EQ(AllOf(f, "attachment"), (std::vector<std::string>{"report.pdf|application/pdf", "notes|text/plain",
                                                              "data.bin|application/octet-stream"}));
  EXPECT_EQ(AllOf(f, "body"), std::vector<std::string>{"hello"});

  m.AddAttachment(Work / "missing.txt");
  EXPECT_FALSE(m.SaveToFile(Work / "other.eml"));
}

TEST_F(MailerTest, ErrorReportArrivesAsComposed) {
  struct Case {
    const char* Sender;
    const char* FromName;
    const char* FromAddr;
  } cases[] = {
      {"Backup Büro", "Backup Büro", "admin@example.org"},  // a name: the reply address sends
      {"backup@example.org", "AvStarter", "backup@example.org"},
  };
  TSmtpTestServer server(Script, MailDir(), {});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Sender);
    TMailData d = DefaultMailData();
    d.SMTP = "127.0.0.1";
    d.Port = server.Port();
    d.Sender = c.Sender;
    d.ReplyTo = "admin@example.org";
    d.Recipients = "ops@example.org,\"Night Shift <night@example.org>\"";
    d.Subject = "Fehlerbericht über Größe";
    d.Enabled = true;
    TErrorReport report;
    report.ErrorCount = 2;
    report.UserAgent = "AvStarter 6.0.0";
    report.LogFolder = Work.Path() + "/";
    report.LogLines = {"Daily 13.12.2026 07:00", "  ==> /home/u/a.buj", "  *** Fehler: Datei nicht gefunden",
                       "  *** second error"};
    TmMailer m = MakeStarterMailer(ProgramDir());
    ASSERT_TRUE(SendErrorMail(m, d, report)) << ErrorSummary(m);
  }
  auto msgs = StoredMessages(MailDir());
  ASSERT_EQ(msgs.size(), 2u);
  for (size_t i = 0; i < msgs.size(); ++i) {
    const auto& c = cases[i];
    TFields meta = Meta(i);
    EXPECT_EQ(OneOf(meta, "helo"), "Arcavo");
    EXPECT_EQ(OneOf(meta, "mail_from"), c.FromAddr);
    EXPECT_EQ(AllOf(meta, "rcpt"), (std::vector<std::string>{"ops@example.org", "night@example.org"}));
    TFields f = Parsed(msgs[i] + ".eml");
    EXPECT_EQ(OneOf(f, "from_name"), c.FromName);
    EXPECT_EQ(OneOf(f, "from_addr"), c.FromAddr);
    EXPECT_EQ(OneOf(f, "sender"), c.FromAddr);
    EXPECT_EQ(OneOf(f, "reply-to"), "admin@example.org");
    EXPECT_EQ(OneOf(f, "user-agent"), "AvStarter 6.0.0");
    EXPECT_EQ(OneOf(f, "subject"), "Fehlerbericht über Größe");
    EXPECT_EQ(OneOf(f, "charset"), "utf-8");
    EXPECT_EQ(OneOf(f, "content-transfer-encoding"), "8bit");
    EXPECT_EQ(AllOf(f, "body"),
              (std::vector<std::string>{"AvStarter error report - 2 errors:", "", "Daily 13.12.2026 07:00",
                                        "  ==> /home/u/a.buj", "  *** Fehler: Datei nicht gefunden",
                                        "  *** second error"}));
  }
  // The protocol log was not asked for.
  EXPECT_FALSE(fs::exists(Work / "AvSmtp.log"));
}

TEST_F(MailerTest, NoReportWithoutErrorsOrWhenDisabled) {
  TSmtpTestServer server(Script, MailDir(), {});
  TMailData d = DefaultMailData();
  d.SMTP = "127.0.0.1";
  d.Port = server.Port();
  d.Recipients = "ops@example.org";
  d.WriteLog = true;
  TErrorReport report;
  report.LogFolder = Work.Path() + "/";
  report.ErrorCount = 0;
  d.Enabled = true;
  TmMailer m = MakeStarterMailer(ProgramDir());
  EXPECT_FALSE(SendErrorMail(m, d, report));
  report.ErrorCount = 1;
  d.Enabled = false;
  EXPECT_FALSE(SendErrorMail(m, d, report));
  EXPECT_TRUE(StoredMessages(MailDir()).empty());

  d.Enabled = true;
  EXPECT_TRUE(SendErrorMail(m, d, report));
  EXPECT_EQ(StoredMessages(MailDir()).size(), 1u);
  EXPECT_TRUE(fs::exists(Work / "AvSmtp.log"));
  EXPECT_FALSE(m.WriteLogFile());
}

}  // namespace
