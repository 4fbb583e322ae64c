/*
 * Tests the text viewer TShowTextDialog opened through ShowTextFile: where the line argument puts
 * the caret, how file bytes are decoded, choosing a code page and falling back to ANSI, section
 * and error navigation, the find dialog, deleting the file or a selection, reuse of a visible
 * viewer, the button bar, and the printer and window settings read from an INI file. The fixture
 * writes files into a temporary folder, and its Show helper passes one fixed set of captions,
 * markers and filters so each test varies only file, line, type, buttons, position, code page and
 * title. TextViewer() returns the one shared viewer. TearDown deletes it and calls
 * LoadPrinterSettings with empty names so the next test starts fresh. Modal windows are answered
 * through the fixture's TModalAnswers member.
 */
#include "common/CodePages.h"
#include "common/fs/FileUtils.h"
#include "common/base/IniFileUtils.h"
#include "common/ui/ShowMemo.h"
#include "common/ui/ShowMessageDlg.h"
#include "common/ui/ShowTextDialog.h"
#include "common/ui/TextFindDialog.h"
#include "support/TestEnv.h"
#include "support/ui/ModalAnswers.h"
#include "support/ui/ScriptedFileChooser.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {
// All eight low bits set; the default button flags for Show.
constexpr TShowDlgButtons AllButtons = 255;

class ShowTextDialogTest : public ::testing::Test {
protected:
  void TearDown() override {
    // Deleting the viewer is also when it writes its window settings back, as the INI tests check.
    delete TextViewer();
    TPrinterSettings unused;
    // Empty file and section names, so a later viewer does not pick up the INI file a previous
    // test loaded.
    LoadPrinterSettings("", "", unused);
  }

  // Writes raw bytes and returns the full path.
  std::string Write(const std::string& name, const std::string& bytes) {
    WriteFileBytes(Dir / name, bytes);
    return Dir / name;
  }

  // The fifth argument is the text that starts a section and is selected by the section buttons; "
  // *** " is the text the error buttons search for. The '|'-separated filter pairs become the open
  // dialog's filters. (-1, -1) lets the viewer take its place from the settings file.
  static void Show(const std::string& file, int line = 0, TShowDlgType type = stShow,
                   TShowDlgButtons buttons = AllButtons, QPoint pos = QPoint(-1, -1), int codePage = 0,
                   const QString& title = "Restore log") {
    ShowTextFile(title, QString::fromStdString(file), "Previous section", "Next section", "AvRestore",
                 "Previous error", "Next error", "  *** ", "Log files|*.log|all|*.*", pos, line, type, buttons,
                 TPrinterSettings(), codePage);
  }

  static TShowTextDialog* Viewer() { return TextViewer(); }
  static QPlainTextEdit* Memo() { return Viewer()->findChild<QPlainTextEdit*>("Memo"); }
  // Panel 0 holds " Line: n of m"; panel 1 holds status messages such as the end-of-navigation
  // notice.
  static QString Panel(int i) {
    return Viewer()->findChild<QLabel*>(i == 0 ? "StatusPanel0" : "StatusPanel1")->text();
  }
  static QToolButton* Button(const char* name) { return Viewer()->findChild<QToolButton*>(name); }
  // One-based line of the caret.
  static int CaretLine() { return Memo()->textCursor().blockNumber() + 1; }
  static QString Selected() { return Memo()->textCursor().selectedText(); }

  ScopedTempDir Dir;
  TModalAnswers Modal;
};

// 200 lines "line 1" ... "line 200", each ended by CR LF.
std::string NumberedLines(int count) {
  std::string s;
  for (int i = 1; i <= count; ++i) s += "line " + std::to_string(i) + "\r\n";
  return s;
}

// A log with two sections and three errors.
const char* const SectionLog =
    "AvRestore 6.0 - first run\r\n"   // 1
    "  ==> restore started\r\n"        // 2
    "  *** error one\r\n"              // 3
    "copied a.txt\r\n"                 // 4
    "AvRestore 6.0 - second run\r\n"  // 5
    "  *** error two\r\n"              // 6
    "copied b.txt\r\n"                 // 7
    "  *** error three\r\n"            // 8
    "done\r\n";                        // 9
}  // namespace

