/*
 * Tests the message window TShowMsgDialog and the functions built on it. The TypeCases table
 * gives, for each dialog type and default button, the caption, the visible buttons with their
 * captions and results, which button is the default and the result that Escape and the close box
 * give. One test checks a prepared, unshown dialog against the table; another shows it modally
 * through ShowMessageWindow and presses each button and key via TModalAnswers. Further tests cover
 * how the wrapper functions map results, empty text, positioning, self-closing timed messages,
 * field help without buttons, the size rule and wrapping of an overlong line.
 */
#include "common/ui/ShowMessageDlg.h"
#include "common/ui/WindowPlacement.h"
#include "support/ui/ModalAnswers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

namespace {

// The tests find widgets by object name: btLeft, btCenter and btClose for buttons, stInfo for the
// text and imgIcon for the icon.
QPushButton* Button(QWidget* d, const char* name) { return d->findChild<QPushButton*>(name); }
QLabel* Info(QWidget* d) { return d->findChild<QLabel*>("stInfo"); }
QLabel* Icon(QWidget* d) { return d->findChild<QLabel*>("imgIcon"); }

// Caption is the expected button text including its '&' shortcut marker; Result is the modal
// result that clicking the button returns.
struct ButtonCase {
  const char* Name;
  const char* Caption;
  int Result;
};

struct TypeCase {
  TMsgDialogType Type;
  TMsgDlgBtn Default;
  const char* Caption;
  std::vector<ButtonCase> Buttons;
  const char* DefaultName;  // nullptr: Enter does nothing
  // The result both Escape and the close box give; it is also what CloseResult() reports.
  int EscResult;
};

// mdtConfirmError's Yes button returns mrOk, not mrYes. For mdtConfirmRetry, mbYes names no shown
// button, so that row has no default and Enter does nothing; with mbNo, mdtConfirm makes btClose
// the default.
const std::vector<TypeCase> TypeCases = {
    {mdtInformation, mbYes, "Information", {{"btClose", "&Close", mrCancel}}, "btClose", mrCancel},
    {mdtWarning, mbYes, "Warning", {{"btClose", "&Close", mrCancel}}, "btClose", mrCancel},
    {mdtError, mbYes, "Error", {{"btClose", "&Close", mrCancel}}, "btClose", mrCancel},
    {mdtConfirm, mbYes, "Confirm", {{"btCenter", "&Yes", mrYes}, {"btClose", "&No", mrNo}}, "btCenter", mrNo},
    {mdtConfirm, mbNo, "Confirm", {{"btCenter", "&Yes", mrYes}, {"btClose", "&No", mrNo}}, "btClose", mrNo},
    {mdtConfirmError, mbYes, "Error", {{"btCenter", "&Yes", mrOk}, {"btClose", "Cancel", mrCancel}}, "btCenter",
     mrCancel},
    {mdtConfirmRetry, mbRetry, "Error", {{"btCenter", "&Retry", mrRetry}, {"btClose", "Cancel", mrCancel}},
     "btCenter", mrCancel},
    {mdtConfirmRetry, mbYes, "Error", {{"btCenter", "&Retry", mrRetry}, {"btClose", "Cancel", mrCancel}}, nullptr,
     mrCancel},
    {mdtConfirmCancel, mbYes, "Confirm", {{"btCenter", "&Yes", mrYes}, {"btClose", "Cancel", mrCancel}}, "btCenter",
     mrCancel},
    {mdtConfirmYesNo, mbYes, "Confirm",
     {{"btLeft", "&Yes", mrYes}, {"btCenter", "&No", mrNo}, {"btClose", "Cancel", mrCancel}}, "btLeft", mrCancel},
    {mdtConfirmYesNo, mbNo, "Confirm",
     {{"btLeft", "&Yes", mrYes}, {"btCenter", "&No", mrNo}, {"btClose", "Cancel", mrCancel}}, "btCenter", mrCancel},
};

// Shows the dialog modally with the row's type and default, runs the action on it and returns the
// result; Answered() confirms a dialog actually appeared.
int RunType(const TypeCase& c, const std::function<void(TShowMsgDialog*)>& action) {
  TModalAnswers answer;
  answer.ExpectOf<TShowMsgDialog>(action);
  const int result = ShowMessageWindow(DefaultMsgPos, "Something happened.", 0, dmActiveForm, c.Default, c.Type);
  EXPECT_TRUE(answer.Answered());
  return result;
}

}  // namespace

