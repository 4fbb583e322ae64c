/*
 * Tests the terminal front end of the restore program. Without a terminal it answers questions
 * from --yes, takes passwords only from the file password and writes messages to plain
 * descriptors. On a pseudo-terminal it asks questions, reads passwords without echo and draws a
 * progress line. TCapture pipes stand in for the descriptors when there is no terminal. The
 * fixture drives a pseudo-terminal from its master side, typing while the query blocks on a helper
 * thread.
 */
#include "restore/app/TerminalQuery.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {
// Output of one descriptor, collected through a pipe.
class TCapture {
public:
  // The read end is non-blocking, so Text returns whatever has been written so far without waiting
  // for the writer to close.
  TCapture() {
    EXPECT_EQ(pipe2(FFds, O_CLOEXEC), 0);
    fcntl(FFds[0], F_SETFL, O_NONBLOCK);
  }
  ~TCapture() {
    close(FFds[0]);
    close(FFds[1]);
  }
  int Fd() const { return FFds[1]; }
  // FText keeps earlier reads, so each call returns all output since construction, not just the
  // new part.
  std::string Text() {
    char buf[4096];
    ssize_t n;
    while ((n = read(FFds[0], buf, sizeof buf)) > 0) FText.append(buf, static_cast<size_t>(n));
    return FText;
  }

private:
  int FFds[2];
  std::string FText;
};

TPasswordRequest Request(const std::string& file, bool allowSkip, bool afterFailure) {
  TPasswordRequest r;
  r.Prompt = "To restore encrypted file:\r\n" + file + "\r\nrequires a password!";
  r.FileName = file;
  r.AllowSkip = allowSkip;
  // AfterFailure marks that a password for this file was already refused.
  r.AfterFailure = afterFailure;
  return r;
}

struct TNoTerminal {
  TCapture In, Out, Err;
  // Pipes are not terminals and TtyPath cannot be opened, so the query finds no terminal to ask.
  TTerminalQueryOptions Options(bool yes = false, bool quiet = false) {
    TTerminalQueryOptions o;
    o.Yes = yes;
    o.Quiet = quiet;
    o.InputFd = In.Fd();  // a pipe: no terminal
    o.OutFd = Out.Fd();
    o.ErrFd = Err.Fd();
    o.TtyPath = "/nonexistent/tty";
    return o;
  }
};
}  // namespace

TEST(TerminalQuery, QuestionsWithoutTerminal) {
  TNoTerminal t;
  TTerminalQuery no(t.Options());
  // With no terminal the answer is No even when the default is Yes, and the reason goes to the
  // error output.
  EXPECT_FALSE(no.Confirm("Destination directory not found - create?", true));
  EXPECT_EQ(no.ConfirmCancel("Associate?"), crCancel);
  EXPECT_NE(t.Err.Text().find("Destination directory not found - create? No (no terminal; --yes answers Yes)"),
            std::string::npos);

  TTerminalQuery yes(t.Options(true));
  EXPECT_TRUE(yes.Confirm("Destination directory not empty - start restore anyway?", false));
  EXPECT_EQ(yes.ConfirmCancel("Associate?"), crYes);
  // Progress is not shown when the output is not a terminal.
  EXPECT_FALSE(yes.ShowsProgress());
}

TEST(TerminalQuery, PasswordsWithoutTerminal) {
  TNoTerminal t;
  auto options = t.Options();
  options.HasFilePassword = true;
  options.FilePassword = TSecretBytes(std::string("s3cret"));
  TTerminalQuery q(std::move(options));

  TPasswordAnswer a = q.Password(Request("/b/a.enc", true, false));
  EXPECT_EQ(a.Result, prOK);
  EXPECT_EQ(a.Password.Bytes(), "s3cret");
  // The file's password failed for this file: nobody else can answer.
  EXPECT_EQ(q.Password(Request("/b/a.enc", true, true)).Result, prSkip);
  EXPECT_EQ(q.Password(Request("/b/a.enc", false, true)).Result, prCancel);
  // The next file is tried with it again.
  EXPECT_EQ(q.Password(Request("/b/c.enc", true, false)).Result, prOK);
  // The password never appears in the messages.
  EXPECT_EQ(t.Err.Text().find("s3cret"), std::string::npos);
  EXPECT_NE(t.Err.Text().find("No password for \"/b/a.enc\" (no terminal): skipped"), std::string::npos);

  TTerminalQuery none(t.Options(true));  // --yes does not answer passwords
  // With no password available, the answer is Skip, or Cancel where Skip is not offered.
  EXPECT_EQ(none.Password(Request("/b/a.enc", true, false)).Result, prSkip);
  EXPECT_EQ(none.Password(Request("/b/a.enc", false, false)).Result, prCancel);
}