TEST_F(ShowTextDialogTest, LineChoosesTheCaretAndTheView) {
  const std::string log = Write("long.log", NumberedLines(200));
  struct Case {
    int Line;
    int CaretLine;
  } cases[] = {{0, 201}, {-3, 201}, {1, 1}, {150, 150}, {199, 199}, {200, 201}, {500, 201}};
  for (const Case& c : cases) {
    Show(log, c.Line);
    ASSERT_TRUE(Viewer()->isVisible());
    EXPECT_EQ(CaretLine(), c.CaretLine) << c.Line;
    EXPECT_TRUE(Selected().isEmpty());
    EXPECT_EQ(Panel(0), QString(" Line: %1 of 201").arg(c.CaretLine)) << c.Line;
    QScrollBar* v = Memo()->verticalScrollBar();
    if (c.CaretLine == 201) {
      // Caret at the end means the view is scrolled fully down.
      EXPECT_EQ(v->value(), v->maximum()) << c.Line;
    }
    if (c.Line == 1) {
      EXPECT_EQ(v->value(), 0);
    }
    if (c.Line == 150) {
      // The caret line is inside the visible part of the text area.
      const QRect caret = Memo()->cursorRect();
      EXPECT_GT(v->value(), 0);
      EXPECT_GE(caret.top(), 0);
      EXPECT_LE(caret.bottom(), Memo()->viewport()->height()) << v->value() << " " << v->pageStep();
    }
    // A visible viewer is reused, so hiding it lets the next Show place the caret again.
    Viewer()->hide();  // the next call takes the new line
  }
}

TEST_F(ShowTextDialogTest, LoadingDropsZerosAndHonoursTheByteOrderMark) {
  struct Case {
    std::string Bytes;
    QString Text;
    int Lines;  // counted lines: a final line break adds none
  } cases[] = {
      {std::string("ab\0c\r\n\0\0second\r\n", 16), "abc\nsecond\n", 2},
      {"\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\r\nlast", QString::fromUtf8("Grüße €\nlast"), 2},
      {std::string("\xFF\xFEO\0K\0\r\0\n\0", 10), "OK\n", 1},
      {"M\xFCller\n", QString::fromUtf8("Müller\n"), 1},  // not UTF-8: read as Windows-1252
      {"", "", 0},
  };
  for (const Case& c : cases) {
    Show(Write("content.log", c.Bytes));
    EXPECT_EQ(Memo()->toPlainText(), c.Text);
    // The panel counts one more line than Lines because the empty text after the last break
    // counts.
    EXPECT_TRUE(Panel(0).endsWith(QString(" of %1").arg(c.Lines + 1))) << Panel(0).toStdString();
    Viewer()->hide();
  }
}

TEST_F(ShowTextDialogTest, FileTooLargeShowsTheErrorLine) {
  const std::string big = Dir / "big.log";
  WriteFileBytes(big, "");
  // Extends the empty file to 2 << 30 = 2147483648 bytes without writing data.
  ASSERT_EQ(truncate(big.c_str(), int64_t(2) << 30), 0);  // sparse
  Show(big);
  // Instead of a message window, the text area shows one error line naming the file.
  EXPECT_EQ(Memo()->toPlainText(), QString::fromStdString("*** Error loading file: \"" + big + "\""));
}