// Prepare builds the dialog without showing it, so layout and state can be read directly.
TEST(MessageWindow, EachTypeShowsItsCaptionIconAndButtons) {
  for (const TypeCase& c : TypeCases) {
    SCOPED_TRACE(std::string(c.Caption) + " type " + std::to_string(c.Type) + " default " + std::to_string(c.Default));
    TShowMsgDialog d;
    d.Prepare(DefaultMsgPos, "Something happened.", 0, c.Type, c.Default, dmActiveForm);
    EXPECT_EQ(d.windowTitle().toStdString(), c.Caption);
    // With a zero third argument the dialog runs no timer.
    EXPECT_FALSE(d.RunTimer());
    EXPECT_FALSE(Icon(&d)->isHidden());
    EXPECT_FALSE(Icon(&d)->pixmap().isNull());
    // Keyboard focus is on the stInfo label, which is why the key tests send their keys to it.
    EXPECT_EQ(d.focusWidget(), Info(&d));
    for (const char* name : {"btLeft", "btCenter", "btClose"}) {
      QPushButton* b = Button(&d, name);
      ASSERT_NE(b, nullptr) << name;
      const ButtonCase* expected = nullptr;
      for (const ButtonCase& bc : c.Buttons)
        if (std::string(bc.Name) == name) expected = &bc;
      // A button is visible exactly when the row lists it; the unlisted ones exist but are hidden.
      EXPECT_EQ(!b->isHidden(), expected != nullptr) << name;
      if (expected) EXPECT_EQ(b->text().toStdString(), expected->Caption) << name;
      // A null DefaultName means no button may be marked default.
      EXPECT_EQ(b->isDefault(), c.DefaultName && std::string(c.DefaultName) == name) << name;
    }
    EXPECT_EQ(d.CloseResult(), c.EscResult);
  }
}

// For each row, every button, Escape, the close box, an unrelated key and Enter are each tried in
// a fresh modal run.
TEST(MessageWindow, ButtonsKeysAndCloseBoxGiveTheirResults) {
  for (const TypeCase& c : TypeCases) {
    SCOPED_TRACE(std::string(c.Caption) + " type " + std::to_string(c.Type) + " default " + std::to_string(c.Default));
    for (const ButtonCase& bc : c.Buttons)
      EXPECT_EQ(RunType(c, [&](TShowMsgDialog* d) { QTest::mouseClick(Button(d, bc.Name), Qt::LeftButton); }),
                bc.Result)
          << bc.Name;
    EXPECT_EQ(RunType(c, [](TShowMsgDialog* d) { QTest::keyClick(Info(d), Qt::Key_Escape); }), c.EscResult);
    EXPECT_EQ(RunType(c, [](TShowMsgDialog* d) { d->close(); }), c.EscResult);
    // F11 closes with mrCancel in every row, even where Escape gives mrNo, so an unrelated key is
    // not handled like Escape.
    EXPECT_EQ(RunType(c, [](TShowMsgDialog* d) { QTest::keyClick(Info(d), Qt::Key_F11); }), mrCancel);
    if (c.DefaultName) {
      int expected = -1;
      for (const ButtonCase& bc : c.Buttons)
        if (std::string(bc.Name) == c.DefaultName) expected = bc.Result;
      // Enter returns the result of the row's default button.
      EXPECT_EQ(RunType(c, [](TShowMsgDialog* d) { QTest::keyClick(Info(d), Qt::Key_Return); }), expected);
    } else {
      // With no default button, Enter must leave the window open; done(99) then ends it, and 99
      // coming back proves the test closed it.
      EXPECT_EQ(RunType(c,
                    [](TShowMsgDialog* d) {
                      QTest::keyClick(Info(d), Qt::Key_Return);
                      EXPECT_TRUE(d->isVisible()) << "Enter without a default button closed the window";
                      d->done(99);
                    }),
                99);
    }
  }
}

