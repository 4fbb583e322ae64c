#pragma once
// Finding a dialog's widgets by object name, as the window tests do.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QWidget>

// The child named Name; a missing one fails the test and gives null.
template <class T>
T* Child(QWidget* Parent, const char* Name) {
  T* w = Parent->findChild<T*>(Name);
  EXPECT_NE(w, nullptr) << Name;
  return w;
}

// Clicks the push button named Name.
inline void Click(QWidget* Dialog, const char* Name) {
  if (auto* b = Child<QPushButton>(Dialog, Name)) QTest::mouseClick(b, Qt::LeftButton);
}