TEST_F(ShowTextDialogTest, FailingCodePageFallsBackToAnsiAndStays) {
  const std::string log = Write("cp.log", "M\x81ller \x80\r\n");
  Show(log);
  // Code page 0 is the automatic choice, listed first as " Automatic".
  ASSERT_EQ(Viewer()->CodePage(), 0);
  auto* list = Viewer()->findChild<QListWidget*>("CodePageList");
  ASSERT_NE(list, nullptr);
  // Opens the list with EncBtn and clicks the entry whose UserRole data is the wanted code page.
  auto choose = [&](unsigned cp) {
    QTest::mouseClick(Button("EncBtn"), Qt::LeftButton);
    EXPECT_TRUE(list->isVisible());
    for (int i = 0; i < list->count(); ++i) {
      if (list->item(i)->data(Qt::UserRole).toUInt() == cp) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(i)).center());
        return;
      }
    }
    ADD_FAILURE() << "code page " << cp << " not offered";
  };
  EXPECT_EQ(list->item(0)->text(), " Automatic");

  // A successful choice closes the list and reloads the text in that code page.
  choose(850);  // 0x81 is ü in code page 850, 0x80 is Ç
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(Viewer()->CodePage(), 850);
  EXPECT_EQ(Memo()->toPlainText(), QString::fromUtf8("Müller Ç\n"));

  QStringList messages;
  // The next message window is answered No and its text kept in messages.
  Modal.No(&messages);
  choose(1252);  // 0x81 is undefined in Windows-1252
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("Invalid code page - Windows default is used!")) << messages[0].toStdString();
  // After the failure the viewer switches to the ANSI code page and reports it as its current one.
  EXPECT_EQ(Viewer()->CodePage(), static_cast<int>(AnsiCodePage()));
  // The fallback decoding keeps 0x81 as U+0081 and shows 0x80 as the euro sign.
  EXPECT_EQ(Memo()->toPlainText(), QString::fromUtf8("M\u0081ller €\n"));

  // The fallback stays chosen: updating loads without a message, and the
  // list marks the ANSI code page.
  QTest::mouseClick(Button("UpdateBtn"), Qt::LeftButton);
  EXPECT_EQ(Viewer()->CodePage(), static_cast<int>(AnsiCodePage()));
  QTest::mouseClick(Button("EncBtn"), Qt::LeftButton);
  ASSERT_NE(list->currentItem(), nullptr);
  EXPECT_EQ(list->currentItem()->data(Qt::UserRole).toUInt(), AnsiCodePage());
  // Hides the list opened by EncBtn so no popup remains.
  list->hide();
}

TEST_F(ShowTextDialogTest, SectionNavigationStopsAtBothEnds) {
  Show(Write("sections.log", SectionLog));  // caret at the end
  QTest::mouseClick(Button("NextSectBtn"), Qt::LeftButton);
  EXPECT_EQ(Panel(1), "No further sections!");
  // With no section below, the status says so and the caret does not move.
  EXPECT_EQ(CaretLine(), 10);

  QTest::mouseClick(Button("PrevSectBtn"), Qt::LeftButton);
  EXPECT_EQ(Panel(1), "");
  EXPECT_EQ(CaretLine(), 5);
  // Moving to a section selects its marker text and clears the status.
  EXPECT_EQ(Selected(), "AvRestore");
  EXPECT_EQ(Panel(0), " Line: 5 of 10");

  QTest::mouseClick(Button("PrevSectBtn"), Qt::LeftButton);
  EXPECT_EQ(CaretLine(), 1);
  QTest::mouseClick(Button("PrevSectBtn"), Qt::LeftButton);
  // Past the first section the caret goes to position 0 with nothing selected.
  EXPECT_EQ(Panel(1), "No further sections!");
  EXPECT_EQ(Memo()->textCursor().position(), 0);
  EXPECT_TRUE(Selected().isEmpty());

  QTest::mouseClick(Button("NextSectBtn"), Qt::LeftButton);
  EXPECT_EQ(CaretLine(), 1);
  EXPECT_EQ(Panel(1), "");
}

TEST_F(ShowTextDialogTest, NextErrorThenF3ContinuesAndShiftF3GoesBack) {
  Show(Write("errors.log", SectionLog), 1);
  ASSERT_EQ(CaretLine(), 1);
  // NextErrBtn fills the find dialog with the error marker and the down direction, so F3 continues
  // from there.
  QTest::mouseClick(Button("NextErrBtn"), Qt::LeftButton);
  EXPECT_EQ(CaretLine(), 3);
  TTextFindDialog* find = Viewer()->FindDialog();
  EXPECT_EQ(find->FindText(), "  *** ");
  EXPECT_TRUE(find->Down());

  QTest::keyClick(Memo(), Qt::Key_F3);
  EXPECT_EQ(CaretLine(), 6);
  EXPECT_EQ(Panel(0), " Line: 6 of 10");
  QTest::keyClick(Memo(), Qt::Key_F3);
  EXPECT_EQ(CaretLine(), 8);

  QStringList messages;
  // Answers the not-found message by clicking Close and keeps its text.
  Modal.Expect([&](QWidget* d) {
    messages << DialogText(d);
    ClickOrDone(d, {"Close"}, 2);
  });
  QTest::keyClick(Memo(), Qt::Key_F3);  // no further error below
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("\"  *** \" not found!")) << messages[0].toStdString();
  EXPECT_EQ(CaretLine(), 8);

  QTest::keyClick(Memo(), Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(CaretLine(), 6);

  QTest::mouseClick(Button("PrevErrBtn"), Qt::LeftButton);
  QTest::mouseClick(Button("PrevErrBtn"), Qt::LeftButton);
  EXPECT_EQ(Panel(1), "No further errors!");
  EXPECT_EQ(Memo()->textCursor().position(), 0);
  Memo()->verticalScrollBar()->setValue(0);
  QTest::mouseClick(Button("NextErrBtn"), Qt::LeftButton);
  QTest::mouseClick(Button("NextErrBtn"), Qt::LeftButton);
  QTest::mouseClick(Button("NextErrBtn"), Qt::LeftButton);
  EXPECT_EQ(CaretLine(), 8);
  QTest::mouseClick(Button("NextErrBtn"), Qt::LeftButton);
  EXPECT_EQ(Panel(1), "No further errors!");
  EXPECT_EQ(CaretLine(), 10);
}

