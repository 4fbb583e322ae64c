#pragma once
// Answers the next message window from inside its modal loop: Action runs
// once the window is visible. A window still open three seconds after the
// action is closed with -1 and the test fails, so a wrong answer never
// hangs the run.
#include "common/ui/ShowMessageDlg.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <functional>

class MessageAnswer {
public:
  explicit MessageAnswer(std::function<void(TShowMsgDialog*)> Action) : FAction(std::move(Action)) {
    FClock.start();
    FPoll.setInterval(5);
    QObject::connect(&FPoll, &QTimer::timeout, [this] { Poll(); });
    FPoll.start();
  }
  ~MessageAnswer() { FPoll.stop(); }
  bool Answered() const { return FAnswered; }

private:
  void Poll() {
    TShowMsgDialog* shown = ShownMessageWindow();
    if (!FAnswered) {
      if (shown && shown->isVisible()) {
        FAnswered = true;
        FDialog = shown;
        FClock.restart();
        FAction(shown);
      } else if (FClock.elapsed() > 5000) {
        FPoll.stop();
        ADD_FAILURE() << "no message window appeared";
      }
      return;
    }
    if (!FDialog || !FDialog->isVisible()) {
      FPoll.stop();
    } else if (FClock.elapsed() > 3000) {
      ADD_FAILURE() << "the message window did not close";
      FDialog->done(-1);
    }
  }

  std::function<void(TShowMsgDialog*)> FAction;
  QTimer FPoll;
  QElapsedTimer FClock;
  QPointer<TShowMsgDialog> FDialog;
  bool FAnswered = false;
};