TEST(TerminalQuery, MessagesAndQuiet) {
  TNoTerminal t;
  TTerminalQuery q(t.Options());
  q.CurrentFile("/t/a.txt");
  q.Progress(50);
  q.CounterLine("1 file restored");
  q.Information("3 of 3 files restored");
  q.Error("File\r\n\"/b/x.zip\"\r\nnot found!");
  q.ErrorListSummary("1 files copied - 1 errors", {"Error restoring file: /b/y", "   Could not open file"});
  // Information goes to the output. Errors and the error list go to the error output, with \r\n
  // turned into \n. The current file and progress are not written to a pipe.
  EXPECT_EQ(t.Out.Text(), "3 of 3 files restored\n");
  EXPECT_EQ(t.Err.Text(),
            "File\n\"/b/x.zip\"\nnot found!\n1 files copied - 1 errors\nError restoring file: /b/y\n"
            "   Could not open file\n");  // no progress line on a pipe
  EXPECT_TRUE(q.ErrorsShown());
  EXPECT_FALSE(q.OpenFile("/t/a.txt"));

  TNoTerminal t2;
  // Quiet drops information but still writes errors.
  TTerminalQuery quiet(t2.Options(false, true));
  quiet.Information("3 of 3 files restored");
  quiet.Error("broken");
  EXPECT_EQ(t2.Out.Text(), "");
  EXPECT_EQ(t2.Err.Text(), "broken\n");

  TRestorePreview p;
  p.Title = "Files selected for restore";
  p.BaseDir = "/b";
  // A line starting with '*' is a folder with its file count, and with psOnlyNotEmpty a folder
  // with 0 files is left out. The '|' between fields becomes two spaces, so "*./" with 1 prints as
  // "./  (1 file)".
  p.Lines = {{"*./", 1}, {" a.txt|01/05/2024 10:00:00|3 B", 0}, {"*./empty/", 0}};
  p.Summary = "1 file totaling 3 B";
  p.Show = psOnlyNotEmpty;
  quiet.ShowPreview(p);  // asked for, so shown even when quiet
  EXPECT_EQ(t2.Out.Text(),
            "Files selected for restore\n/b\n./  (1 file)\n   a.txt  01/05/2024 10:00:00  3 B\n1 file totaling 3 B\n");
}

TEST(TerminalQuery, StopRequest) {
  TNoTerminal t;
  TTerminalQuery q(t.Options());
  q.StatusShow("Scanning directories", "/b", true);
  EXPECT_FALSE(q.StatusStopped());
  q.RequestStop();
  EXPECT_TRUE(q.StatusStopped());
  q.StatusShow("Scanning directories", "/b", true);  // a new scan starts unstopped
  EXPECT_FALSE(q.StatusStopped());
}

TEST(TerminalQuery, ReadPasswordFile) {
  ScopedTempDir dir;
  struct Case {
    std::string content, password;
  };
  // An empty first line is refused: an empty password would keep files
  // encrypted and call them restored.
  const Case cases[] = {{"secret\nsecond line\n", "secret"}, {"secret\r\n", "secret"}, {"no line end", "no line end"},
                        {"", ""}, {"\n", ""}, {"\r\nsecret\n", ""}, {"pass word with blanks \n", "pass word with blanks "}};
  for (const auto& c : cases) {
    WriteFileBytes(dir / "pw", c.content);
    TSecretBytes pw;
    std::string error;
    // Only the first line is the password, with a trailing \r removed and blanks kept. The result
    // is true exactly when a password was read.
    EXPECT_EQ(ReadPasswordFile(dir / "pw", pw, error), !c.password.empty()) << c.content;
    EXPECT_EQ(pw.Bytes(), c.password);
    if (c.password.empty()) {
      EXPECT_NE(error.find("is empty"), std::string::npos) << error;
    }
  }
  TSecretBytes pw;
  std::string error;
  EXPECT_FALSE(ReadPasswordFile(dir / "missing", pw, error));
  // The error for a missing file names its path.
  EXPECT_NE(error.find(dir / "missing"), std::string::npos);
}