TEST_F(ShowTextDialogTest, SearchDialogOptions) {
  Show(Write("search.log", "Error in a\r\nterror b\r\nerror c\r\n"), 1);
  // Ctrl+F opens the find dialog.
  QTest::keyClick(Memo(), Qt::Key_F, Qt::ControlModifier);
  TTextFindDialog* find = Viewer()->FindDialog();
  ASSERT_TRUE(find->isVisible());
  // Loading set the direction upward; the user searches down.
  EXPECT_FALSE(find->Down());
  find->findChild<QLineEdit*>("FindText")->setText("error");
  find->SetDown(true);
  auto* next = find->findChild<QPushButton*>("FindNextBtn");

  QTest::mouseClick(next, Qt::LeftButton);
  EXPECT_EQ(CaretLine(), 1);  // case ignored
  EXPECT_EQ(Selected(), "Error");
  find->findChild<QCheckBox*>("MatchCase")->setChecked(true);
  QTest::mouseClick(next, Qt::LeftButton);
  EXPECT_EQ(CaretLine(), 2);  // inside "terror"
  find->findChild<QCheckBox*>("WholeWord")->setChecked(true);
  QTest::mouseClick(next, Qt::LeftButton);
  EXPECT_EQ(CaretLine(), 3);
  EXPECT_EQ(Panel(0), " Line: 3 of 4");

  // "Find next" after the last hit says so in the message window; the hit stays.
  QStringList messages;
  Modal.ExpectOf<TShowMsgDialog>([&](TShowMsgDialog* d) {
    messages << DialogText(d);
    ClickOrDone(d, {"Close"}, 2);
  });
  QTest::mouseClick(next, Qt::LeftButton);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("\"error\" not found!")) << messages[0].toStdString();
  EXPECT_EQ(CaretLine(), 3);
  EXPECT_EQ(Selected(), "error");
  find->hide();
}

TEST_F(ShowTextDialogTest, DeletingTheFileKeepsANonModalViewerOpen) {
  const std::string log = Write("delete.log", SectionLog);
  Show(log);
  // The confirmation is answered No, so the file and viewer stay.
  Modal.No();
  QTest::mouseClick(Button("DeleteBtn"), Qt::LeftButton);
  EXPECT_TRUE(FileExists(log));
  EXPECT_TRUE(Viewer()->isVisible());

  QStringList messages;
  Modal.Yes(&messages);
  QTest::mouseClick(Button("DeleteBtn"), Qt::LeftButton);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains(QString::fromStdString("Delete file \"" + log + "\"?")));
  EXPECT_FALSE(FileExists(log));
  EXPECT_TRUE(Viewer()->isVisible());
  // After the file is deleted, the non-modal viewer stays open with an empty text area.
  EXPECT_TRUE(Memo()->toPlainText().isEmpty());
}

TEST_F(ShowTextDialogTest, DeletingTheFileClosesAndFreesAModalViewer) {
  const std::string log = Write("modal.log", SectionLog);
  bool sawText = false;
  // stModal makes Show block; this handler runs while the viewer is shown, queues Yes for the
  // confirmation and then presses delete, which closes the viewer.
  Modal.Expect([&](QWidget* w) {
    auto* viewer = qobject_cast<TShowTextDialog*>(w);
    ASSERT_NE(viewer, nullptr);
    sawText = viewer->findChild<QPlainTextEdit*>("Memo")->toPlainText().startsWith("AvRestore");
    Modal.Yes();
    viewer->findChild<QToolButton*>("DeleteBtn")->click();
  });
  Show(log, 0, stModal, 253);
  EXPECT_TRUE(sawText);
  EXPECT_FALSE(FileExists(log));
  // A modal viewer is freed once it closes, so no shared viewer remains.
  EXPECT_EQ(TextViewer(), nullptr);  // freed after closing
}

