#include "common/ui/SharedDialogs.h"
#include "common/ui/WindowPlacement.h"
#include "support/TestEnv.h"
#include "support/ui/WhenModal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {
const QPoint Pos(20, 20);

template <class T>
T* Child(QWidget* Parent, const char* Name) {
  T* w = Parent->findChild<T*>(Name);
  EXPECT_NE(w, nullptr) << Name;
  return w;
}

void Click(QWidget* Dialog, const char* Name) {
  if (auto* b = Child<QPushButton>(Dialog, Name)) QTest::mouseClick(b, Qt::LeftButton);
}

// Answers the "Edit text" dialog that Outer opens next: checks its caption
// and text, types NewText and presses Enter.
void AnswerEditText(QWidget* Outer, const QString& Caption, const QString& OldText, const QString& NewText) {
  WhenModal(
      [=](QWidget* dlg) {
        EXPECT_EQ(dlg->windowTitle(), Caption);
        auto* edit = Child<QLineEdit>(dlg, "edText");
        if (!edit) return;
        EXPECT_EQ(edit->text(), OldText);
        edit->clear();
        QTest::keyClicks(edit, NewText);
        QTest::keyClick(edit, Qt::Key_Return);
      },
      Outer);
}

QStringList ListTexts(QListWidget* List) {
  QStringList items;
  for (int i = 0; i < List->count(); ++i) items << List->item(i)->text();
  return items;
}
}  // namespace

TEST(InputString, EnterTakesTheTextEscapeKeepsIt) {
  QString text = "old";
  WhenModal([](QWidget* dlg) {
    EXPECT_EQ(dlg->windowTitle(), "Edit text");  // an empty title keeps the caption
    auto* edit = Child<QLineEdit>(dlg, "edText");
    auto* desc = Child<QLabel>(dlg, "lbDescriptor");
    if (!edit || !desc) return;
    EXPECT_EQ(desc->text(), "Mask:");
    EXPECT_EQ(edit->toolTip(), "Mask:");
    EXPECT_EQ(edit->text(), "old");
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, "er");
    QTest::keyClick(edit, Qt::Key_Return);
  });
  EXPECT_TRUE(InputString(Pos, "", "Mask:", text));
  EXPECT_EQ(text, "older");

  WhenModal([](QWidget* dlg) {
    EXPECT_EQ(dlg->windowTitle(), "Rename");
    if (auto* edit = Child<QLineEdit>(dlg, "edText")) {
      QTest::keyClicks(edit, "xyz");
      QTest::keyClick(edit, Qt::Key_Escape);
    }
  });
  EXPECT_FALSE(InputString(Pos, "Rename", "Mask:", text));
  EXPECT_EQ(text, "older");
}

TEST(InputString, WidensForALongText) {
  const QString text(300, u'W');
  QString value = text;
  WhenModal([&](QWidget* dlg) {
    auto* edit = Child<QLineEdit>(dlg, "edText");
    if (edit) {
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
  QStringList items{"a", "b", "c"};
  const QStringList defaults{"x", "y"};
  int selected = 1;
  WhenModal([&](QWidget* dlg) {
    EXPECT_EQ(dlg->windowTitle(), "Expressions");
    auto* list = Child<QListWidget>(dlg, "lbItems");
    if (!list) return;
    EXPECT_EQ(list->currentRow(), 1);

    // Add: appended and selected.
    AnswerEditText(dlg, "Add item", "", "d");
    Click(dlg, "btAdd");
    EXPECT_EQ(ListTexts(list), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(list->currentRow(), 3);

    // Change by double-click.
    AnswerEditText(dlg, "Edit item", "b", "B");
    const QRect rect = list->visualItemRect(list->item(1));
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
    Click(dlg, "btDefault");
    EXPECT_EQ(ListTexts(list), defaults);
    list->setCurrentRow(1);
    Click(dlg, "btOK");
  });
  EXPECT_TRUE(EditItemList(Pos, "Expressions", "Regular expressions:", items, defaults, &selected));
  EXPECT_EQ(items, defaults);
  EXPECT_EQ(selected, 1);
}

TEST(EditItemList, CancelDiscardsTheEdits) {
  QStringList items{"a", "b"};
  int selected = 0;
  WhenModal([&](QWidget* dlg) {
    EXPECT_EQ(dlg->windowTitle(), "Select item from list");
    AnswerEditText(dlg, "Add item", "", "c");
    Click(dlg, "btAdd");
    Click(dlg, "btRemoveAll");
    Click(dlg, "btCancel");
  });
  EXPECT_FALSE(EditItemList(Pos, "", "", items, {}, &selected));
  EXPECT_EQ(items, (QStringList{"a", "b"}));
  EXPECT_EQ(selected, 0);
}

TEST(ShowDetailInfo, DetailsTogglesTheListAndTheHeight) {
  WhenModal([](QWidget* dlg) {
    EXPECT_EQ(dlg->windowTitle(), "Information");
    EXPECT_EQ(Child<QLabel>(dlg, "lbSummary")->text(), "2 errors");
    auto* list = Child<QListWidget>(dlg, "lbDetails");
    auto* details = Child<QPushButton>(dlg, "btDetails");
    if (!list || !details) return;
    EXPECT_EQ(ListTexts(list), (QStringList{"first <b>", "second"}));
    EXPECT_FALSE(list->isVisible());
    const int height = dlg->height();
    const qint64 arrow = details->icon().cacheKey();
    const int grow = ScaledPixels(94, dlg->screen());

    QTest::mouseClick(details, Qt::LeftButton);
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg->height() == height + grow; }, 2000)) << dlg->height();
    EXPECT_NE(details->icon().cacheKey(), arrow);

    QTest::mouseClick(details, Qt::LeftButton);
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg->height() == height; }, 2000)) << dlg->height();
    Click(dlg, "btOK");
  });
  ShowDetailInfo(Pos, "", "2 errors", {"first <b>", "second"}, 1);

  WhenModal([](QWidget* dlg) {
    EXPECT_EQ(dlg->windowTitle(), "Restore");
    Click(dlg, "btOK");
  });
  ShowDetailInfo(Pos, "Restore", "done", {}, 2);
}

TEST(SelectDirectory, ReturnsTheChosenFolder) {
  ScopedTempDir tmp;
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(tmp / "sub")));
  QString dir = QString::fromStdString(tmp.Path());
  WhenModal([](QWidget* dlg) {
    auto* files = qobject_cast<QFileDialog*>(dlg);
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(files->testOption(QFileDialog::ShowDirsOnly));
    files->selectFile("sub");
    static_cast<QDialog*>(files)->accept();  // QFileDialog::accept takes the selection
  });
  EXPECT_TRUE(SelectDirectory(nullptr, "Destination", dir));
  EXPECT_EQ(QDir(dir), QDir(QString::fromStdString(tmp / "sub")));

  const QString before = dir;
  WhenModal([](QWidget* dlg) { qobject_cast<QDialog*>(dlg)->reject(); });
  EXPECT_FALSE(SelectDirectory(nullptr, "Destination", dir));
  EXPECT_EQ(dir, before);
}
