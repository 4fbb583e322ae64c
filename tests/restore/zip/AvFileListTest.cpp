#include "restore/zip/AvFileList.h"

#include <gtest/gtest.h>

TEST(FileTransferList, ZipFileEntriesAreFilesFromZip) {
  TFileTransferList list;
  int i = list.AddItem("a.txt", ftZipFile, "dir/a.txt", "dir\\a.txt", 45000.5, 0x20, 7, 100, 60, true, false,
                       true, true);
  EXPECT_EQ(i, 0);
  const TFileTransferInfo& info = list.FileTransferInfo(i);
  EXPECT_EQ(info.FType, ftFile);
  EXPECT_TRUE(info.FromZip);
  EXPECT_EQ(list.FileType(i), ftFile);
  EXPECT_TRUE(IsFileEntryType(list.FileType(i)));
  EXPECT_EQ(list.DestName(i), "a.txt");
  EXPECT_EQ(info.DirIndex, 7);
  EXPECT_EQ(info.USize, 100);
  EXPECT_EQ(info.FSize, 60);
  EXPECT_TRUE(info.Compressed && info.Encrypted && info.IsSelected);
  EXPECT_FALSE(info.ZipCompressed);

  int d = list.AddItem(".\\dir\\", ftDir, "dir\\", "dir\\sub\\", 0, 0x10);
  EXPECT_EQ(d, 1);
  EXPECT_FALSE(list.FileTransferInfo(d).FromZip);
  EXPECT_EQ(list.DestName(d), "");
  EXPECT_FALSE(list.Selected(d));
  int s = list.AddAndSelectItem("x", ftEmpty, "", "", 0, 0);
  EXPECT_TRUE(list.Selected(s));
  list.UpdateIndex(s, 42);
  EXPECT_EQ(list.FileTransferInfo(s).DirIndex, 42);
  EXPECT_EQ(list.IndexOf("A.TXT"), 0);
  EXPECT_EQ(list.IndexOf("missing"), -1);
}

TEST(FileTransferList, InvalidIndicesReadThePlaceholderAndIgnoreWrites) {
  TFileTransferList list;
  list.AddItem("a", ftFile, "a", "a", 0, 0);
  int bare = list.Add("no record");
  for (int i : {-1, list.Count(), bare}) {
    EXPECT_EQ(&list.GetFileTransferInfo(i), list.NoItem()) << i;
    EXPECT_EQ(list.GetFileType(i), ftNone) << i;
    EXPECT_FALSE(list.GetSelected(i)) << i;
    list.SetSelected(i, true);
    list.SetFileType(i, ftDir);
    EXPECT_FALSE(list.GetSelected(i)) << i;
    EXPECT_EQ(list.NoItem()->FType, ftNone);
    EXPECT_FALSE(list.NoItem()->IsSelected);
  }
  list.SetSelected(0, true);
  EXPECT_TRUE(list.GetSelected(0));
}

TEST(FileTransferList, ClearStartsOver) {
  TFileTransferList list;
  list.AddItem("a", ftFile, "a", "a", 0, 0);
  list.AddItem("b", ftFile, "b", "b", 0, 0);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.AddItem("c", ftDir, "c", "c", 0, 0), 0);
  EXPECT_EQ(list.FileType(0), ftDir);
}

TEST(FileTransferList, Classification) {
  EXPECT_TRUE(IsFileEntryType(ftLink));
  EXPECT_FALSE(IsFileEntryType(ftDir));
  EXPECT_FALSE(IsFileEntryType(ftZipFile));
  EXPECT_TRUE(IsDirEntryType(ftDir, false));
  EXPECT_FALSE(IsDirEntryType(ftEmpty, false));
  EXPECT_TRUE(IsDirEntryType(ftEmpty, true));
  EXPECT_FALSE(IsDirEntryType(ftFile, true));
  EXPECT_EQ(static_cast<int>(ftNone), 11);
  EXPECT_EQ(static_cast<int>(ftZipFile), 4);
}
