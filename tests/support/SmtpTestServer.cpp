/*
 * Starts helper processes for the mailer tests with posix_spawn and reads their standard output
 * through a pipe. RunTool runs a command to completion and throws on a nonzero exit. TTestCa uses
 * it to drive openssl into a root certificate and leaf certificates signed by it. TSmtpTestServer
 * keeps a server process alive from its constructor to its destructor, and the field helpers read
 * the key=value text kept for each stored message.
 */
#include "support/SmtpTestServer.h"

#include "support/FixtureFiles.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

extern char** environ;

namespace {

// Spawns Argv with standard output on a pipe; returns the pid, Out the read end.
pid_t SpawnWithOutput(const std::vector<std::string>& Argv, int& Out) {
  // Both ends are close-on-exec. The dup2 onto descriptor 1 gives the child a copy without that
  // flag, so the child keeps only its standard output.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  std::vector<char*> args;
  for (const auto& a : Argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn does not search PATH, so Argv[0] must be a full path to the program.
  int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // The parent drops its write end here, so the reader sees end of file once the child has closed
  // its output.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    throw std::runtime_error("cannot start " + Argv[0]);
  }
  Out = fds[0];
  return pid;
}

std::string ReadAll(int Fd) {
  std::string out;
  char buf[4096];
  // Reads until end of file or a read error. A child that never closes its output keeps this loop
  // waiting.
  for (ssize_t n; (n = read(Fd, buf, sizeof buf)) > 0;) out.append(buf, n);
  return out;
}

}  // namespace

std::string RunTool(const std::vector<std::string>& Argv) {
  int out = -1;
  pid_t pid = SpawnWithOutput(Argv, out);
  // All output is read before waitpid, so a child that fills the pipe is not left waiting for a
  // reader.
  std::string text = ReadAll(out);
  close(out);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(Argv[0] + " " + Argv[1] + " failed");
  return text;
}

TTestCa::TTestCa(std::string Dir) : FDir(std::move(Dir)), FRoot(FDir + "/ca.pem") {
  // The root is valid for two days, and its key is written unencrypted beside it as ca.key.
  RunTool({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
           "-nodes", "-keyout", FDir + "/ca.key", "-out", FRoot, "-days", "2", "-subj", "/CN=Arcavo Test Root",
           "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
}

std::string TTestCa::Issue(const std::string& Name, const std::string& AltNames, bool Client) const {
  const std::string base = FDir + "/" + Name;
  RunTool({"/usr/bin/openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
           "-keyout", base + ".key", "-out", base + ".csr", "-subj", "/CN=" + Name});
  // The extension file sets the alternative names and marks the certificate as a non-CA for server
  // or client use. The signing step's -CAcreateserial makes the serial file on first use.
  WriteFileBytes(base + ".ext", "subjectAltName=" + AltNames +
                                    "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=" +
                                    (Client ? "clientAuth" : "serverAuth") + "\n");
  RunTool({"/usr/bin/openssl", "x509", "-req", "-in", base + ".csr", "-CA", FRoot, "-CAkey", FDir + "/ca.key",
           "-CAcreateserial", "-out", base + ".pem", "-days", "2", "-extfile", base + ".ext"});
  return base;
}

TSmtpTestServer::TSmtpTestServer(const std::string& Script, const std::string& MailDir,
                                 const std::vector<std::string>& Options) {
  std::vector<std::string> argv{DebianPython, Script, "serve", MailDir};
  argv.insert(argv.end(), Options.begin(), Options.end());
  int out = -1;
  FPid = SpawnWithOutput(argv, out);
  // The server prints its port once it listens; reading blocks until then
  // (or returns nothing when the server died).
  std::string line;
  char c;
  while (read(out, &c, 1) == 1 && c != '\n') line += c;
  close(out);
  // A server that died gives an empty or different line and is stopped and reaped before the
  // throw. A line "PORT 2525" yields port 2525.
  if (line.rfind("PORT ", 0) != 0) {
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
    throw std::runtime_error("SMTP test server did not start: " + line);
  }
  FPort = std::stoi(line.substr(5));
}

TSmtpTestServer::~TSmtpTestServer() {
  kill(FPid, SIGTERM);
  waitpid(FPid, nullptr, 0);
}

TFields ParseFields(const std::string& Text) {
  TFields fields;
  size_t start = 0;
  while (start < Text.size()) {
    size_t nl = Text.find('\n', start);
    // The last line needs no newline. A trailing newline ends the loop with start equal to the
    // size.
    std::string line = Text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    size_t eq = line.find('=');
    // Splits at the first '=', so "to=a=b" gives key "to" and value "a=b". Lines without '=' are
    // dropped.
    if (eq != std::string::npos) fields.emplace(line.substr(0, eq), line.substr(eq + 1));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return fields;
}

std::vector<std::string> AllOf(const TFields& Fields, const std::string& Key) {
  std::vector<std::string> out;
  auto [b, e] = Fields.equal_range(Key);
  for (auto it = b; it != e; ++it) out.push_back(it->second);
  return out;
}

std::string OneOf(const TFields& Fields, const std::string& Key) {
  auto it = Fields.find(Key);
  return it == Fields.end() ? "" : it->second;
}

std::vector<std::string> StoredMessages(const std::string& MailDir) {
  std::vector<std::string> out;
  // Counting stops at the first missing msg-N.eml, so numbering must run from 1 without gaps. The
  // returned paths lack the extension.
  for (int i = 1; std::filesystem::exists(MailDir + "/msg-" + std::to_string(i) + ".eml"); ++i)
    out.push_back(MailDir + "/msg-" + std::to_string(i));
  return out;
}
