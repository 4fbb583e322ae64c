/*
 * Tests the shared dialogs by answering each modal window from inside its event loop.
 * TModalAnswers handlers check object names, titles and layout, then click buttons or type keys.
 * The call under test returns only after the handler closes the dialog, so its result is checked
 * afterwards. Covered are InputString, EditItemList with nested edit dialogs, ShowDetailInfo's
 * expanding list, SelectDirectory and the default file chooser, and SelectOption's button grid and
 * result encoding. Child records a failure for a missing widget and returns null, so handlers
 * return early instead of dereferencing it.
 */
#include "common/ui/FileChooser.h"
#include "common/ui/SharedDialogs.h"
#include "common/ui/WindowPlacement.h"
#include "support/TestEnv.h"
#include "support/ui/ModalAnswers.h"
#include "support/ui/ScriptedFileChooser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {
// A fixed screen position handed to every dialog call.
const QPoint Pos(20, 20);

template <class T>
T* Child(QWidget* Parent, const char* Name) {
  T* w = Parent->findChild<T*>(Name);
  // A non-fatal expectation: the caller receives null and can still close the dialog, so no modal
  // loop is left waiting.
  EXPECT_NE(w, nullptr) << Name;
  return w;
}

void Click(QWidget* Dialog, const char* Name) {
  // A missing button is already recorded by Child, and the click is skipped.
  if (auto* b = Child<QPushButton>(Dialog, Name)) QTest::mouseClick(b, Qt::LeftButton);
}

// Answers the "Edit text" dialog opened next: checks its caption
// and text, types NewText and presses Enter.
void AnswerEditText(TModalAnswers& Modal, const QString& Caption, const QString& OldText, const QString& NewText) {
  // Queued before the button that opens the edit dialog is clicked, so the handler is ready when
  // that nested modal loop starts.
  Modal.Expect(
      [=](QWidget* dlg) {
        EXPECT_EQ(dlg->windowTitle(), Caption);
        auto* edit = Child<QLineEdit>(dlg, "edText");
        if (!edit) return;
        EXPECT_EQ(edit->text(), OldText);
        // Clearing first makes NewText replace OldText instead of extending it.
        edit->clear();
        QTest::keyClicks(edit, NewText);
        QTest::keyClick(edit, Qt::Key_Return);
      });
}

QStringList ListTexts(QListWidget* List) {
  QStringList items;
  for (int i = 0; i < List->count(); ++i) items << List->item(i)->text();
  return items;
}
}  // namespace

TEST(InputString, EnterTakesTheTextEscapeKeepsIt) {
  TModalAnswers Modal;
  QString text = "old";
  Modal.Expect([](QWidget* dlg) {
    EXPECT_EQ(dlg->windowTitle(), "Edit text");  // an empty title keeps the caption
    auto* edit = Child<QLineEdit>(dlg, "edText");
    auto* desc = Child<QLabel>(dlg, "lbDescriptor");
    if (!edit || !desc) return;
    EXPECT_EQ(desc->text(), "Mask:");
    EXPECT_EQ(edit->toolTip(), "Mask:");
    EXPECT_EQ(edit->text(), "old");
    // End moves the cursor past "old", so the typed "er" appends and gives "older".
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, "er");
    QTest::keyClick(edit, Qt::Key_Return);
  });
  EXPECT_TRUE(InputString(Pos, "", "Mask:", text));
  EXPECT_EQ(text, "older");

  Modal.Expect([](QWidget* dlg) {
    EXPECT_EQ(dlg->windowTitle(), "Rename");
    if (auto* edit = Child<QLineEdit>(dlg, "edText")) {
      QTest::keyClicks(edit, "xyz");
      // Escape cancels: InputString returns false, and text stays "older" despite the typed "xyz".
      QTest::keyClick(edit, Qt::Key_Escape);
    }
  });
  EXPECT_FALSE(InputString(Pos, "Rename", "Mask:", text));
  EXPECT_EQ(text, "older");
}

