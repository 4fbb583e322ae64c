// The window's query: questions from the driver thread are answered on the
// GUI thread, status reports are coalesced, and a driver waiting for an
// answer is released when the window goes away.
#include "restore/ui/GuiRestoreQuery.h"

#include "support/ui/WidgetDriving.h"
#include "common/ui/StatusWindow.h"
#include "restore/ui/PasswordDialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QWidget>

#include <atomic>
#include <thread>

namespace {
// The window is declared first, so it exists before status and query take its address and is
// destroyed after them. Its title is the one that the query's dialogs are expected to carry.
struct QueryFixture : ::testing::Test {
  QWidget window;
  TStatusWindow status{&window};
  TGuiRestoreQuery query{&window, status};
  QueryFixture() { window.setWindowTitle("Restore files from backup"); }
};

void TypePassword(QWidget* Dialog, const QString& Text, const char* Button) {
  Dialog->findChild<QLineEdit*>("edPassword")->setText(Text);
  Dialog->findChild<QPushButton*>(Button)->click();
}
}  // namespace

// Answers are used in the order the questions arrive: Yes for Confirm, the script for the password
// dialog, and Ok for Information. Each call blocks the driver thread until the GUI thread has
// answered it. The questions can only be shown while the main thread is waiting in WaitFor.
TEST_F(QueryFixture, DriverWaitsForAnswersGivenOnTheGuiThread) {
  TModalAnswers answers;
  answers.Yes();
  answers.Expect([](QWidget* d) {
    EXPECT_FALSE(d->findChild<QPushButton*>("btSkip")->isVisible());
    EXPECT_EQ(d->windowTitle(), "Restore files from backup");
    TypePassword(d, QString::fromUtf8("gehéim"), "btOK");
  });
  answers.Ok();
  std::atomic<bool> done{false};
  bool confirmed = false;
  TPasswordAnswer password;
  std::thread driver([&] {
    confirmed = query.Confirm("Destination directory not found - create?");
    TPasswordRequest r;
    r.Prompt = "To restore encrypted file:\r\n/b/x.enc\r\nrequires a password!";
    password = query.Password(r);
    query.Information("2 of 2 files restored");
    done = true;
  });
  ASSERT_TRUE(WaitFor([&] { return done.load(); }));
  driver.join();
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(password.Result, prOK);
  // The password comes back as the UTF-8 bytes of the typed text.
  EXPECT_EQ(password.Password.Bytes(), "geh\xc3\xa9im");
  ASSERT_EQ(answers.Seen.size(), 3);
  EXPECT_TRUE(answers.Seen[0].contains("Destination directory not found - create?"));
  // Line breaks of the engine's texts reach the dialog as plain newlines.
  EXPECT_TRUE(answers.Seen[1].contains("To restore encrypted file:\n/b/x.enc\nrequires a password!"));
  EXPECT_TRUE(answers.Seen[2].contains("2 of 2 files restored"));
}

// The driver sends 1001 file names and progress values, then 250, before the GUI thread processes
// a single event. One processEvents then emits each signal once, with the last value: 250 clamped
// to 100, and "/src/file1000".
TEST_F(QueryFixture, StatusReportsAreCoalescedAndKeepTheirOrder) {
  QSignalSpy progress(&query, &TGuiRestoreQuery::ProgressChanged);
  QSignalSpy file(&query, &TGuiRestoreQuery::CurrentFileChanged);
  QSignalSpy running(&query, &TGuiRestoreQuery::RunningStateChanged);
  std::thread driver([&] {
    query.RunningChanged(true);
    for (int i = 0; i <= 1000; ++i) {
      query.CurrentFile("/src/file" + std::to_string(i));
      query.Progress(i % 101);
    }
    query.Progress(250);  // clamped
  });
  driver.join();
  // Nothing has been processed yet: a thousand reports give one update.
  QCoreApplication::processEvents();
  ASSERT_EQ(running.count(), 1);
  EXPECT_TRUE(running[0][0].toBool());
  ASSERT_EQ(progress.count(), 1);
  EXPECT_EQ(progress[0][0].toInt(), 100);
  ASSERT_EQ(file.count(), 1);
  EXPECT_EQ(file[0][0].toString(), "/src/file1000");

  // The status noted before a run ends is shown before the end.
  QList<QString> order;
  // These handlers are connected only after the first batch, so they record just the end of the
  // run. The counter line has to arrive before "idle".
  QObject::connect(&query, &TGuiRestoreQuery::CounterChanged, [&](const QString& t) { order << "counter " + t; });
  QObject::connect(&query, &TGuiRestoreQuery::RunningStateChanged, [&](bool r) { order << (r ? "running" : "idle"); });
  std::thread end([&] {
    query.CounterLine("5 files restored");
    query.RunningChanged(false);
  });
  end.join();
  QCoreApplication::processEvents();
  EXPECT_EQ(order, (QList<QString>{"counter 5 files restored", "idle"}));
}

