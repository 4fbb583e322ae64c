/*
 * Tests the filter dialog against a TTextFilter owned by the fixture. Open queues a script with
 * TModalAnswers and then runs Execute. The script reads and changes the widgets and ends with OK
 * or Cancel, and Execute's result tells whether the dialog was accepted. The tests check that
 * Cancel or rejected text leaves Filter unchanged, while OK writes back the mode, the syntax and
 * the completed text. Also covered are mode-dependent enabling, the match-all text of each syntax,
 * AND shown as a leading "+", the history saved in an ini file, and the editor that shows one mask
 * per line.
 */
#include "support/ui/WidgetDriving.h"
#include "common/base/IniFileUtils.h"
#include "restore/ui/FilterDialog.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {
// The restore program's file filter.
struct FilterFixture : ::testing::Test {
  TModalAnswers Modal;
  TTextFilter Filter{true, true};
  TFilterDialog Dialog;

  void SetFilter(TFilterMode Mode, bool Regular, const std::string& Text) {
    Filter.SetRegular(Regular);
    Filter.SetMode(Mode);
    Filter.SetFilter(Text);
  }
  // Opens the dialog; Script runs while it is shown and must close it.
  bool Open(std::function<void(QWidget*)> Script, bool ShowRegular = true) {
    Modal.Expect([this, Script](QWidget* w) {
      EXPECT_EQ(w, &Dialog);
      Script(w);
    });
    return Dialog.Execute(QPoint(-1, -1), "File filter", "Restore files", ShowRegular, true, Filter);
  }
  // These helpers search from the fixture's Dialog rather than from the script's widget, so they
  // also work after Execute has returned, for example when the history is read.
  QComboBox* Combo() { return Child<QComboBox>(&Dialog, "cbFilter"); }
  QString Text() { return Combo()->currentText(); }
  void SetText(const QString& t) { Combo()->setEditText(t); }
  bool Checked(const char* Name) { return Child<QAbstractButton>(&Dialog, Name)->isChecked(); }
  bool Enabled(const char* Name) { return Child<QWidget>(&Dialog, Name)->isEnabled(); }
};
}  // namespace

TEST_F(FilterFixture, ModeOffShowsAllAndAStarThatCannotBeEdited) {
  // The stored text "*.doc" is hidden behind "*" while the mode is off, but it is not lost: Cancel
  // returns it unchanged.
  SetFilter(fmOff, false, "*.doc");
  const bool ok = Open([this](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), "File filter");
    EXPECT_EQ(Child<QGroupBox>(w, "gbFilter")->title(), "Restore files");
    EXPECT_TRUE(Checked("NoMaskBtn"));
    EXPECT_FALSE(Enabled("cbFilter"));
    EXPECT_EQ(Text(), "*");
    EXPECT_FALSE(Enabled("RegExpCB"));
    EXPECT_FALSE(Enabled("lbMask"));
    // A filtering mode makes the text editable again.
    Click(w, "ExcMaskBtn");
    EXPECT_TRUE(Enabled("cbFilter"));
    EXPECT_TRUE(Enabled("RegExpCB"));
    EXPECT_TRUE(Enabled("btnEditMask"));
    Click(w, "CancelBtn");
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(Filter.Mode(), fmOff);
  EXPECT_EQ(Filter.Filter(), "*.doc");
}

TEST_F(FilterFixture, MatchAllTextFollowsTheSyntax) {
  // A regular expression switched off ("All") comes back with its match-all text.
  SetFilter(fmOff, true, "\\.tmp$");
  const bool ok = Open([this](QWidget* w) {
    EXPECT_FALSE(Checked("RegExpCB"));
    EXPECT_EQ(Text(), "*");
    Click(w, "IncMaskBtn");
    EXPECT_TRUE(Checked("RegExpCB"));
    EXPECT_EQ(Text(), ".");
    EXPECT_FALSE(Enabled("btnEditMask"));
    EXPECT_FALSE(Child<QWidget>(w, "rgEval")->isVisible());
    // And by hand: off gives "*" back, on gives ".".
    Click(w, "RegExpCB");
    EXPECT_EQ(Text(), "*");
    EXPECT_TRUE(Enabled("btnEditMask"));
    EXPECT_TRUE(Child<QWidget>(w, "rgEval")->isVisible());
    Click(w, "RegExpCB");
    EXPECT_EQ(Text(), ".");
    SetText("\\.tmp$");
    Click(w, "OKBtn");
  });
  ASSERT_TRUE(ok);
  EXPECT_EQ(Filter.Mode(), fmInclude);
  EXPECT_TRUE(Filter.Regular());
  EXPECT_EQ(Filter.Filter(), "\\.tmp$");
  EXPECT_TRUE(Filter.MatchesFilter("a.tmp"));
  EXPECT_FALSE(Filter.MatchesFilter("a.txt"));
}