TEST(InputString, WidensForALongText) {
  TModalAnswers Modal;
  const QString text(300, u'W');
  QString value = text;
  Modal.Expect([&](QWidget* dlg) {
    auto* edit = Child<QLineEdit>(dlg, "edText");
    if (edit) {
      // Needed width is the advance of 300 W's plus 20 scaled pixels. If needed is 3000 and the
      // screen offers 1920, the two checks pin the width to exactly 1920.
      const int needed = edit->fontMetrics().horizontalAdvance(text) + ScaledPixels(20, dlg->screen());
      const int available = dlg->screen()->availableGeometry().width();
      EXPECT_GE(dlg->width(), std::min(needed, available));
      EXPECT_LE(dlg->width(), available);
    }
    Click(dlg, "btOK");
  });
  EXPECT_TRUE(InputString(Pos, "", "", value));
  EXPECT_EQ(value, text);
}

TEST(EditItemList, EditsTheListAndHandsItBackOnOk) {
  TModalAnswers Modal;
  QStringList items{"a", "b", "c"};
  const QStringList defaults{"x", "y"};
  // 1 preselects "b"; the final selection is written back on OK.
  int selected = 1;
  Modal.Expect([&](QWidget* dlg) {
    EXPECT_EQ(dlg->windowTitle(), "Expressions");
    auto* list = Child<QListWidget>(dlg, "lbItems");
    if (!list) return;
    EXPECT_EQ(list->currentRow(), 1);

    // Add: appended and selected.
    AnswerEditText(Modal, "Add item", "", "d");
    Click(dlg, "btAdd");
    EXPECT_EQ(ListTexts(list), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(list->currentRow(), 3);

    // Change by double-click.
    AnswerEditText(Modal, "Edit item", "b", "B");
    const QRect rect = list->visualItemRect(list->item(1));
    // The single click selects row 1 first, so the double-click edits "b".
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(ListTexts(list), (QStringList{"a", "B", "c", "d"}));

    // Remove: the selection stays at the place, or moves to the last item.
    Click(dlg, "btRemove");
    EXPECT_EQ(ListTexts(list), (QStringList{"a", "c", "d"}));
    EXPECT_EQ(list->currentRow(), 1);
    list->setCurrentRow(2);
    Click(dlg, "btRemove");
    EXPECT_EQ(ListTexts(list), (QStringList{"a", "c"}));
    EXPECT_EQ(list->currentRow(), 1);

    // Up and down swap with the neighbour; the selection follows.
    Click(dlg, "btUp");
    EXPECT_EQ(ListTexts(list), (QStringList{"c", "a"}));
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_FALSE(Child<QPushButton>(dlg, "btUp")->isEnabled());
    Click(dlg, "btDown");
    EXPECT_EQ(ListTexts(list), (QStringList{"a", "c"}));
    EXPECT_EQ(list->currentRow(), 1);

    Click(dlg, "btRemoveAll");
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(Child<QPushButton>(dlg, "btRemove")->isEnabled());
    // btDefault replaces the empty list with the defaults "x", "y".
    Click(dlg, "btDefault");
    EXPECT_EQ(ListTexts(list), defaults);
    // The row current at OK becomes the selected index, and the list replaces items.
    list->setCurrentRow(1);
    Click(dlg, "btOK");
  });
  EXPECT_TRUE(EditItemList(Pos, "Expressions", "Regular expressions:", items, defaults, &selected));
  EXPECT_EQ(items, defaults);
  EXPECT_EQ(selected, 1);
}

TEST(EditItemList, CancelDiscardsTheEdits) {
  TModalAnswers Modal;
  QStringList items{"a", "b"};
  int selected = 0;
  Modal.Expect([&](QWidget* dlg) {
    EXPECT_EQ(dlg->windowTitle(), "Select item from list");
    // An empty title gives "Select item from list". The add and remove-all change only the
    // dialog's copy, so Cancel leaves items and selected as they were.
    AnswerEditText(Modal, "Add item", "", "c");
    Click(dlg, "btAdd");
    Click(dlg, "btRemoveAll");
    Click(dlg, "btCancel");
  });
  EXPECT_FALSE(EditItemList(Pos, "", "", items, {}, &selected));
  EXPECT_EQ(items, (QStringList{"a", "b"}));
  EXPECT_EQ(selected, 0);
}

TEST(ShowDetailInfo, DetailsTogglesTheListAndTheHeight) {
  TModalAnswers Modal;
  Modal.Expect([](QWidget* dlg) {
    EXPECT_EQ(dlg->windowTitle(), "Information");
    EXPECT_EQ(Child<QLabel>(dlg, "lbSummary")->text(), "2 errors");
    auto* list = Child<QListWidget>(dlg, "lbDetails");
    auto* details = Child<QPushButton>(dlg, "btDetails");
    if (!list || !details) return;
    EXPECT_EQ(ListTexts(list), (QStringList{"first <b>", "second"}));
    // The details list starts hidden at the collapsed height.
    EXPECT_FALSE(list->isVisible());
    const int height = dlg->height();
    // The cache key identifies the current icon, so a changed arrow can be detected.
    const qint64 arrow = details->icon().cacheKey();
    // Showing the list grows the dialog by 94 pixels scaled for its screen.
    const int grow = ScaledPixels(94, dlg->screen());

    QTest::mouseClick(details, Qt::LeftButton);
    EXPECT_TRUE(list->isVisible());
    // The resize may take effect after later events, so the height is polled for up to 15 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg->height() == height + grow; }, 15000)) << dlg->height();
    EXPECT_NE(details->icon().cacheKey(), arrow);

    QTest::mouseClick(details, Qt::LeftButton);
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg->height() == height; }, 15000)) << dlg->height();
    Click(dlg, "btOK");
  });
  ShowDetailInfo(Pos, "", "2 errors", {"first <b>", "second"}, 1);

  Modal.Expect([](QWidget* dlg) {
    EXPECT_EQ(dlg->windowTitle(), "Restore");
    Click(dlg, "btOK");
  });
  // An empty details list still opens the dialog, with the given title.
  ShowDetailInfo(Pos, "Restore", "done", {}, 2);
}

