#pragma once
// Driving windows from a test: widgets by name, clicks, typing, waiting
// with event processing. Modal windows are answered, and their texts read,
// with TModalAnswers.
#include "support/ui/ModalAnswers.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

template <class T>
T* Child(const QWidget* Window, const char* Name) {
  T* w = Window->findChild<T*>(Name);
  EXPECT_NE(w, nullptr) << Name;
  return w;
}

// Clicks a button; check boxes and radio buttons on their indicator.
inline void Click(const QWidget* Window, const char* Name) {
  auto* b = Child<QAbstractButton>(Window, Name);
  if (!b) return;
  EXPECT_TRUE(b->isVisible() && b->isEnabled()) << Name;
  if (b->isCheckable() && !b->inherits("QPushButton"))
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
  else
    QTest::mouseClick(b, Qt::LeftButton);
}

// Replaces the text of the field Name by typing.
inline void TypeInto(const QWidget* Window, const char* Name, const QString& Text) {
  if (auto* e = Child<QLineEdit>(Window, Name)) {
    e->clear();
    QTest::keyClicks(e, Text);
  }
}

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
