// avrestore-cli's exit status and message for inputs that must not end as
// a success: damaged encrypted files, missing passwords, missing selections,
// hostile names; and zip archives of other origin that must open.
#include "common/fs/FileUtils.h"
#include "support/EncFixture.h"
#include "support/GzFixture.h"
#include "support/TestEnv.h"
#include "support/ZipFixture.h"
#include "../common/NobodyChild.h"
#include "restore/CliFixture.h"
#include "restore/CliOnTerminal.h"
#include "restore/ZipTestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool PathExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Offset of the last data byte of an archive's first entry (for an AES
// entry: the end of its authentication code).
size_t LastDataByte(const std::string& zip) {
  auto get16 = [&](size_t at) {
    return static_cast<size_t>(static_cast<uint8_t>(zip[at]) | static_cast<uint8_t>(zip[at + 1]) << 8);
  };
  const size_t csize = get16(18) | get16(20) << 16;
  return 30 + get16(26) + get16(28) + csize - 1;
}

TZipFixtureEntry AesEntry(const std::string& name, const std::string& data, const std::string& password) {
  TZipFixtureEntry e = Entry(name, data);
  e.Password = password;
  return e;
}

class ExitStatusTest : public TCliFixture {
public:
  // Runs a peer's command (zip) in src.
  void PeerZip(const std::string& command) {
    ASSERT_EQ(std::system(("cd " + Quote(src) + " && (" + command + ") >/dev/null").c_str()), 0) << command;
  }
};

struct TCase {
  const char* name;
  std::function<void(ExitStatusTest&)> setup;
  std::string args;  // SOURCE relative to src, options; "{pw}" is the password file
  int exit;
  const char* fragment;  // in the output (stdout and stderr)
  std::function<void(ExitStatusTest&)> check = nullptr;
};