// AND is shown as a leading "+". Choosing it twice adds no second "+", and choosing OR removes it
// again. With AND, a name must match every mask, so "a.doc" fails because it does not also match
// "*.txt".
TEST_F(FilterFixture, AndOperationTogglesTheLeadingPlus) {
  SetFilter(fmInclude, false, "*.doc|*.txt");
  ASSERT_TRUE(Open([this](QWidget* w) {
    EXPECT_TRUE(Checked("rbEvalOr"));
    Click(w, "rbEvalAnd");
    EXPECT_EQ(Text(), "+*.doc|*.txt");
    Click(w, "rbEvalAnd");  // already AND: no second "+"
    EXPECT_EQ(Text(), "+*.doc|*.txt");
    Click(w, "rbEvalOr");
    EXPECT_EQ(Text(), "*.doc|*.txt");
    Click(w, "rbEvalAnd");
    Click(w, "OKBtn");
  }));
  EXPECT_EQ(Filter.Filter(), "+*.doc|*.txt");
  EXPECT_FALSE(Filter.MatchesFilter("a.doc"));  // no name ends in both

  // Reopened, the evaluation follows the text; choosing an OR entry of the
  // history switches it back.
  Open([this](QWidget* w) {
    EXPECT_TRUE(Checked("rbEvalAnd"));
    QComboBox* cb = Combo();
    // The history holds the OR text that the first Open started with, so that entry can be chosen.
    const int orEntry = cb->findText("*.doc|*.txt");
    ASSERT_GE(orEntry, 0);
    cb->setCurrentIndex(orEntry);
    // setCurrentIndex does not emit activated in Qt, so the signal is emitted by hand to stand in
    // for the user picking the entry.
    emit cb->activated(orEntry);
    EXPECT_TRUE(Checked("rbEvalOr"));
    Click(w, "CancelBtn");
  });
  EXPECT_EQ(Filter.Filter(), "+*.doc|*.txt");
}

// Empty text in include mode becomes "*", which is then completed to "*.*", and the regex flag is
// cleared. The checks show that "*.*" matches names without a dot, and the empty name too.
TEST_F(FilterFixture, EmptyTextInIncludeModeLetsEverythingThrough) {
  SetFilter(fmExclude, true, "\\.tmp$");
  ASSERT_TRUE(Open([this](QWidget* w) {
    Click(w, "IncMaskBtn");
    SetText("");
    Click(w, "OKBtn");
  }));
  EXPECT_EQ(Filter.Mode(), fmInclude);
  EXPECT_FALSE(Filter.Regular());
  EXPECT_EQ(Filter.Filter(), "*.*");  // "*" completed like every mask without extension
  for (const char* name : {"a.tmp", "README", "x.y.z", ""}) EXPECT_TRUE(Filter.MatchesFilter(name)) << name;
}

// Twenty entries are written, but LoadFromIni keeps 15, starting with History0.
TEST_F(FilterFixture, MasksAreStoredCompletedAndTheHistoryIsKept) {
  ScopedTempDir dir;
  const std::string ini = dir / "AvRestore.ini";
  {
    // More entries than the dialog keeps.
    TMemIniFile file(ini);
    for (int i = 0; i < 20; ++i) file.WriteString("FileFilter", "History" + std::to_string(i), "*.e" + std::to_string(i));
    file.UpdateFile();
  }
  Dialog.LoadFromIni(ini, "FileFilter");
  EXPECT_EQ(Combo()->count(), 15);
  EXPECT_EQ(Combo()->itemText(0), "*.e0");

  SetFilter(fmOff, false, "*");
  ASSERT_TRUE(Open([this](QWidget* w) {
    Click(w, "IncMaskBtn");
    SetText("data|*.txt");
    Click(w, "OKBtn");
  }));
  // "data", a mask without an extension, is completed to "data.*". As a result "data2.bin" does
  // not match, and the completed text is put first in the history.
  EXPECT_EQ(Filter.Filter(), "data.*|*.txt");
  EXPECT_TRUE(Filter.MatchesFilter("data.bin"));
  EXPECT_FALSE(Filter.MatchesFilter("data2.bin"));
  EXPECT_EQ(Combo()->itemText(0), "data.*|*.txt");
  Dialog.SaveToIni();

  const TMemIniFile saved(ini);
  EXPECT_EQ(saved.ReadString("FileFilter", "History0", ""), "data.*|*.txt");
  // The text the dialog opened with was "*", stored completed as "*.*"; it becomes the second
  // history entry. No sixteenth key is written.
  EXPECT_EQ(saved.ReadString("FileFilter", "History1", ""), "*.*");  // the text the dialog opened with
  EXPECT_FALSE(saved.ValueExists("FileFilter", "History15"));

  TFilterDialog again;
  again.LoadFromIni(ini, "FileFilter");
  auto* cb = again.findChild<QComboBox*>("cbFilter");
  ASSERT_NE(cb, nullptr);
  EXPECT_EQ(cb->itemText(0), "data.*|*.txt");
  EXPECT_EQ(cb->count(), 15);

  // A file that cannot be written is reported, not thrown at the closing window.
  WriteFileBytes(dir / "plain", "x");
  again.LoadFromIni(dir / "plain/AvRestore.ini", "FileFilter");
  QString message;
  Modal.Expect([&](QWidget* msg) {
    message = DialogText(msg);
    CloseWindow(msg);
  });
  EXPECT_FALSE(again.SaveToIni());
  EXPECT_TRUE(message.contains("plain/AvRestore.ini")) << message.toStdString();
}