TEST_F(ShowTextDialogTest, DeletingSelectedTextRewritesTheFile) {
  const std::string log = Write("select.log", "one\r\ntwo\r\nthree\r\nfour\r\n");
  Show(log, 1);
  // Selects from the start of the given block to the start of the next, so the block and its line
  // break go together.
  auto selectLine = [](int block) {
    QTextCursor c(Memo()->document()->findBlockByNumber(block));
    c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    Memo()->setTextCursor(c);
  };
  selectLine(1);  // "two" and its line break
  Modal.No();
  QTest::mouseClick(Button("DeleteBtn"), Qt::LeftButton);
  // Answering No leaves the file untouched.
  EXPECT_EQ(ReadFileBytes(log), "one\r\ntwo\r\nthree\r\nfour\r\n");
  QStringList messages;
  Modal.Yes(&messages);
  QTest::mouseClick(Button("DeleteBtn"), Qt::LeftButton);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("Delete selected text?"));
  EXPECT_EQ(ReadFileBytes(log), "\xEF\xBB\xBFone\r\nthree\r\nfour\r\n");  // UTF-8 with mark
  EXPECT_TRUE(Memo()->isReadOnly());
  EXPECT_EQ(Panel(0), " Line: 2 of 4");

  // The Del key writes without a mark.
  selectLine(1);
  Modal.Yes();
  QTest::keyClick(Memo(), Qt::Key_Delete);
  // After the first deletion block 1 is "three", so only "one" and "four" remain, written without
  // the byte order mark.
  EXPECT_EQ(ReadFileBytes(log), "one\r\nfour\r\n");
  EXPECT_TRUE(FileExists(log));
  EXPECT_TRUE(Viewer()->isVisible());
}

TEST_F(ShowTextDialogTest, VisibleViewerOnlyLoadsTheNewFile) {
  const std::string first = Write("first.log", "first file\r\n");
  const std::string second = Write("second.log", "second file\r\n");
  Show(first, 0, stShow, LogViewerButtons);
  EXPECT_FALSE(Button("FontBtn")->isVisible());
  EXPECT_TRUE(Button("EncBtn")->isVisible());
  // The viewer is already visible, so only the new file is loaded; the title and buttons from the
  // first call are kept.
  Show(second, 0, stShow, AllButtons, QPoint(-1, -1), 0, "Other title");
  EXPECT_EQ(Memo()->toPlainText(), "second file\n");
  EXPECT_EQ(Viewer()->TextName(), QString::fromStdString(second));
  EXPECT_TRUE(Viewer()->windowTitle().startsWith("Restore log ["));
  EXPECT_FALSE(Button("FontBtn")->isVisible());  // buttons stay

  // A missing file while visible changes nothing and shows no message.
  Show(Dir / "missing.log");  // visible: no message, nothing changes
  EXPECT_EQ(Memo()->toPlainText(), "second file\n");

  // Hidden: the missing file is reported and the viewer stays hidden.
  Viewer()->hide();
  QStringList messages;
  Modal.No(&messages);
  // While hidden, a missing file raises a message and the viewer stays hidden.
  Show(Dir / "missing.log");
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains(QString::fromStdString("File: \"" + Dir / "missing.log" + "\" not found!")));
  EXPECT_FALSE(Viewer()->isVisible());
}

