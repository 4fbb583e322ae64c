/*
 * Exercises TFileTransferList, a list of named entries that each carry a transfer record with a
 * type, selection flag, sizes and source and destination texts. Entries are added with AddItem or
 * AddAndSelectItem, or with Add, which gives a name but no record; they are then read back by
 * index and searched with IndexOf. Invalid indices and record-less entries read a shared
 * placeholder and drop writes. The texts of all entries share one growing buffer that has to
 * survive Delete and Clear. The free functions IsFileEntryType and IsDirEntryType classify entry
 * types.
 */
#include "restore/zip/AvFileList.h"

#include <gtest/gtest.h>

#include <iterator>
#include <stdexcept>

TEST(FileTransferList, ZipFileEntriesAreFilesFromZip) {
  TFileTransferList list;
  // The four trailing flags end up as Compressed, Encrypted and IsSelected set and ZipCompressed
  // clear, as the checks below show; ftZipFile is stored as ftFile with FromZip set.
  int i = list.AddItem("a.txt", ftZipFile, "dir/a.txt", "dir\\a.txt", 45000.5, 0x20, 7, 100, 60, true, false,
                       true, true);
  EXPECT_EQ(i, 0);
  const TFileTransferInfo& info = list.FileTransferInfo(i);
  EXPECT_EQ(info.FType, ftFile);
  EXPECT_TRUE(info.FromZip);
  EXPECT_EQ(list.FileType(i), ftFile);
  EXPECT_TRUE(IsFileEntryType(list.FileType(i)));
  // DestName is the part of the destination after its last delimiter: "dir\\a.txt" gives "a.txt".
  EXPECT_EQ(list.DestName(i), "a.txt");
  EXPECT_EQ(info.DirIndex, 7);
  EXPECT_EQ(info.USize, 100);
  EXPECT_EQ(info.FSize, 60);
  EXPECT_TRUE(info.Compressed && info.Encrypted && info.IsSelected);
  EXPECT_FALSE(info.ZipCompressed);

  // The destination ends in a delimiter, so DestName is empty; the short AddItem form leaves the
  // entry unselected.
  int d = list.AddItem(".\\dir\\", ftDir, "dir\\", "dir\\sub\\", 0, 0x10);
  EXPECT_EQ(d, 1);
  EXPECT_FALSE(list.FileTransferInfo(d).FromZip);
  EXPECT_EQ(list.DestName(d), "");
  EXPECT_FALSE(list.Selected(d));
  int s = list.AddAndSelectItem("x", ftEmpty, "", "", 0, 0);
  EXPECT_TRUE(list.Selected(s));
  list.UpdateIndex(s, 42);
  EXPECT_EQ(list.FileTransferInfo(s).DirIndex, 42);
  // IndexOf matches names regardless of case and gives -1 when none matches.
  EXPECT_EQ(list.IndexOf("A.TXT"), 0);
  EXPECT_EQ(list.IndexOf("missing"), -1);
}

TEST(FileTransferList, InvalidIndicesReadThePlaceholderAndIgnoreWrites) {
  TFileTransferList list;
  list.AddItem("a", ftFile, "a", "a", 0, 0);
  // Add creates an entry without a transfer record, here at index 1.
  int bare = list.Add("no record");
  // Three kinds of invalid index: below zero, one past the end, and an entry with no record.
  for (int i : {-1, list.Count(), bare}) {
    EXPECT_EQ(&list.GetFileTransferInfo(i), list.NoItem()) << i;
    EXPECT_EQ(list.GetFileType(i), ftNone) << i;
    EXPECT_FALSE(list.GetSelected(i)) << i;
    // These writes must not reach the shared placeholder, or later reads of any invalid index
    // would see them.
    list.SetSelected(i, true);
    list.SetFileType(i, ftDir);
    EXPECT_FALSE(list.GetSelected(i)) << i;
    EXPECT_EQ(list.NoItem()->FType, ftNone);
    EXPECT_FALSE(list.NoItem()->IsSelected);
  }
  // A valid index takes the same write.
  list.SetSelected(0, true);
  EXPECT_TRUE(list.GetSelected(0));
}

// The texts of all entries share one buffer, kept in the shortest form
// that gives them back (destination the same as the source, name the
// source's tail): every form, long texts, and many entries after the
// buffer has grown read back as they were given.
TEST(FileTransferList, TextsOfEveryFormReadBackAfterGrowth) {
  // 200 + 1 + 20000 = 20201 characters, longer than a 16-bit length can hold.
  const std::string longPath = std::string(200, 'd') + "/" + std::string(20000, 'f');
  struct {
    std::string name, source, dest, destName;
  } forms[] = {
      {"a.txt", "dir/a.txt", "dir/a.txt", "a.txt"},      // a file of a single archive
      {"a.txt", "a.txt", "sub/a.txt", "a.txt"},          // a file of a per-directory load
      {"./dir/", "dir/", "dir/", ""},                    // a directory
      {"backup.zip", "/b/backup.zip", "", ""},           // an archive
      {"x", "", "", ""},                                 // empty texts
      {"other", "dir/a.txt", "c:\\x\\b.txt", "b.txt"},  // nothing shared
      {std::string(20000, 'f'), longPath, longPath, std::string(20000, 'f')},
      {std::string(300, 'n'), longPath, "d:" + longPath, std::string(20000, 'f')},
  };
  TFileTransferList list;
  const int rounds = 100;
  for (int r = 0; r < rounds; ++r)
    for (const auto& f : forms) list.AddItem(f.name, ftFile, f.source, f.dest, r, 0);
  const int bare = list.Add("bare name");
  ASSERT_EQ(list.Count(), rounds * static_cast<int>(std::size(forms)) + 1);
  for (int i = 0; i < bare; ++i) {
    const auto& f = forms[i % std::size(forms)];
    ASSERT_EQ(list.Strings(i), f.name) << i;
    ASSERT_EQ(list.Source(i), f.source) << i;
    ASSERT_EQ(list.Dest(i), f.dest) << i;
    ASSERT_EQ(list.DestName(i), f.destName) << i;
    // Entry 17, for example, is form 17 % 8 = 1 of round 17 / 8 = 2.
    ASSERT_EQ(list.FileTransferInfo(i).FTimeStamp, i / static_cast<int>(std::size(forms))) << i;
  }
  EXPECT_EQ(list.Strings(bare), "bare name");
  EXPECT_EQ(list.Source(bare), "");
  EXPECT_EQ(list.IndexOf("BARE NAME"), bare);
  // Deleting an entry leaves the texts of the others in place.
  list.Delete(0);
  EXPECT_EQ(list.Strings(0), forms[1].name);
  EXPECT_EQ(list.Dest(0), forms[1].dest);
  // Strings throws on an out-of-range index, unlike the record accessors, which return the
  // placeholder.
  EXPECT_THROW(list.Strings(list.Count()), std::out_of_range);
}

TEST(FileTransferList, ClearStartsOver) {
  TFileTransferList list;
  list.AddItem("a", ftFile, "a", "a", 0, 0);
  list.AddItem("b", ftFile, "b", "b", 0, 0);
  // After Clear, numbering restarts at 0.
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
  // The enumerator values are pinned; Layout in ZipLoadTest indexes its name table with them.
  EXPECT_EQ(static_cast<int>(ftNone), 11);
  EXPECT_EQ(static_cast<int>(ftZipFile), 4);
}