// Each wrapper is called with the same short text; the case gives the caption its window must
// show, how to answer it and the value returned.
TEST(MessageWindow, OperationsPassTheirTypeAndMapTheResult) {
  struct OpCase {
    const char* Name;
    std::function<int()> Call;
    const char* Caption;
    std::function<void(TShowMsgDialog*)> Answer;
    int Expected;
  };
  const auto click = [](const char* name) {
    return [name](TShowMsgDialog* d) { QTest::mouseClick(Button(d, name), Qt::LeftButton); };
  };
  // Keys go to stInfo, which holds focus.
  const auto key = [](Qt::Key k) { return [k](TShowMsgDialog* d) { QTest::keyClick(Info(d), k); }; };
  const auto closeBox = [](TShowMsgDialog* d) { d->close(); };
  const QPoint at(40, 30);
  const std::vector<OpCase> cases = {
      {"ShowMessageText", [] { return ShowMessageText("m", mdtWarning); }, "Warning", click("btClose"), mrCancel},
      {"ShowErrorText", [] { return ShowErrorText("m"); }, "Error", key(Qt::Key_Return), mrCancel},
      {"ShowErrorAt", [at] { return ShowErrorAt(at, "m"); }, "Error", click("btClose"), mrCancel},
      {"ShowInfoText", [] { return ShowInfoText("m"); }, "Information", key(Qt::Key_Escape), mrCancel},
      {"ShowInfoAt", [at] { return ShowInfoAt(at, "m", dmPrimary); }, "Information", closeBox, mrCancel},
      {"ConfirmText yes", [] { return int(ConfirmText("m")); }, "Confirm", click("btCenter"), 1},
      {"ConfirmText enter", [] { return int(ConfirmText("m")); }, "Confirm", key(Qt::Key_Return), 1},
      {"ConfirmText no", [] { return int(ConfirmText("m")); }, "Confirm", click("btClose"), 0},
      {"ConfirmText esc", [] { return int(ConfirmText("m")); }, "Confirm", key(Qt::Key_Escape), 0},
      {"ConfirmText close box", [] { return int(ConfirmText("m")); }, "Confirm", closeBox, 0},
      {"ConfirmAt default no", [at] { return int(ConfirmAt(at, "m", mbNo)); }, "Confirm", key(Qt::Key_Return), 0},
      {"ConfirmCancelAt yes", [at] { return ConfirmCancelAt(at, "m"); }, "Confirm", click("btLeft"), mrYes},
      {"ConfirmCancelAt no", [at] { return ConfirmCancelAt(at, "m"); }, "Confirm", click("btCenter"), mrNo},
      {"ConfirmCancelAt cancel", [at] { return ConfirmCancelAt(at, "m"); }, "Confirm", click("btClose"), mrCancel},
      {"ConfirmCancelAt esc", [at] { return ConfirmCancelAt(at, "m"); }, "Confirm", key(Qt::Key_Escape), mrCancel},
      {"ConfirmRetryText retry", [] { return int(ConfirmRetryText("m")); }, "Error", click("btCenter"), 1},
      {"ConfirmRetryText cancel", [] { return int(ConfirmRetryText("m")); }, "Error", click("btClose"), 0},
  };
  for (const OpCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TModalAnswers answer;
    answer.ExpectOf<TShowMsgDialog>([&](TShowMsgDialog* d) {
      EXPECT_EQ(d->windowTitle().toStdString(), c.Caption);
      c.Answer(d);
    });
    EXPECT_EQ(c.Call(), c.Expected);
    EXPECT_TRUE(answer.Answered());
  }
}