// SelectDirectory asks the installed chooser for a folder; Cancel keeps Dir.
TEST(SelectDirectory, AsksTheChooserForAFolder) {
  // The first request is answered with "/chosen", the second is cancelled.
  TScriptedFileChooser chooser;
  chooser.Choose("/chosen");
  chooser.Cancel();
  QString dir = "/start";
  EXPECT_TRUE(SelectDirectory(nullptr, "Destination", dir));
  EXPECT_EQ(dir, "/chosen");
  // A cancelled request leaves dir at its last value.
  EXPECT_FALSE(SelectDirectory(nullptr, "Destination", dir));
  EXPECT_EQ(dir, "/chosen");
  ASSERT_EQ(chooser.Requests.size(), 2u);
  EXPECT_EQ(chooser.Requests[0].Kind, TScriptedFileChooser::fkFolder);
  EXPECT_EQ(chooser.Requests[0].Request.Title, "Destination");
  // The first request carries the title and the starting dir as they stood before the call.
  EXPECT_EQ(chooser.Requests[0].Request.Dir, "/start");
}

// Without a chooser installed the Qt file dialog is shown, set up as asked,
// at the caller's size; Cancel gives no choice.
TEST(FileChooser, TheDefaultShowsTheQtFileDialog) {
  ScopedTempDir tmp;
  const struct {
    TScriptedFileChooser::TKind Kind;
    QFileDialog::FileMode Mode;
    QFileDialog::AcceptMode Accept;
  } cases[] = {{TScriptedFileChooser::fkOpen, QFileDialog::ExistingFile, QFileDialog::AcceptOpen},
               {TScriptedFileChooser::fkSave, QFileDialog::AnyFile, QFileDialog::AcceptSave},
               {TScriptedFileChooser::fkFolder, QFileDialog::Directory, QFileDialog::AcceptOpen}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Kind));
    TFileRequest request;
    request.Title = "Choose";
    request.Dir = QString::fromStdString(tmp.Path());
    request.Filters = {"Zip archives (*.zip)", "all (*)"};
    request.DefaultSuffix = "zip";
    QSize size(900, 640);
    // Size points at the caller's QSize. The dialog opens at 900x640, and its final size, 950x700,
    // is written back through the pointer even on reject.
    request.Size = &size;
    TModalAnswers modal;
    modal.ExpectOf<QFileDialog>([&](QFileDialog* d) {
      EXPECT_EQ(d->windowTitle(), "Choose");
      EXPECT_EQ(d->fileMode(), c.Mode);
      EXPECT_EQ(d->acceptMode(), c.Accept);
      EXPECT_EQ(d->testOption(QFileDialog::ShowDirsOnly), c.Kind == TScriptedFileChooser::fkFolder);
      EXPECT_EQ(d->directory().absolutePath(), request.Dir);
      EXPECT_EQ(d->nameFilters(), request.Filters);
      EXPECT_EQ(d->defaultSuffix(), "zip");
      EXPECT_EQ(d->size(), QSize(900, 640));
      d->resize(950, 700);
      d->reject();
    });
    QString chosen = "unchanged";
    // With no chooser installed, FileChooser() gives the default, which shows QFileDialog.
    TFileChooser& dialogs = FileChooser();
    const bool ok = c.Kind == TScriptedFileChooser::fkOpen   ? dialogs.OpenFile(nullptr, request, chosen)
                    : c.Kind == TScriptedFileChooser::fkSave ? dialogs.SaveFile(nullptr, request, chosen)
                                                             : dialogs.ChooseFolder(nullptr, request, chosen);
    EXPECT_FALSE(ok);
    // A rejected dialog leaves chosen untouched.
    EXPECT_EQ(chosen, "unchanged");
    EXPECT_EQ(size, QSize(950, 700));
  }
}

