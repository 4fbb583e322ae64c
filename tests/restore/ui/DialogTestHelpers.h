#pragma once
// Driving the dialogs from a test: widgets by name and clicks. Modal
// dialogs are answered, and their texts read, with TModalAnswers.
#include "support/ui/ModalAnswers.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

template <class T>
T* Child(const QWidget* Window, const char* Name) {
  T* w = Window->findChild<T*>(Name);
  EXPECT_NE(w, nullptr) << Name;
  return w;
}

// Clicks a button; check boxes and radio buttons on their indicator, which
// stays inside the click area however wide the control is laid out.
inline void Click(const QWidget* Window, const char* Name) {
  auto* b = Child<QAbstractButton>(Window, Name);
  if (!b) return;
  EXPECT_TRUE(b->isVisible() && b->isEnabled()) << Name;
  if (b->isCheckable() && !b->inherits("QPushButton"))
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
  else
    QTest::mouseClick(b, Qt::LeftButton);
}
