#pragma once
// A real SMTP peer for the mailer tests: aiosmtpd on 127.0.0.1 (a free
// port), run by Debian's Python, with a throwaway certificate authority made
// by openssl. The server is ready when its constructor returns and gone when
// its destructor returns.
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

// Debian's interpreter: the first python3 on the PATH may lack aiosmtpd.
inline constexpr const char* DebianPython = "/usr/bin/python3";

// A certificate authority with server certificates it signed (EC keys).
class TTestCa {
public:
  explicit TTestCa(std::string Dir);  // makes ca.pem in Dir; throws on failure
  const std::string& RootFile() const { return FRoot; }
  // Makes Name.pem / Name.key for the subject alternative names (e.g.
  // "DNS:localhost,IP:127.0.0.1"), for a server or a client; returns
  // Dir/Name (without extension).
  std::string Issue(const std::string& Name, const std::string& AltNames, bool Client = false) const;

private:
  std::string FDir, FRoot;
};

// Runs argv, returning its standard output; throws when it fails.
std::string RunTool(const std::vector<std::string>& Argv);

class TSmtpTestServer {
public:
  // Script: tests/support/smtp_test_server.py; Options as the script takes them.
  TSmtpTestServer(const std::string& Script, const std::string& MailDir, const std::vector<std::string>& Options);
  ~TSmtpTestServer();
  TSmtpTestServer(const TSmtpTestServer&) = delete;
  TSmtpTestServer& operator=(const TSmtpTestServer&) = delete;
  int Port() const { return FPort; }

private:
  pid_t FPid = -1;
  int FPort = 0;
};

// key=value lines as a multimap (body lines and recipients repeat).
using TFields = std::multimap<std::string, std::string>;
TFields ParseFields(const std::string& Text);
std::vector<std::string> AllOf(const TFields& Fields, const std::string& Key);
std::string OneOf(const TFields& Fields, const std::string& Key);  // "" when absent

// The messages the server stored in MailDir: msg-1, msg-2, ... (without extension).
std::vector<std::string> StoredMessages(const std::string& MailDir);
