// Message windows on a real display (the common_ui_tests_xvfb test runs
// these under Xvfb): they appear, are drawn, leave a screenshot and close.
#include "common/ui/FormHelpers.h"
#include "common/ui/ShowMessageDlg.h"
#include "support/ui/ModalAnswers.h"
#include "support/ui/Screenshot.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

void RequireRealDisplay() {
  if (QGuiApplication::platformName() == "offscreen") GTEST_SKIP() << "needs a display; run by the _xvfb test";
}

// Shows Type, checks it is on screen, saves its picture, then closes it by
// clicking Button (a key for a window without buttons).
int ShowOnScreen(TMsgDialogType Type, const char* Button, const QString& Shot) {
  TModalAnswers answer;
  answer.ExpectOf<TShowMsgDialog>([&](TShowMsgDialog* d) {
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
    SaveScreenshot(d, Shot);
    const QFileInfo file(ScreenshotPath(Shot));
    EXPECT_TRUE(file.exists()) << file.filePath().toStdString();
    EXPECT_GT(file.size(), 0);
    if (Button)
      QTest::mouseClick(d->findChild<QPushButton*>(Button), Qt::LeftButton);
    else
      QTest::keyClick(d->findChild<QLabel*>("stInfo"), Qt::Key_Space);
  });
  const int result = ShowMessageWindow(DefaultMsgPos,
                                       "The backup directory could not be read.\r\n"
                                       "Check that the drive is connected and try again.",
                                       0, dmActiveForm, mbYes, Type);
  EXPECT_TRUE(answer.Answered());
  return result;
}

}  // namespace

TEST(RealWindowMessage, ShowsDrawsAndClosesByClick) {
  RequireRealDisplay();
  EXPECT_EQ(ShowOnScreen(mdtError, "btClose", "message-error"), mrCancel);
  EXPECT_EQ(ShowOnScreen(mdtConfirm, "btCenter", "message-confirm"), mrYes);
  EXPECT_EQ(ShowOnScreen(mdtConfirmYesNo, "btCenter", "message-yes-no-cancel"), mrNo);
  EXPECT_EQ(ShowOnScreen(mdtCustom, nullptr, "message-field-help"), mrCancel);
  ApplyStyle(true);
  EXPECT_EQ(ShowOnScreen(mdtWarning, "btClose", "message-warning-dark"), mrCancel);
  ApplyStyle(false);
}
