#pragma once
// Driving the dialogs from a test: widgets by name, clicks, and what a
// message window shows. Modal dialogs are answered with WhenModal.
#include "support/ui/WhenModal.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

// Every text a message window shows.
inline QString ShownTexts(const QWidget* Window) {
  QStringList texts;
  for (const QLabel* l : Window->findChildren<QLabel*>()) texts << l->text();
  for (const QTextEdit* e : Window->findChildren<QTextEdit*>()) texts << e->toPlainText();
  for (const QPlainTextEdit* e : Window->findChildren<QPlainTextEdit*>()) texts << e->toPlainText();
  return texts.join('\n');
}

// Closes a message window the way its close box does.
inline void CloseWindow(QWidget* Window) {
  if (auto* d = qobject_cast<QDialog*>(Window))
    d->reject();
  else
    Window->close();
}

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