TEST_F(ShowTextDialogTest, ButtonBarFollowsTheFlags) {
  Show(Write("bar.log", "x\r\n"), 0, stShow, LogViewerButtons);
  // 189: open/update, print, search, sections, errors, code page.
  const char* shown[] = {"OpenBtn", "UpdateBtn", "EncBtn", "PrintBtn", "SearchBtn",
                         "PrevSectBtn", "NextSectBtn", "PrevErrBtn", "NextErrBtn", "EndeBtn"};
  for (const char* name : shown) EXPECT_TRUE(Button(name)->isVisible()) << name;
  EXPECT_FALSE(Button("FontBtn")->isVisible());
  EXPECT_FALSE(Button("DeleteBtn")->isVisible());
  // Left to right from x = 2, neighbours overlapping by one pixel.
  EXPECT_EQ(Button("OpenBtn")->x(), 2);
  EXPECT_EQ(Button("UpdateBtn")->x(), 2 + Button("OpenBtn")->width() - 1);
  EXPECT_EQ(Button("EncBtn")->x(), Button("UpdateBtn")->x() + Button("UpdateBtn")->width() - 1);
  EXPECT_EQ(Button("PrintBtn")->x(), Button("EncBtn")->x() + Button("EncBtn")->width() - 1);
  EXPECT_EQ(Button("SearchBtn")->x(), Button("PrintBtn")->x() + Button("PrintBtn")->width() - 1);
  EXPECT_EQ(Button("PrevSectBtn")->toolTip(), "Previous section");
  EXPECT_GT(Button("EndeBtn")->x(), Button("NextErrBtn")->x());

  // EndeBtn only hides a non-modal viewer; the object is kept for reuse.
  QTest::mouseClick(Button("EndeBtn"), Qt::LeftButton);
  EXPECT_FALSE(Viewer()->isVisible());
  EXPECT_NE(TextViewer(), nullptr);  // a non-modal viewer is kept
}

TEST_F(ShowTextDialogTest, PrinterSettingsFromTheIniFile) {
  struct Case {
    std::string Content;
    int Orientation, Left, Top, FontSize;
    std::string FontName;
  } cases[] = {
      {"", 0, 200, 150, 10, "Courier New"},
      {"[Printer]\r\nOrientation=5\r\nLeftMargin=300\r\nFontName=Mono\r\n", 0, 300, 150, 10, "Mono"},
      {"[Printer]\r\nOrientation=1\r\nTopMargin=99\r\nFontSize=12\r\n", 1, 200, 99, 12, "Courier New"},
  };
  for (const Case& c : cases) {
    const std::string ini = Write("av.ini", c.Content);
    TPrinterSettings s;
    s.Orientation = 7;  // overwritten by the reading
    LoadPrinterSettings(ini, "Printer", s);
    EXPECT_EQ(s.Orientation, c.Orientation);
    EXPECT_EQ(s.Margins.Left, c.Left);
    EXPECT_EQ(s.Margins.Top, c.Top);
    EXPECT_EQ(s.Margins.Right, 100);
    EXPECT_EQ(s.Margins.Bottom, 150);
    EXPECT_EQ(s.FontSize, c.FontSize);
    EXPECT_EQ(s.FontName, c.FontName);
  }
  TPrinterSettings kept;
  kept.FontSize = 33;
  // An empty section name leaves every field as it was, even with a settings file present.
  LoadPrinterSettings(Dir / "av.ini", "", kept);  // no section: left as it was
  EXPECT_EQ(kept.FontSize, 33);
}

TEST_F(ShowTextDialogTest, WindowSettingsComeFromTheIniUnlessAskedNotTo) {
  const std::string ini = Write("view.ini",
                                "[View]\r\nTop=40\r\nLeft=30\r\nHeight=300\r\nWidth=500\r\n"
                                "FontName=DejaVu Sans Mono\r\nFontSize=11\r\nFontStyle=1\r\n");
  const std::string log = Write("view.log", "x\r\n");
  TPrinterSettings s;
  LoadPrinterSettings(ini, "Printer", s);

  // QPoint(0, -1) makes the viewer ignore the INI for place, size and font, and deleting it does
  // not write them back.
  Show(log, 0, stShow, AllButtons, QPoint(0, -1));
  EXPECT_FALSE(Viewer()->PosFromIni());
  EXPECT_NE(Viewer()->width(), 500);
  EXPECT_NE(Memo()->font().pointSize(), 11);
  delete TextViewer();
  EXPECT_EQ(TMemIniFile(ini).ReadInteger("View", "Width", 0), 500);  // not written

  // The default position reads Top, Left, Height, Width and the font from [View]; FontStyle 1
  // gives bold.
  Show(log);
  EXPECT_TRUE(Viewer()->PosFromIni());
  EXPECT_EQ(Viewer()->pos(), QPoint(30, 40));
  EXPECT_EQ(Viewer()->size(), QSize(500, 300));
  EXPECT_EQ(Memo()->font().pointSize(), 11);
  EXPECT_TRUE(Memo()->font().bold());
  Viewer()->resize(520, 310);
  QFont f = Memo()->font();
  f.setBold(false);
  f.setItalic(true);
  Memo()->setFont(f);
  // Deleting the viewer writes the current size and font back: bold off and italic on is stored as
  // FontStyle 2.
  delete TextViewer();
  const TMemIniFile saved(ini);
  EXPECT_EQ(saved.ReadInteger("View", "Width", 0), 520);
  EXPECT_EQ(saved.ReadInteger("View", "Height", 0), 310);
  EXPECT_EQ(saved.ReadInteger("View", "FontSize", 0), 11);
  EXPECT_EQ(saved.ReadInteger("View", "FontStyle", 0), 2);
  EXPECT_EQ(saved.ReadString("View", "FontName", ""), "DejaVu Sans Mono");
}

