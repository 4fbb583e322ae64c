/*
 * Tests TRangeEdit. SetValue clamps into [min, max] unless min equals max, and stepping stays in
 * range. On losing focus, an out-of-range typed value either raises a message and takes the focus
 * back (range check on) or is clamped silently (check off). Host places the edit in a shown,
 * active window beside a second line edit, so focus changes are real.
 */
#include "common/ui/RangeEdit.h"
#include "support/ui/ModalAnswers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {
struct ClampCase {
  int Min, Max, Set, Expected;
};

// A window holding the field and a second control to move the focus to.
struct Host {
  QWidget Window;
  // Both children are owned by Window and freed with it.
  TRangeEdit* Edit = new TRangeEdit(&Window);
  QLineEdit* Other = new QLineEdit(&Window);
  explicit Host(int Min, int Max, bool Check) {
    auto* layout = new QVBoxLayout(&Window);
    layout->addWidget(Edit);
    layout->addWidget(Other);
    Edit->SetMinValue(Min);
    Edit->SetMaxValue(Max);
    Edit->SetRangeCheck(Check);
    // Starting at Min keeps the initial text in range.
    Edit->SetValue(Min);
    Window.show();
    Window.activateWindow();
    // Key clicks and focus changes need an active window.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&Window));
  }
  void Type(const QString& Text) {
    Edit->setFocus(Qt::TabFocusReason);
    // Selecting all makes the typed text replace the current value instead of extending it.
    Edit->selectAll();
    QTest::keyClicks(Edit, Text);
  }
};

QString LabelTexts(QWidget* Dialog) {
  QString all;
  for (auto* label : Dialog->findChildren<QLabel*>()) all += label->text();
  return all;
}
}  // namespace

TEST(RangeEdit, SettingAValueClampsUnlessMinEqualsMax) {
  const ClampCase cases[] = {
      {1, 10, 20, 10}, {1, 10, -5, 1}, {1, 10, 7, 7}, {0, 0, 12345, 12345}, {5, 5, -3, -3},
  };
  for (const ClampCase& c : cases) {
    TRangeEdit edit;
    edit.SetMinValue(c.Min);
    edit.SetMaxValue(c.Max);
    edit.SetValue(c.Set);
    EXPECT_EQ(edit.Value(), c.Expected) << c.Min << ".." << c.Max << " set " << c.Set;
  }
}

TEST(RangeEdit, StepsStayInsideTheRange) {
  TRangeEdit edit;
  edit.SetMinValue(1);
  edit.SetMaxValue(3);
  edit.SetValue(3);
  // Stepping up at 3 stays at 3; stepping -10 from 3 would give -7 and is clamped to 1.
  edit.stepBy(1);
  EXPECT_EQ(edit.Value(), 3);
  edit.stepBy(-10);
  EXPECT_EQ(edit.Value(), 1);
}

TEST(RangeEdit, LeavingWithAValueOutOfRangeReportsItAndKeepsTheFocus) {
  TModalAnswers Modal;
  Host host(1, 10, true);
  host.Type("50");
  EXPECT_EQ(host.Edit->Value(), 50);  // typing is not clamped

  QString message;
  // The handler collects every label text of the message window and closes it.
  Modal.Expect([&](QWidget* dlg) {
    message = LabelTexts(dlg);
    dlg->close();
  });
  host.Other->setFocus(Qt::TabFocusReason);
  // Without a window manager the window may stay inactive: the field must be
  // its focus widget again.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !message.isEmpty() && host.Window.focusWidget() == host.Edit; }, 15000));
  EXPECT_TRUE(message.contains("Value out of range (1 .. 10)")) << message.toStdString();
  // Reporting the range does not clamp: the typed 50 is kept.
  EXPECT_EQ(host.Edit->Value(), 50);

  // A value in range leaves without a word.
  host.Type("4");
  host.Other->setFocus(Qt::TabFocusReason);
  QTest::qWait(50);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(host.Other->hasFocus());
  EXPECT_EQ(host.Edit->Value(), 4);
}

TEST(RangeEdit, WithoutRangeCheckLeavingClampsSilently) {
  Host host(1, 10, false);
  host.Type("50");
  host.Other->setFocus(Qt::TabFocusReason);
  QTest::qWait(50);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(host.Other->hasFocus());
  // Leaving clamps 50 to Max 10, and the shown text follows.
  EXPECT_EQ(host.Edit->Value(), 10);
  EXPECT_EQ(host.Edit->text(), "10");
}