// No answers are set up here: empty text returns mrNone (or false) without showing any window.
TEST(MessageWindow, EmptyTextShowsNothing) {
  EXPECT_EQ(ShowErrorText(""), mrNone);
  EXPECT_EQ(ShowMessageText("", mdtCustom), mrNone);
  EXPECT_FALSE(ConfirmText(""));
  EXPECT_EQ(ConfirmCancelAt(QPoint(10, 10), ""), mrNone);
  TShowMsgDialog d;
  // Even with a nonzero third argument, Execute with empty text returns mrNone and leaves the
  // dialog hidden.
  EXPECT_EQ(d.Execute(DefaultMsgPos, "", 3, mdtError, mbYes, dmActiveForm), mrNone);
  EXPECT_FALSE(d.isVisible());
}

TEST(MessageWindow, PositionedMessageAppearsAtItsPoint) {
  TModalAnswers answer;
  answer.ExpectOf<TShowMsgDialog>([](TShowMsgDialog* d) {
    // The given point is the top-left of the frame, window border included, not of the client
    // area.
    EXPECT_EQ(d->frameGeometry().topLeft(), QPoint(40, 30));
    d->reject();
  });
  ShowErrorAt(QPoint(40, 30), "m");
}

// Passing 5 to ShowErrorText gives a 5000 ms timer and turns the caption into Information; Close
// stays visible.
TEST(MessageWindow, DelayedErrorClosesItselfAsInformation) {
  // Any key closes it early with Cancel.
  TModalAnswers byKey;
  byKey.ExpectOf<TShowMsgDialog>([](TShowMsgDialog* d) {
    EXPECT_TRUE(d->RunTimer());
    EXPECT_EQ(d->windowTitle(), "Information");
    EXPECT_EQ(d->TimerInterval(), 5000);
    EXPECT_TRUE(d->findChild<QTimer*>("Timer")->isActive());
    EXPECT_FALSE(Button(d, "btClose")->isHidden());
    QTest::keyClick(Info(d), Qt::Key_A);
  });
  EXPECT_EQ(ShowErrorText("Disk full", 5), mrCancel);
  EXPECT_TRUE(byKey.Answered());

  // The timer closes it with Cancel (run early rather than waited for).
  TModalAnswers byTimer;
  // Restarting the timer at 1 ms makes it fire at once inside the dialog's event loop, and the
  // close it causes returns mrCancel.
  byTimer.ExpectOf<TShowMsgDialog>([](TShowMsgDialog* d) { d->findChild<QTimer*>("Timer")->start(1); });
  EXPECT_EQ(ShowInfoText("Done", 5), mrCancel);
  EXPECT_TRUE(byTimer.Answered());
}

// For 100 characters of mdtCustom text the timer is 14000 ms; no button or icon is shown.
TEST(MessageWindow, FieldHelpHasNoButtonsNoIconAndATimeByLength) {
  const QString text(100, u'h');
  TModalAnswers answer;
  answer.ExpectOf<TShowMsgDialog>([](TShowMsgDialog* d) {
    EXPECT_TRUE(d->RunTimer());
    EXPECT_EQ(d->windowTitle(), "Information");
    EXPECT_EQ(d->TimerInterval(), 14000);
    for (const char* name : {"btLeft", "btCenter", "btClose"}) EXPECT_TRUE(Button(d, name)->isHidden()) << name;
    EXPECT_TRUE(Icon(d)->isHidden());
    // Even Enter, which would press a default button, just closes it.
    QTest::keyClick(Info(d), Qt::Key_Return);
  });
  EXPECT_EQ(ShowMessageText(text, mdtCustom), mrCancel);
  EXPECT_TRUE(answer.Answered());
}