// A settings file without a saved place (the viewer was never closed with
// it) opens the viewer centred, not in the screen's corner; a saved place
// is taken as it is.
TEST_F(ShowTextDialogTest, ViewerOpensAtItsSavedPlaceElseCentred) {
  const std::string log = Write("place.log", "x\r\n");
  // A size that fits the test screen, so that the work area does not move it.
  const std::string ini = Write("place.ini", "[View]\r\nHeight=200\r\nWidth=300\r\n");
  TPrinterSettings s;
  LoadPrinterSettings(ini, "Printer", s);
  Show(log);
  // Without Left and Top in [View], the viewer is centred on the available screen area.
  EXPECT_FALSE(Viewer()->PosFromIni());
  const QRect area = Viewer()->screen()->availableGeometry();
  const QPoint off = Viewer()->frameGeometry().center() - area.center();
  // Within the window frame, which is not known before the window is shown.
  EXPECT_LE(std::abs(off.x()), 2) << off.x();
  EXPECT_LE(std::abs(off.y()), 2) << off.y();
  delete TextViewer();
  EXPECT_TRUE(TMemIniFile(ini).ValueExists("View", "Left"));  // the place is saved on closing

  WriteFileBytes(ini, "[View]\r\nTop=70\r\nLeft=60\r\nHeight=200\r\nWidth=300\r\n");
  Show(log);
  EXPECT_TRUE(Viewer()->PosFromIni());
  EXPECT_EQ(Viewer()->pos(), QPoint(60, 70));
}

TEST_F(ShowTextDialogTest, OpenReloadAndUnreadableFiles) {
  const std::string first = Write("first.log", "first\r\n");
  const std::string other = Write("other.log", "other file\r\n");
  Show(first);
  // The scripted chooser answers the open request with the other file and records what was asked.
  TScriptedFileChooser chooser;
  chooser.Choose(other);
  QTest::mouseClick(Button("OpenBtn"), Qt::LeftButton);
  ASSERT_EQ(chooser.Requests.size(), 1u);
  const TFileRequest& asked = chooser.Requests[0].Request;
  EXPECT_EQ(chooser.Requests[0].Kind, TScriptedFileChooser::fkOpen);
  EXPECT_EQ(asked.Title, "Restore log");
  // The chooser starts in the folder of the file currently shown.
  EXPECT_EQ(asked.Dir, QString::fromStdString(Dir.Path()));
  // "Log files|*.log|all|*.*" becomes pairs of label and pattern, with "*.*" written as "*".
  EXPECT_EQ(asked.Filters, (QStringList{"Log files (*.log)", "all (*)"}));
  EXPECT_EQ(Memo()->toPlainText(), "other file\n");
  EXPECT_EQ(Viewer()->windowTitle(), QString::fromStdString("Restore log [" + other + "]"));
  EXPECT_EQ(Viewer()->TextName(), QString::fromStdString(other));

  WriteFileBytes(other, "changed\r\n");
  Viewer()->ReloadText();
  EXPECT_EQ(Memo()->toPlainText(), "changed\n");
  Viewer()->hide();
  WriteFileBytes(other, "hidden change\r\n");
  // ReloadText reloads only while the viewer is visible.
  Viewer()->ReloadText();  // not visible: nothing is loaded
  EXPECT_EQ(Memo()->toPlainText(), "changed\n");

  // A file that cannot be read is reported; the text area keeps its text.
  Show(other);
  ASSERT_EQ(unlink(other.c_str()), 0);
  // A folder under the file's name makes the file unreadable.
  ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
  QStringList messages;
  Modal.No(&messages);
  QTest::mouseClick(Button("UpdateBtn"), Qt::LeftButton);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains(QString::fromStdString("Error loading file: \"" + other + "\"")));
  // After the load error, the text area still shows the earlier text.
  EXPECT_EQ(Memo()->toPlainText(), "hidden change\n");
}