TEST_F(FilterFixture, InvalidTextKeepsTheDialogOpenAndCancelKeepsTheFilter) {
  struct Case {
    bool Regular;
    const char* Text;
    const char* Example1;
    const char* Example2;
  } cases[] = {{false, "*.doc|[abc", "*", "[ab]*"}, {true, "(", "\\D", "A+[bc]."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    SetFilter(fmExclude, false, "*.bak");
    QString message;
    bool stillOpen = false;
    const bool ok = Open([&](QWidget* w) {
      Click(w, "IncMaskBtn");
      // Click toggles the check box, so it is clicked only when the current state differs from the
      // one wanted.
      if (c.Regular != Checked("RegExpCB")) Click(w, "RegExpCB");
      SetText(c.Text);
      Modal.Expect([&](QWidget* msg) {
        message = DialogText(msg);
        CloseWindow(msg);
      });
      Click(w, "OKBtn");
      // The dialog has to still be visible after OK has been rejected, and only Cancel ends
      // Execute, with false.
      stillOpen = Dialog.isVisible();
      Click(w, "CancelBtn");
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(message.contains("Invalid filter mask!")) << message.toStdString();
    EXPECT_TRUE(message.contains(QString("resemble %1 or %2").arg(c.Example1, c.Example2))) << message.toStdString();
    EXPECT_EQ(Filter.Mode(), fmExclude);
    EXPECT_FALSE(Filter.Regular());
    EXPECT_EQ(Filter.Filter(), "*.bak");
  }
}

TEST_F(FilterFixture, EditExpressionsEditsOneMaskPerLine) {
  // The editor gets the masks without the leading "+", one per row. Row 1 is changed to "*.pdf",
  // and the AND prefix is added back when the text is rebuilt.
  SetFilter(fmInclude, false, "+*.doc|*.txt");
  QStringList shown;
  QString title, desc;
  ASSERT_TRUE(Open([&](QWidget* w) {
    Modal.Expect([&](QWidget* editor) {
      title = editor->windowTitle();
      desc = Child<QLabel>(editor, "lbDescriptor")->text();
      auto* view = Child<QAbstractItemView>(editor, "lbItems");
      ASSERT_NE(view, nullptr);
      QAbstractItemModel* m = view->model();
      for (int r = 0; r < m->rowCount(); ++r) shown << m->index(r, 0).data().toString();
      m->setData(m->index(1, 0), "*.pdf");
      Click(editor, "btOK");
    });
    Click(w, "btnEditMask");
    EXPECT_EQ(Text(), "+*.doc|*.pdf");  // AND kept
    Click(w, "OKBtn");
  }));
  EXPECT_EQ(shown, QStringList({"*.doc", "*.txt"}));
  EXPECT_EQ(title, "File filter:");
  EXPECT_EQ(desc, "Filter expressions:");
  EXPECT_EQ(Filter.Filter(), "+*.doc|*.pdf");
}

// With the mode off, the display reads "All files" whatever the text, and it reports no regular
// expression even after SetRegular(true).
TEST(FilterDisplay, ShowsModeAndText) {
  TTextFilter f(true, true);
  EXPECT_EQ(FilterDisplayText(f), "All files");
  f.SetFilter("*.doc|*.txt");
  f.SetMode(fmInclude);
  EXPECT_EQ(FilterDisplayText(f), "only *.doc|*.txt");
  EXPECT_FALSE(FilterDisplayRegular(f));
  f.SetMode(fmExclude);
  EXPECT_EQ(FilterDisplayText(f), "all except *.doc|*.txt");
  f.SetRegular(true);
  f.SetFilter("^~");
  EXPECT_EQ(FilterDisplayText(f), "all except ^~");
  EXPECT_TRUE(FilterDisplayRegular(f));
  f.SetMode(fmOff);
  EXPECT_EQ(FilterDisplayText(f), "All files");
  EXPECT_FALSE(FilterDisplayRegular(f));
}