TEST_F(ExitStatusTest, ExitStatusAndMessagePerInput) {
  const std::string aesZip = ZipFixtureBytes({AesEntry("s.txt", "secret", "pw")});
  const TCase cases[] = {
      // Encrypted files that fail their authentication code with the right
      // password are damaged: no second question, an error.
      {"damaged .enc, right password",
       [](ExitStatusTest& t) {
         WriteEncFile(t.src + "/d.txt.enc", "pw", "delta");
         std::string b = ReadFileBytes(t.src + "/d.txt.enc");
         b.back() ^= 1;
         WriteFileBytes(t.src + "/d.txt.enc", b);
       },
       "--password-file {pw} .", 1, "Corrupt file (-> Decrypt)"},
      {"damaged AES entry, right password",
       [&aesZip](ExitStatusTest& t) {
         std::string b = aesZip;
         b[LastDataByte(b)] ^= 1;
         WriteFileBytes(t.src + "/a.zip", b);
       },
       "--password-file {pw} a.zip", 1, "Corrupt file (-> Zip)"},
      // Files left encrypted for lack of a password are not restored.
      {"no password for .enc", [](ExitStatusTest& t) { WriteEncFile(t.src + "/c.enc", "pw", "c"); }, ".", 1,
       "No password: the file was not restored"},
      {"wrong password in the file",
       [](ExitStatusTest& t) {
         WriteEncFile(t.src + "/c.enc", "pw", "c");
         WriteFileBytes(t.tmp / "pw", "nope\n");
       },
       "--password-file {pw} .", 1, "No password: the file was not restored"},
      {"empty first line of --password-file",
       [](ExitStatusTest& t) {
         WriteEncFile(t.src + "/c.enc", "pw", "c");
         WriteFileBytes(t.tmp / "pw", "\npw\n");
       },
       "--password-file {pw} .", 2, "is empty",
       [](ExitStatusTest& t) { EXPECT_FALSE(PathExists(t.dst + "/c.enc")); }},
      // What was asked for and is not there.
      {"--select of a missing file", [](ExitStatusTest& t) { WriteFileBytes(t.src + "/a.txt", "a"); },
       "--select nothere .", 1, "File not found"},
      {"one failing --select file",
       [](ExitStatusTest& t) {
         TGzFixtureOptions bad;
         bad.CrcXor = 1;
         WriteGzFile(t.src + "/d.txt.gz", "delta", bad);
       },
       "--gz --select d.txt.gz .", 1, "Error - "},
      {"misspelled folder inside an archive",
       [](ExitStatusTest& t) { WriteZipFixture(t.src + "/a.zip", {Entry("dir/x.txt", "x")}); },
       "a.zip/dri", 1, "Directory \"dri\" not found!"},
      {"zip entry x/ holding data",
       [](ExitStatusTest& t) { WriteZipFixture(t.src + "/a.zip", {Entry("x/", "data")}); }, "a.zip", 1,
       "Could not extract file (-> Zip)"},
      // A name cannot start lines of its own on the terminal.
      {"name with a line end and an escape sequence",
       [](ExitStatusTest& t) {
         TGzFixtureOptions bad;
         bad.CrcXor = 1;
         WriteGzFile(t.src + "/bad\x1b[2J\n  *** fake.gz", "x", bad);
       },
       "--gz .", 1, "bad\\x1b[2J\\x0a  *** fake",
       [](ExitStatusTest& t) {
         EXPECT_EQ(t.err.find('\x1b'), std::string::npos) << t.err;
         // The log, kept where AvRestore keeps it, likewise.
         const std::string log =
             ReadFileBytes(std::string(std::getenv("XDG_CONFIG_HOME")) + "/Arcavo6/avrestore-cli.log");
         EXPECT_NE(log.find("bad\\x1b[2J\\x0a  *** fake"), std::string::npos) << log;
         EXPECT_EQ(log.find("\n  *** fake"), std::string::npos) << log;
       }},
      // Archives of other origin open.
      {"archive with a comment",
       [](ExitStatusTest& t) {
         TZipFixtureOptions o;
         o.Comment = "made elsewhere";
         WriteZipFixture(t.src + "/a.zip", {Entry("x.txt", "x")}, o);
       },
       "a.zip", 0, "1 of 1 files restored", [](ExitStatusTest& t) { EXPECT_EQ(ReadFileBytes(t.dst + "/x.txt"), "x"); }},
      {"archive with padding behind it",
       [](ExitStatusTest& t) {
         WriteFileBytes(t.src + "/a.zip", ZipFixtureBytes({Entry("x.txt", "x")}) + std::string(300, '\0'));
       },
       "a.zip", 0, "1 of 1 files restored", [](ExitStatusTest& t) { EXPECT_EQ(ReadFileBytes(t.dst + "/x.txt"), "x"); }},
      {"archive named .jar",
       [](ExitStatusTest& t) { t.PeerZip("echo jar >x.txt && zip -q ../a.jar x.txt && mv ../a.jar . && rm x.txt"); },
       "a.jar", 0, "1 of 1 files restored",
       [](ExitStatusTest& t) { EXPECT_EQ(ReadFileBytes(t.dst + "/x.txt"), "jar\n"); }},
      {"self-extracting file (a program in front of the archive)",
       [](ExitStatusTest& t) {
         WriteFileBytes(t.src + "/setup.bin",
                        "#!/bin/sh\necho unpacking\nexit 0\n" + ZipFixtureBytes({Entry("x.txt", "sfx")}));
       },
       "setup.bin", 0, "1 of 1 files restored",
       [](ExitStatusTest& t) { EXPECT_EQ(ReadFileBytes(t.dst + "/x.txt"), "sfx"); }},
      // The traditional zip encryption, as zip -e writes it.
      {"ZipCrypto entry with the password",
       [](ExitStatusTest& t) { t.PeerZip("echo plain text >x.txt && zip -q -e -P pw z.zip x.txt && rm x.txt"); },
       "--password-file {pw} z.zip", 0, "1 of 1 files restored",
       [](ExitStatusTest& t) { EXPECT_EQ(ReadFileBytes(t.dst + "/x.txt"), "plain text\n"); }},
      {"ZipCrypto entry written to a pipe (check byte from the time)",
       [](ExitStatusTest& t) { t.PeerZip("echo piped | zip -q -e -P pw - - >z.zip"); },
       "--password-file {pw} z.zip", 0, "1 of 1 files restored",
       [](ExitStatusTest& t) { EXPECT_EQ(ReadFileBytes(t.dst + "/-"), "piped\n"); }},
      {"ZipCrypto entry without password",
       [](ExitStatusTest& t) { t.PeerZip("echo plain >x.txt && zip -q -e -P pw z.zip x.txt && rm x.txt"); }, "z.zip",
       1, "No password: the file was not restored"},
      {"ZipCrypto entry, wrong password",
       [](ExitStatusTest& t) {
         t.PeerZip("echo plain >x.txt && zip -q -e -P other z.zip x.txt && rm x.txt");
       },
       "--password-file {pw} z.zip", 1, "No password: the file was not restored",
       [](ExitStatusTest& t) { EXPECT_FALSE(PathExists(t.dst + "/x.txt")); }},
      // Encrypted names are read with the password given.
      {"encrypted entry names",
       [](ExitStatusTest& t) {
         TZipFixtureEntry e = AesEntry("00000001", "named", "pw");
         e.EncryptedName = "dir/real.txt";
         WriteZipFixture(t.src + "/n.zip", {e});
       },
       "--password-file {pw} n.zip", 0, "1 of 1 files restored",
       [](ExitStatusTest& t) {
         EXPECT_EQ(ReadFileBytes(t.dst + "/dir/real.txt"), "named");
         EXPECT_FALSE(PathExists(t.dst + "/00000001"));
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteDirectoryTree(src, true);
    DeleteDirectoryTree(dst, true);
    ForceDirectories(src);
    WriteFileBytes(tmp / "pw", "pw\n");
    c.setup(*this);
    std::string args = c.args;
    if (const size_t at = args.find("{pw}"); at != std::string::npos) args.replace(at, 4, Quote(tmp / "pw"));
    // The last word is the source, relative to src.
    const size_t space = args.rfind(' ');
    const std::string last = args.substr(space == std::string::npos ? 0 : space + 1);
    const std::string source = last == "." ? src : src + "/" + last;
    args = (space == std::string::npos ? std::string() : args.substr(0, space)) + " --yes " + Quote(source) + " " +
           Quote(dst);
    EXPECT_EQ(Run(args), c.exit) << out << err;
    EXPECT_NE((out + err).find(c.fragment), std::string::npos) << out << err;
    if (c.check) c.check(*this);
  }
}

// A source subfolder that cannot be read is an error, not a silent gap.
TEST_F(ExitStatusTest, UnreadableSourceFolderIsAnError) {
  uid_t uid;
  gid_t gid;
  if (!NobodyIds(uid, gid)) GTEST_SKIP() << "no user nobody";
  // Everything the unprivileged run touches lies below an open folder.
  const std::string box = tmp / "box";
  ForceDirectories(box + "/src/locked");
  ForceDirectories(box + "/cfg");
  WriteFileBytes(box + "/src/a.txt", "a");
  WriteFileBytes(box + "/src/locked/b.txt", "b");
  for (const char* d : {"", "/cfg"}) ::chmod((box + d).c_str(), 0777);
  // The program works with absolute paths: the folders above may be passed.
  for (const std::string& up : {TestSandbox(), tmp.Path()}) ::chmod(up.c_str(), 0711);
  ::chmod((box + "/src/locked").c_str(), 0);
  const std::string cmd = "HOME=" + Quote(box) + " XDG_CONFIG_HOME=" + Quote(box + "/cfg") + " TMPDIR=" +
                          Quote(box + "/cfg") + " " + Quote(cli) + " --yes src dst </dev/null >out 2>err";
  const int rc = RunAsNobody(box, [&cmd] {
    const int r = std::system(cmd.c_str());
    return WIFEXITED(r) ? WEXITSTATUS(r) : 99;
  });
  ::chmod((box + "/src/locked").c_str(), 0755);
  err = ReadFileBytes(box + "/err");
  if (rc == 126 || rc == 127) GTEST_SKIP() << "the program cannot be run as nobody here";
  EXPECT_EQ(rc, 1) << err;
  EXPECT_NE(err.find("Error restoring directory: locked"), std::string::npos) << err;
  EXPECT_EQ(ReadFileBytes(box + "/dst/a.txt"), "a");
}

// Ctrl-C and Ctrl-D typed at the terminal's password prompt.
class PromptKeyTest : public ExitStatusTest {
public:
  // A whole-directory restore on a terminal with key typed at the first
  // password prompt: the exit status.
  int RunAndType(char key) {
    TCliOnTerminal run(cli, {"--yes", src, dst});
    if (!run.Started()) return -1;
    EXPECT_TRUE(run.WaitFor("Password", 30)) << run.Screen();
    EXPECT_TRUE(run.Type(key));
    const int status = run.WaitExit(30);
    screen = run.Screen();
    return status;
  }
  std::string screen;
};

TEST_F(PromptKeyTest, CtrlCStopsTheRunCtrlDCancels) {
  // The encrypted file's folder comes first; the later folder must not be
  // restored after Ctrl-C.
  ForceDirectories(src + "/a");
  ForceDirectories(src + "/b");
  WriteEncFile(src + "/a/x.enc", "pw", "x");
  // Many, so that a run going on after the key would restore some.
  for (int i = 0; i < 200; ++i) WriteFileBytes(src + "/b/later" + std::to_string(i), "later");
  EXPECT_EQ(RunAndType('\x03'), 3) << screen;
  EXPECT_FALSE(PathExists(dst + "/b"));
  EXPECT_FALSE(PathExists(dst + "/a/x"));

  // Ctrl-D answers Cancel: the file counts as not restored.
  DeleteDirectoryTree(dst, true);
  EXPECT_EQ(RunAndType('\x04'), 1) << screen;
  EXPECT_NE(screen.find("No password: the file was not restored"), std::string::npos) << screen;
  EXPECT_FALSE(PathExists(dst + "/a/x"));
}

}  // namespace
