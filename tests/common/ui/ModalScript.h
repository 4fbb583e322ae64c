#pragma once
// Drives modal windows from inside their event loops: each step waits for a
// modal window its matcher accepts, then acts on it once. A step still
// waiting after ten seconds, or a last window still open five seconds after
// its action, fails the test and the window is closed, so nothing hangs.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>

class TModalScript {
public:
  using TMatch = std::function<bool(QWidget*)>;
  using TAct = std::function<void(QWidget*)>;

  TModalScript() {
    FClock.start();
    FTimer.setInterval(10);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
    FTimer.start();
  }
  ~TModalScript() { EXPECT_TRUE(FSteps.empty()) << FSteps.size() << " modal step(s) never came"; }
  TModalScript(const TModalScript&) = delete;
  TModalScript& operator=(const TModalScript&) = delete;

  void Add(TMatch Match, TAct Act) { FSteps.push_back({std::move(Match), std::move(Act)}); }

  // The next message window (any modal window but the one named Except):
  // its texts go to Texts, then "Yes"/"No" is clicked, or it is closed.
  void Answer(bool Yes, QStringList* Texts = nullptr, const char* Except = "ShowTextDialog") {
    Add([Except](QWidget* w) { return w->objectName() != Except; },
        [Yes, Texts](QWidget* w) {
          if (Texts) {
            QStringList all;
            for (QLabel* l : w->findChildren<QLabel*>())
              if (!l->text().isEmpty()) all << l->text();
            *Texts << all.join('\n');
          }
          const QString want = Yes ? "Yes" : "No";
          for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
            if (b->isVisible() && b->text().remove('&') == want) {
              b->click();
              return;
            }
          }
          if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
          else w->close();
        });
  }

  bool Done() const { return FSteps.empty(); }

private:
  void Poll() {
    QWidget* w = QApplication::activeModalWidget();
    if (FSteps.empty()) {
      // The last window acted on should have closed by now.
      if (FLast && FLast->isVisible() && FClock.elapsed() > 5000) {
        ADD_FAILURE() << FLast->metaObject()->className() << " still open after the script";
        if (auto* d = qobject_cast<QDialog*>(FLast.data())) d->done(QDialog::Rejected);
        FLast = nullptr;
      }
      return;
    }
    if (FClock.elapsed() > 10000) {
      // A step that never comes must not hang the run.
      ADD_FAILURE() << "modal window not answered; active: " << (w ? w->metaObject()->className() : "none");
      FSteps.clear();
      if (auto* d = qobject_cast<QDialog*>(w)) d->done(QDialog::Rejected);
      return;
    }
    if (!w || !w->isVisible() || !FSteps.front().Match(w)) return;
    auto act = std::move(FSteps.front().Act);
    FSteps.pop_front();
    FLast = w;
    FClock.restart();
    // Acted on outside the timer's handler, so a modal window the action
    // opens can be answered by the next step.
    QTimer::singleShot(0, [act, pw = QPointer<QWidget>(w)] {
      if (pw) act(pw);
    });
  }

  struct TStep {
    TMatch Match;
    TAct Act;
  };
  std::deque<TStep> FSteps;
  QTimer FTimer;
  QElapsedTimer FClock;
  QPointer<QWidget> FLast;
};