// At scale 1, top is 15, left 45 and m 10. An icon-height text (15 + 32 = 47) gives a dialog 47 +
// 30 + 32 = 109 high, and a 224-wide label gives a dialog 30 + 45 + 224 = 299 wide.
TEST(MessageWindow, SizeFollowsTextLinesAndButtons) {
  const QScreen* s = QGuiApplication::primaryScreen();
  const int top = ScaledPixels(15, s), left = ScaledPixels(45, s), m = ScaledPixels(10, s);
  const int iconHeight = ScaledPixels(32, s), buttonHeight = ScaledPixels(32, s);
  const auto expectRule = [&](TShowMsgDialog& d, int textHeight) {
    QLabel* info = Info(&d);
    EXPECT_EQ(info->height(), textHeight);
    EXPECT_EQ(info->geometry().left(), left);
    EXPECT_EQ(info->geometry().top(), top);
    EXPECT_EQ(d.width(), 2 * top + left + info->width());
    EXPECT_EQ(d.height(), textHeight + 3 * m + buttonHeight);
  };

  // Three CR LF lines: three line heights, unless the icon is taller; small
  // and large fonts take each side of that rule.
  for (int pixelSize : {8, 40}) {
    SCOPED_TRACE(pixelSize);
    TShowMsgDialog d;
    QFont font = Info(&d)->font();
    font.setPixelSize(pixelSize);
    Info(&d)->setFont(font);
    // CR LF pairs become single line breaks in the label.
    d.Prepare(DefaultMsgPos, "one\r\ntwo\r\nthree", 0, mdtError, mbYes, dmActiveForm);
    EXPECT_EQ(Info(&d)->text(), "one\ntwo\nthree");
    const QFontMetrics fm(font);
    // Three lines take three font heights plus two leadings; a negative leading counts as zero.
    const int threeLines = 3 * fm.height() + 2 * std::max(0, fm.leading());
    // The text height is the larger of the three lines and top plus icon height; the 8 px and 40
    // px fonts land on opposite sides, as the checks below confirm.
    expectRule(d, std::max(threeLines, top + iconHeight));
    if (pixelSize == 8)
      EXPECT_LT(threeLines, top + iconHeight);
    else
      EXPECT_GT(threeLines, top + iconHeight);
  }

  // A short text: never narrower than the buttons (btLeft counts only for
  // Yes/No/Cancel); field help needs only twice the text top.
  struct WidthCase {
    TMsgDialogType Type;
    std::vector<const char*> Counted;
  };
  for (const WidthCase& c : std::vector<WidthCase>{{mdtConfirm, {"btCenter", "btClose"}},
                                                   {mdtInformation, {"btCenter", "btClose"}},
                                                   {mdtConfirmYesNo, {"btLeft", "btCenter", "btClose"}}}) {
    SCOPED_TRACE(c.Type);
    TShowMsgDialog d;
    // "OK?" is narrower than the buttons, so the label is widened to the summed button widths.
    d.Prepare(DefaultMsgPos, "OK?", 0, c.Type, mbYes, dmActiveForm);
    int wb = 0;
    // For the one-button information type the hidden btCenter still counts; btLeft is added only
    // for the Yes/No/Cancel type.
    for (const char* name : c.Counted) wb += Button(&d, name)->width();
    EXPECT_EQ(Info(&d)->width(), wb);
    EXPECT_GE(Button(&d, "btClose")->width(), ScaledPixels(112, s));
    EXPECT_EQ(Button(&d, "btClose")->height(), buttonHeight);
    expectRule(d, top + iconHeight);
  }
  TShowMsgDialog help;
  help.Prepare(DefaultMsgPos, "Hint", 0, mdtCustom, mbYes, dmActiveForm);
  // Field help has no icon, so its text height is the larger of twice top and one line.
  expectRule(help, std::max(2 * top, Info(&help)->fontMetrics().height()));
  EXPECT_EQ(Info(&help)->geometry().left(), left);
}

TEST(MessageWindow, OverlongLineWrapsInsideTheScreen) {
  TShowMsgDialog d;
  const QString word = "word ";
  // 600 repetitions of "word " make a 3000-character line with no break.
  d.Prepare(DefaultMsgPos, word.repeated(600), 0, mdtError, mbYes, dmActiveForm);
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_LE(d.width(), area.width());
  EXPECT_TRUE(Info(&d)->wordWrap());
  // The dialog stays within the available screen width, and the label wraps onto more than three
  // lines.
  EXPECT_GT(Info(&d)->height(), 3 * Info(&d)->fontMetrics().height());
}
