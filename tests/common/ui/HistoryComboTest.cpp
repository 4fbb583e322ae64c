#include "common/base/IniFileUtils.h"
#include "common/ui/HistoryCombo.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

namespace {
QStringList Items(const QComboBox& Combo) {
  QStringList items;
  for (int i = 0; i < Combo.count(); ++i) items << Combo.itemText(i);
  return items;
}

// The style in effect: the property, and whether the drop-down button takes room.
bool DropDown(QComboBox& Combo) {
  Combo.ensurePolished();
  QStyleOptionComboBox opt;
  opt.initFrom(&Combo);
  opt.editable = Combo.isEditable();
  opt.subControls = QStyle::SC_All;
  const int arrow = Combo.style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, &Combo).width();
  const bool dropDown = Combo.property("dropDown").toBool();
  EXPECT_EQ(dropDown, arrow > 0) << "arrow width " << arrow;
  return dropDown;
}

struct Ini {
  ScopedTempDir Dir;
  TMemIniFile File{Dir / "test.ini"};
  explicit Ini(const std::string& Text) { File.LoadFromText(Text); }
};
}  // namespace

TEST(HistoryCombo, ReadLoadsUpToTheCountAndSelectsTheFirst) {
  Ini ini("[Mask]\nHistory0=say #hi#\nHistory1=b\nHistory2=\nHistory3=c\nHistory4=d\n");
  QComboBox combo;
  combo.setMaxVisibleItems(3);
  // Negative count: the drop-down count (entries 0..2; the empty one is skipped).
  ReadHistory(ini.File, "Mask", "History", true, -1, &combo);
  EXPECT_EQ(Items(combo), (QStringList{"say \"hi\"", "b"}));
  EXPECT_EQ(combo.currentIndex(), 0);
  EXPECT_EQ(combo.currentText(), "say \"hi\"");
  EXPECT_TRUE(combo.isEditable());
  EXPECT_TRUE(DropDown(combo));

  ReadHistory(ini.File, "Mask", "History", false, 10, &combo);
  EXPECT_EQ(Items(combo), (QStringList{"say #hi#", "b", "c", "d"}));

  // A missing section leaves the combo as it was.
  ReadHistory(ini.File, "Other", "History", false, 10, &combo);
  EXPECT_EQ(Items(combo), (QStringList{"say #hi#", "b", "c", "d"}));

  // One entry already offers the drop-down; none leaves a plain edit field.
  Ini one("[Dest]\nPath0=/tmp/x\n");
  ReadHistory(one.File, "Dest", "Path", false, -1, &combo);
  EXPECT_EQ(Items(combo), QStringList{"/tmp/x"});
  EXPECT_TRUE(DropDown(combo));
  EXPECT_TRUE(combo.isEditable());
  EXPECT_EQ(combo.currentText(), "/tmp/x");
  Ini none("[Dest]\nPath0=\n");
  ReadHistory(none.File, "Dest", "Path", false, -1, &combo);
  EXPECT_EQ(Items(combo), QStringList{});
  EXPECT_FALSE(DropDown(combo));
  EXPECT_TRUE(combo.isEditable());
}

TEST(HistoryCombo, AddMovesToTopAndDropsTheOldestAtTheDropDownCount) {
  QComboBox combo;
  combo.setMaxVisibleItems(3);
  AddToHistory(&combo, "a");
  EXPECT_EQ(Items(combo), QStringList{"a"});
  EXPECT_TRUE(DropDown(combo));
  AddToHistory(&combo, "b");
  AddToHistory(&combo, "c");
  EXPECT_EQ(Items(combo), (QStringList{"c", "b", "a"}));
  EXPECT_TRUE(DropDown(combo));

  AddToHistory(&combo, "A");  // present: moved up with the new spelling
  EXPECT_EQ(Items(combo), (QStringList{"A", "c", "b"}));
  AddToHistory(&combo, "d");  // full: the oldest goes
  EXPECT_EQ(Items(combo), (QStringList{"d", "A", "c"}));
  EXPECT_EQ(combo.currentIndex(), 0);
  EXPECT_EQ(combo.currentText(), "d");

  AddToHistory(&combo, "");
  EXPECT_EQ(Items(combo), (QStringList{"d", "A", "c"}));
}

TEST(HistoryCombo, WriteStoresAtMostTheCount) {
  Ini ini("[Mask]\nHistory0=old\nHistory7=stale\n[Next]\nx=1\n");
  QComboBox combo;
  combo.addItems({"say \"hi\"", "b", "c"});
  combo.setMaxVisibleItems(2);
  WriteHistory(ini.File, "Mask", "History", true, -1, &combo);
  EXPECT_EQ(ini.File.ReadString("Mask", "History0", ""), "say #hi#");
  EXPECT_EQ(ini.File.ReadString("Mask", "History1", ""), "b");
  EXPECT_FALSE(ini.File.ValueExists("Mask", "History2"));
  EXPECT_FALSE(ini.File.ValueExists("Mask", "History7"));

  // Without erasing, entries beyond the list stay; the round trip reads it back.
  WriteHistory(ini.File, "Mask", "History", false, 3, &combo, false);
  EXPECT_EQ(ini.File.ReadString("Mask", "History2", ""), "c");
  QComboBox back;
  ReadHistory(ini.File, "Mask", "History", false, 10, &back);
  EXPECT_EQ(Items(back), (QStringList{"say \"hi\"", "b", "c"}));
}

// Typing never takes the rest of an entry: a prefix, or an entry's name in
// other case, stays as typed through Enter, while the matching entries are
// offered in a popup.
TEST(HistoryCombo, TypedTextIsNeverCompletedFromTheHistory) {
  QComboBox combo;
  MakeHistoryCombo(&combo);
  AddToHistory(&combo, "/home/u/restore-zip");
  AddToHistory(&combo, "/home/u/backup/docs");
  combo.show();
  combo.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&combo));
  QLineEdit* edit = combo.lineEdit();
  for (const QString typed : {"/home/u/restore", "/home/u/backup", "/home/u/Restore-Zip"}) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    EXPECT_EQ(edit->text(), typed);
    EXPECT_FALSE(edit->hasSelectedText()) << typed.toStdString();
    EXPECT_EQ(combo.completer()->popup()->isVisible(), !typed.contains('R')) << typed.toStdString();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(combo.currentText(), typed);
    combo.completer()->popup()->hide();
  }
  EXPECT_EQ(Items(combo), (QStringList{"/home/u/backup/docs", "/home/u/restore-zip"}));
}

// A long entry does not widen the field, so the controls beside it keep
// their place.
TEST(HistoryCombo, WidthDoesNotFollowTheText) {
  QComboBox combo;
  AddToHistory(&combo, "/a");
  const int shortWidth = combo.sizeHint().width();
  AddToHistory(&combo, QString(200, QLatin1Char('x')).prepend(QLatin1Char('/')));
  combo.setEditText(QString(300, 'y'));
  EXPECT_EQ(combo.sizeHint().width(), shortWidth);
}
