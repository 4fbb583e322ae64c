// "Edit group list": several entries moved or removed at once, renames
// refused for a name already in the list, and each entry's origin kept.
#include "starter/ui/GroupListDialog.h"
#include "support/ui/WidgetDriving.h"

#include <QListWidget>
#include <QPushButton>

namespace {
QStringList Names(const std::vector<TGroupListEntry>& Entries) {
  QStringList names;
  for (const TGroupListEntry& e : Entries) names << e.Name;
  return names;
}

std::vector<int> Origins(const std::vector<TGroupListEntry>& Entries) {
  std::vector<int> origins;
  for (const TGroupListEntry& e : Entries) origins.push_back(e.Original);
  return origins;
}

void SelectRows(QWidget* Dlg, std::initializer_list<int> Rows) {
  auto* list = Child<QListWidget>(Dlg, "lbGroups");
  list->clearSelection();
  for (int r : Rows) list->item(r)->setSelected(true);
}
}  // namespace

// Moving [b, d] of [a, b, c, d, e] up gives [b, a, d, c, e]; again, b
// stops at the top and d closes up to it: [b, d, a, c, e]. Moving [a, e]
// down keeps e at the end; moving [b, d, a] up keeps b and d in their
// order. Removing two leaves the rest in order, and every entry still
// names the group it came from.
TEST(GroupListDialog, MovesAndRemovesSeveralKeepingTheirOrder) {
  TModalAnswers Modal;
  Modal.Expect([](QWidget* dlg) {
    EXPECT_EQ(dlg->windowTitle(), "Edit group list");
    SelectRows(dlg, {1, 3});
    Click(dlg, "btUp");
    auto* list = Child<QListWidget>(dlg, "lbGroups");
    auto texts = [list] {
      QStringList t;
      for (int i = 0; i < list->count(); ++i) t << list->item(i)->text();
      return t.join("");
    };
    EXPECT_EQ(texts(), "badce");
    SelectRows(dlg, {0, 2});
    Click(dlg, "btUp");
    EXPECT_EQ(texts(), "bdace");
    EXPECT_FALSE(Child<QPushButton>(dlg, "btUp")->isEnabled()) << "b and d are at the top";
    SelectRows(dlg, {2, 4});
    Click(dlg, "btDown");
    EXPECT_EQ(texts(), "bdcae");
    SelectRows(dlg, {0, 1, 3});
    Click(dlg, "btUp");
    EXPECT_EQ(texts(), "bdace") << "b and d stay on top in their order";
    SelectRows(dlg, {1, 2});
    Click(dlg, "btRemove");
    EXPECT_EQ(texts(), "bce");
    list->setCurrentRow(2);
    Click(dlg, "btOK");
  });
  std::vector<TGroupListEntry> entries;
  int selected = 0;
  ASSERT_TRUE(EditGroupList({"a", "b", "c", "d", "e"}, entries, selected));
  EXPECT_EQ(Names(entries), QStringList({"b", "c", "e"}));
  EXPECT_EQ(Origins(entries), std::vector<int>({1, 2, 4}));
  EXPECT_EQ(selected, 2);
}

// A rename to a name in the list, whatever its case, is refused with "Item
// "..." already exists!" and asked again; a change of case of the entry
// itself is a rename. Cancel gives the caller nothing.
TEST(GroupListDialog, RenameRefusesANameInTheList) {
  TModalAnswers Modal;
  QStringList messages;
  Modal.Expect([&](QWidget* dlg) {
    Child<QListWidget>(dlg, "lbGroups")->setCurrentRow(0);
    TModalAnswers inner;
    inner.Expect([](QWidget* input) {
      TypeInto(input, "edText", "WEEKLY");
      Click(input, "btOK");
    });
    inner.Ok(&messages);
    inner.Expect([](QWidget* input) {
      TypeInto(input, "edText", "DAILY");
      Click(input, "btOK");
    });
    Click(dlg, "btRename");
    Click(dlg, "btOK");
  });
  std::vector<TGroupListEntry> entries;
  int selected = 0;
  ASSERT_TRUE(EditGroupList({"Daily", "Weekly"}, entries, selected));
  EXPECT_EQ(Names(entries), QStringList({"DAILY", "Weekly"}));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("Item \"WEEKLY\" already exists!")) << messages[0].toStdString();

  Modal.Expect([](QWidget* dlg) {
    SelectRows(dlg, {0});
    Click(dlg, "btRemove");
    Click(dlg, "btCancel");
  });
  entries.clear();
  EXPECT_FALSE(EditGroupList({"Daily"}, entries, selected));
  EXPECT_TRUE(entries.empty());
}