// Seven buttons and Cancel in rows of three: the last row (two buttons and
// Cancel) right-aligned; the result is the index, +256 with the box checked.
TEST(SelectOption, RowsOfThreeAndTheCheckedOption) {
  const QStringList buttons = {"a", "b", "c", "d", "e", "f", "g"};
  struct TCase {
    const char* Press;
    bool Check;
    int Expected;
  } cases[] = {{"btOption0", false, 0}, {"btOption5", true, 5 + 256}, {"btOption6", false, 6}, {"btCancel", true, -1}};
  for (const TCase& c : cases) {
    TModalAnswers Modal;
    Modal.Expect([&](QWidget* dlg) {
      EXPECT_EQ(dlg->windowTitle(), "Arcavo");
      // Cancel holds the focus when the dialog opens.
      EXPECT_EQ(dlg->focusWidget(), Child<QPushButton>(dlg, "btCancel"));
      auto* grid = Child<QWidget>(dlg, "pnButtons");
      auto cell = [&](const char* Name) {
        auto* b = Child<QPushButton>(dlg, Name);
        auto* layout = static_cast<QGridLayout*>(grid->layout());
        int row = -1, col = -1, rs, cs;
        // getItemPosition reports row and column; the lambda returns them as x = column, y = row.
        layout->getItemPosition(layout->indexOf(b), &row, &col, &rs, &cs);
        return QPoint(col, row);
      };
      // Seven buttons plus Cancel take 8 cells in rows of three. Rows 0 and 1 are full, so "f"
      // (btOption5) ends row 1 at column 2. Row 2 is right-aligned, with "g" at column 1 and
      // Cancel at column 2.
      EXPECT_EQ(cell("btOption2"), QPoint(2, 0));
      EXPECT_EQ(cell("btOption5"), QPoint(2, 1));
      EXPECT_EQ(cell("btOption6"), QPoint(1, 2));
      EXPECT_EQ(cell("btCancel"), QPoint(2, 2));
      if (c.Check) Child<QCheckBox>(dlg, "cbOption")->setChecked(true);
      Click(dlg, c.Press);
    });
    EXPECT_EQ(SelectOption(Pos, "Arcavo", "Caption", buttons, "Option"), c.Expected) << c.Press;
  }
}

// Six buttons leave Cancel alone in the last row, at its right end; without
// an option text there is no box and nothing adds 256.
TEST(SelectOption, CancelAloneAtTheRightAndNoOption) {
  TModalAnswers Modal;
  Modal.Expect([](QWidget* dlg) {
    auto* grid = static_cast<QGridLayout*>(Child<QWidget>(dlg, "pnButtons")->layout());
    int row, col, rs, cs;
    grid->getItemPosition(grid->indexOf(Child<QPushButton>(dlg, "btCancel")), &row, &col, &rs, &cs);
    // Six buttons fill rows 0 and 1, so Cancel sits alone at row 2, column 2.
    EXPECT_EQ(QPoint(col, row), QPoint(2, 2));
    // The last argument of SelectOption gives the Cancel button its text.
    EXPECT_EQ(Child<QPushButton>(dlg, "btCancel")->text(), "Stop");
    EXPECT_TRUE(Child<QCheckBox>(dlg, "cbOption")->isHidden());
    // Checking the hidden box still adds nothing: the result is 3, not 259.
    Child<QCheckBox>(dlg, "cbOption")->setChecked(true);
    Click(dlg, "btOption3");
  });
  EXPECT_EQ(SelectOption(Pos, "T", "C", {"1", "2", "3", "4", "5", "6"}, QString(), "Stop"), 3);
}