// A pseudo-terminal stands in for the user's terminal.
class TerminalQueryPty : public ::testing::Test {
protected:
  void SetUp() override {
    // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling terminal.
    FMaster = posix_openpt(O_RDWR | O_NOCTTY);
    // Skipping in SetUp also skips the test body. TearDown still runs and closes only the
    // descriptors that were opened.
    if (FMaster < 0 || grantpt(FMaster) != 0 || unlockpt(FMaster) != 0) GTEST_SKIP() << "no pseudo-terminals here";
    FSlaveName = ptsname(FMaster);
    FSlave = open(FSlaveName.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(FSlave, 0);
  }
  void TearDown() override {
    if (FSlave >= 0) close(FSlave);
    if (FMaster >= 0) close(FMaster);
  }
  // All three descriptors and TtyPath point at the slave, so the query sees a real terminal.
  TTerminalQueryOptions Options() {
    TTerminalQueryOptions o;
    o.InputFd = FSlave;
    o.OutFd = FSlave;
    o.ErrFd = FSlave;
    o.TtyPath = FSlaveName;
    return o;
  }
  // Reads what the terminal shows until it holds marker (or 5 s passed).
  std::string ReadUntil(const std::string& marker) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // FShown keeps everything read so far, so a marker seen earlier returns at once until FShown
    // is cleared.
    while (FShown.find(marker) == std::string::npos && std::chrono::steady_clock::now() < end) {
      pollfd p{FMaster, POLLIN, 0};
      // Short 50 ms polls let the loop keep checking the deadline.
      if (poll(&p, 1, 50) > 0) {
        char buf[1024];
        const ssize_t n = read(FMaster, buf, sizeof buf);
        if (n > 0) FShown.append(buf, static_cast<size_t>(n));
      }
    }
    return FShown;
  }
  // Writing to the master counts as input typed at the slave.
  void Type(const std::string& s) { ASSERT_EQ(write(FMaster, s.data(), s.size()), static_cast<ssize_t>(s.size())); }

  int FMaster = -1, FSlave = -1;
  std::string FSlaveName, FShown;
};

TEST_F(TerminalQueryPty, QuestionsAreAskedOnTheTerminal) {
  TTerminalQuery q(Options());
  bool answer = true;
  // Confirm blocks waiting for input, so it runs on a thread while this thread reads the prompt
  // and types.
  std::thread ask([&] { answer = q.Confirm("Destination directory not found - create?", true); });
  ReadUntil("[Y/n] ");
  Type("maybe\n");  // not an answer: asked again
  ReadUntil("maybe");
  Type("n\n");
  ask.join();
  EXPECT_FALSE(answer);

  std::thread ask2([&] { answer = q.Confirm("Start anyway?", true); });
  ReadUntil("Start anyway? [Y/n] ");
  Type("\n");  // Enter: the default
  ask2.join();
  EXPECT_TRUE(answer);
}

TEST_F(TerminalQueryPty, PasswordIsTypedWithoutEcho) {
  auto options = Options();
  options.HasFilePassword = true;
  options.FilePassword = TSecretBytes(std::string("wrong"));
  TTerminalQuery q(std::move(options));
  // A terminal shows progress.
  EXPECT_TRUE(q.ShowsProgress());
  // The file's password first, the terminal after it failed.
  EXPECT_EQ(q.Password(Request("/b/a.enc", true, false)).Password.Bytes(), "wrong");
  TPasswordAnswer a;
  // After the failure, the password is read from the terminal.
  std::thread ask([&] { a = q.Password(Request("/b/a.enc", true, true)); });
  ReadUntil("Password (");
  ReadUntil("cancels): ");
  Type("Geheim 1\n");
  ask.join();
  EXPECT_EQ(a.Result, prOK);
  EXPECT_EQ(a.Password.Bytes(), "Geheim 1");
  ReadUntil("\n");
  // Echo is off while typing, so the typed password never reaches the master.
  EXPECT_EQ(FShown.find("Geheim"), std::string::npos) << FShown;
  // Echo is back on afterwards.
  termios t{};
  ASSERT_EQ(tcgetattr(FSlave, &t), 0);
  EXPECT_TRUE(t.c_lflag & ECHO);

  // Enter alone skips where Skip is offered; Ctrl-D cancels.
  std::thread skip([&] { a = q.Password(Request("/b/c.enc", true, true)); });
  ReadUntil("/b/c.enc");
  ReadUntil("cancels): ");
  Type("\n");
  skip.join();
  EXPECT_EQ(a.Result, prSkip);
  FShown.clear();
  std::thread cancel([&] { a = q.Password(Request("/b/d.enc", false, true)); });
  ReadUntil("cancels): ");
  // Byte 4 is the terminal's end-of-file character, which the query reads as Cancel.
  Type("\x04");
  cancel.join();
  EXPECT_EQ(a.Result, prCancel);
}

TEST_F(TerminalQueryPty, ProgressLine) {
  TTerminalQuery q(Options());
  // RunningChanged(true) starts the run before any file is reported.
  q.RunningChanged(true);
  q.CurrentFile("/t/docs/report.txt");
  ReadUntil("report.txt");
  // The line starts with \r to overwrite itself, shows the percent padded to three places and ends
  // with ESC [K, which erases the rest of the line.
  EXPECT_NE(FShown.find("\r[  0%] /t/docs/report.txt\x1b[K"), std::string::npos) << FShown;
  q.Information("1 of 1 files restored");
  ReadUntil("1 of 1 files restored\n");
  // The line is cleared before a message.
  EXPECT_NE(FShown.find("\r\x1b[K1 of 1 files restored"), std::string::npos) << FShown;
}
