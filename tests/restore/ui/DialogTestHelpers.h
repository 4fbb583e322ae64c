#pragma once
// Driving modal dialogs from a test: a step runs from the event loop once a
// modal window (other than the one given) is active.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <functional>

// Runs Step with the active modal window once there is one other than
// Below. When none appears, the test fails and the topmost modal window is
// closed so the run does not hang.
inline void OnModal(std::function<void(QWidget*)> Step, QWidget* Below = nullptr, int Tries = 300) {
  QTimer::singleShot(10, [Step, Below, Tries] {
    QWidget* w = QApplication::activeModalWidget();
    if (w && w != Below) {
      Step(w);
    } else if (Tries > 0) {
      OnModal(Step, Below, Tries - 1);
    } else {
      ADD_FAILURE() << "no modal window appeared";
      if (w) w->close();
    }
  });
}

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