// Confirm blocks, and because the GUI thread only sleeps, the result stays -1. Shutdown has to
// release the driver with false. The qWait afterwards lets any queued question run, so that the
// test can confirm none was shown.
TEST_F(QueryFixture, ShutdownReleasesAWaitingDriverWithoutAnAnswer) {
  TModalAnswers answers;
  std::atomic<int> result{-1};
  std::thread driver([&] { result = query.Confirm("Destination directory not empty - start restore anyway?") ? 1 : 0; });
  // The GUI thread does not process events: the question cannot be shown.
  QThread::msleep(100);
  EXPECT_EQ(result.load(), -1);
  query.Shutdown();
  driver.join();
  EXPECT_EQ(result.load(), 0);
  // The abandoned question is never shown, and later calls answer at once.
  QTest::qWait(50);
  TPasswordAnswer a = query.Password(TPasswordRequest());
  EXPECT_EQ(a.Result, prCancel);
  EXPECT_TRUE(answers.Seen.isEmpty());
}

// Each result starts at the opposite of its expected value, so the checks also catch a call that
// left its result untouched. Unattended mode answers without any dialog, even when skipping is
// allowed, and it marks the status as stopped.
TEST_F(QueryFixture, UnattendedAnswersNoAndCancelAndStopsScans) {
  TModalAnswers answers;
  query.SetUnattended(true);
  std::atomic<bool> done{false};
  bool confirmed = true;
  TConfirmResult cancel = crYes;
  TPasswordAnswer password;
  password.Result = prOK;
  std::thread driver([&] {
    confirmed = query.Confirm("Destination directory not found - create?");
    cancel = query.ConfirmCancel("question");
    TPasswordRequest r;
    r.AllowSkip = true;
    password = query.Password(r);
    query.Error("an error nobody sees");
    done = true;
  });
  ASSERT_TRUE(WaitFor([&] { return done.load(); }));
  driver.join();
  EXPECT_FALSE(confirmed);
  EXPECT_EQ(cancel, crCancel);
  EXPECT_EQ(password.Result, prCancel);
  EXPECT_TRUE(query.StatusStopped());
  QTest::qWait(50);
  EXPECT_TRUE(answers.Seen.isEmpty());
}

// On the GUI thread, CounterLine emits at once with no event processing. Password shows its dialog
// synchronously, and Skip gives prSkip with an empty password.
TEST_F(QueryFixture, CallsOnTheGuiThreadRunAtOnce) {
  TModalAnswers answers;
  answers.Expect([](QWidget* d) { TypePassword(d, "", "btSkip"); });
  QSignalSpy counter(&query, &TGuiRestoreQuery::CounterChanged);
  query.CounterLine("1 file selected");
  EXPECT_EQ(counter.count(), 1);
  TPasswordRequest r;
  r.Prompt = "The zip archive \"*.zip\" \r\nhas encrypted filenames";
  r.AllowSkip = true;
  const TPasswordAnswer a = query.Password(r);
  EXPECT_EQ(a.Result, prSkip);
  EXPECT_TRUE(a.Password.Empty());
}

// Two scripts are queued for two Execute calls. OK with an empty field returns prOK, and Escape
// returns prCancel. Either way the "old" bytes passed in are replaced by an empty password, and
// the field is cleared afterwards.
TEST(PasswordDialog, ResultsAndTheFieldIsClearedAfterwards) {
  TPasswordDialog dialog;
  TModalAnswers answers;
  // OK with an empty field is a valid answer: an empty password.
  answers.Expect([](QWidget* d) { d->findChild<QPushButton*>("btOK")->click(); });
  answers.Expect([](QWidget* d) {
    d->findChild<QLineEdit*>("edPassword")->setText("typed");
    QTest::keyClick(d, Qt::Key_Escape);
  });
  TSecretBytes pw("old");
  EXPECT_EQ(dialog.Execute("t", "p", false, pw), prOK);
  EXPECT_TRUE(pw.Empty());
  pw = TSecretBytes("old");
  EXPECT_EQ(dialog.Execute("t", "p", true, pw), prCancel);
  EXPECT_TRUE(pw.Empty());
  EXPECT_TRUE(dialog.findChild<QLineEdit*>("edPassword")->text().isEmpty());
  EXPECT_EQ(dialog.findChild<QLineEdit*>("edPassword")->echoMode(), QLineEdit::Password);
}

// The driver posts a text every 5 ms, at most 2000 times, until StatusStopped reports the stop.
// Clicking btCancel on the GUI thread has to reach the driver's loop. After StatusClose, the qWait
// lets the window be hidden before the last check.
TEST_F(QueryFixture, CancelInTheStatusWindowReachesTheScanningDriver) {
  std::atomic<bool> stopped{false}, done{false};
  std::thread driver([&] {
    query.StatusShow("Scanning directories", "/backup", true);
    for (int i = 0; i < 2000 && !query.StatusStopped(); ++i) {
      query.StatusText("/backup/dir" + std::to_string(i));
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    stopped = query.StatusStopped();
    query.StatusClose();
    done = true;
  });
  ASSERT_TRUE(WaitFor([&] { return status.isVisible(); }, 5000));
  EXPECT_EQ(status.windowTitle(), "Scanning directories");
  QPushButton* cancel = status.findChild<QPushButton*>("btCancel");
  ASSERT_NE(cancel, nullptr);
  cancel->click();
  ASSERT_TRUE(WaitFor([&] { return done.load(); }, 5000));
  driver.join();
  EXPECT_TRUE(stopped.load());
  QTest::qWait(20);
  EXPECT_FALSE(status.isVisible());
}
