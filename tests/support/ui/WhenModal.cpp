/*
 * Polls every 10 ms through single-shot timers for the first active modal widget that is not
 * Outer. It hands that widget to the answer once. The test fails if the widget stays visible, or
 * if none appears within TimeoutMs.
 */
#include "support/ui/WhenModal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {
void Poll(std::shared_ptr<std::function<void(QWidget*)>> Answer, QPointer<QWidget> Outer, bool HadOuter,
          std::shared_ptr<QElapsedTimer> Clock, int TimeoutMs) {
  QWidget* modal = QApplication::activeModalWidget();
  // With Outer given, a modal equal to it is passed over, and so is every modal once Outer is
  // destroyed, until the timeout. Without Outer, any modal counts.
  if (modal && (!HadOuter || (Outer && modal != Outer.data()))) {
    QPointer<QWidget> answered(modal);
    (*Answer)(modal);
    // A failed expectation must not leave the test waiting on the dialog.
    if (answered && answered->isVisible()) {
      ADD_FAILURE() << "the answer left the dialog open";
      if (auto* dlg = qobject_cast<QDialog*>(answered.data())) dlg->reject();
      else answered->close();
    }
    return;
  }
  if (Clock->elapsed() > TimeoutMs) {
    ADD_FAILURE() << "no modal dialog appeared";
    return;
  }
  // The answer and the clock are held by shared_ptr, so each rescheduled timer copies pointers
  // rather than the callback.
  QTimer::singleShot(10, [=] { Poll(Answer, Outer, HadOuter, Clock, TimeoutMs); });
}
}  // namespace

void WhenModal(std::function<void(QWidget*)> Answer, QWidget* Outer, int TimeoutMs) {
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  auto answer = std::make_shared<std::function<void(QWidget*)>>(std::move(Answer));
  QPointer<QWidget> outer(Outer);
  const bool hadOuter = Outer != nullptr;
  QTimer::singleShot(0, [=] { Poll(answer, outer, hadOuter, clock, TimeoutMs); });
}
