#pragma once
// Helpers of the AvRestore window tests: waiting with event processing,
// answering modal dialogs (TModalAnswers).
#include "support/ui/ModalAnswers.h"

#include <QElapsedTimer>
#include <QTest>

#include <functional>
#include <ostream>

// Readable failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

// Processes events until Pred holds or Ms have passed; Pred's last value.
inline bool WaitFor(const std::function<bool()>& Pred, int Ms = 15000) {
  QElapsedTimer t;
  t.start();
  while (!Pred()) {
    if (t.elapsed() > Ms) return false;
    QTest::qWait(5);
  }
  return true;
}
