// The window's layout holds still: switching modes, choosing a zip source
// and the lines a run fills leave the folder tree as it is.
#include "restore/ui/MainWindowFixture.h"
#include "restore/ZipTestUtil.h"
#include "support/ui/ModalAnswers.h"

#include <QApplication>

namespace {
// Lets every pending layout request place its widgets.
void Settle() {
  for (int i = 0; i < 4; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();
  }
}
}  // namespace

TEST_F(MainWindowFixture, FolderTreeKeepsItsSizeAcrossModesSourcesAndARun) {
  WriteFileBytes(src + "/a.txt", "a");
  WriteZipFixture(src + "/backup.zip", {Entry("b.txt", "b")});
  ::mkdir(dst.c_str(), 0755);
  Open();
  ChooseSource(src);
  ChooseTarget(dst);
  Settle();
  QTreeView* tree = Find<QTreeView>("tvFolders");
  const QSize size = tree->size();
  ASSERT_GT(size.height(), 0);

  for (const char* mode : {"rbSelected", "rbSchedule", "rbWholeDir"}) {
    Click(mode);
    Settle();
    EXPECT_EQ(tree->size(), size) << mode;
  }

  // "selected files": its buttons at their own width, side by side.
  Click("rbSelected");
  Settle();
  QWidget* modes = Find<QWidget>("pcModes");
  QPushButton* open = Find<QPushButton>("btOpen");
  QPushButton* all = Find<QPushButton>("btSelectFiles");
  QPushButton* none = Find<QPushButton>("btDeselectFiles");
  EXPECT_LT(open->width() + all->width() + none->width(), modes->width());
  EXPECT_EQ(all->y(), open->y());
  EXPECT_EQ(none->y(), open->y());
  QLabel* hint = Find<QLabel>("laSelectedHint");
  ASSERT_TRUE(hint);
  EXPECT_TRUE(hint->isVisible());

  // A zip source hides the subdirectory and security-copy controls.
  Click("rbWholeDir");
  ChooseSource(src + "/backup.zip");
  Settle();
  EXPECT_EQ(tree->size(), size);
  ChooseSource(src);
  Settle();
  EXPECT_EQ(tree->size(), size);

  // A run writes the counter line, which stays after it.
  TModalAnswers answers;
  answers.Ok();
  Click("btRestore");
  ASSERT_TRUE(WaitIdle());
  Settle();
  ASSERT_FALSE(Find<QLabel>("laCount")->text().isEmpty());
  EXPECT_EQ(tree->size(), size);
}
