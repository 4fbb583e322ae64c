/*
 * Tests scanning a backup folder and building the restore preview from it.
 * TDirectoryScanner::ScanLevel lists one folder into a TDirectoryLevel and maps each source name
 * to the name it restores to. Unpack choices strip .gz or .zip and set compressed or zip flags,
 * while .enc files are always encrypted and renamed. The filter judges the restored name.
 * ScanDirectory walks the tree, reports through status, counter and stop callbacks, and does not
 * enter links. DirectoryPreview turns the scanned folders into lines, counts, a summary and a show
 * mode.
 */
#include "restore/ScanTestUtil.h"
#include "restore/scan/DirectoryScan.h"
#include "restore/scan/PreviewList.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {
// Gives the restored name, "<", the source name, then C for compressed, Z for zip and E for
// encrypted when any is set.
std::string Describe(const TDirCopyEntry& e) {
  std::string flags;
  if (e.Info.Compressed) flags += "C";
  if (e.Info.ZipCompressed) flags += "Z";
  if (e.Info.Encrypted) flags += "E";
  return e.Name + "<" + e.Info.Source + (flags.empty() ? "" : " " + flags);
}

std::vector<std::string> Describe(const TDirCopyList& list) {
  std::vector<std::string> out;
  for (const TDirCopyEntry& e : list) out.push_back(Describe(e));
  return out;
}
}  // namespace

TEST(DirectoryScan, NameMappingByUnpackChoices) {
  ScopedTempDir dir;
  for (const char* name : {"a.txt", "a.txt.gz", "b.gze", "c.enc", "d.zip", "E.GZ"})
    WriteFileAt(dir / name, name, May(3));

  // In every case c.enc restores as c with E. With gz chosen, .gz and .GZ are both stripped, and
  // b.gze gets C and E.
  struct {
    bool gz, zip;
    std::vector<std::string> files;
  } cases[] = {
      {false, false, {"E.GZ<E.GZ", "a.txt<a.txt", "a.txt.gz<a.txt.gz", "b.gze<b.gze", "c<c.enc E", "d.zip<d.zip"}},
      // a.txt and a.txt.gz both restore to a.txt, in the order found.
      {true, false, {"E<E.GZ C", "a.txt<a.txt", "a.txt<a.txt.gz C", "b<b.gze CE", "c<c.enc E", "d.zip<d.zip"}},
      {false, true, {"E.GZ<E.GZ", "a.txt<a.txt", "a.txt.gz<a.txt.gz", "b.gze<b.gze", "c<c.enc E", "d<d.zip CZ"}},
  };
  TTextFilter all(true, false);
  for (const auto& c : cases) {
    TRestoreOptions o;
    o.UnpackGz = c.gz;
    o.UnpackZip = c.zip;
    TDirectoryLevel level;
    ASSERT_TRUE(TDirectoryScanner(o, all).ScanLevel(dir.Path(), "", {}, level));
    EXPECT_EQ(Describe(level.Files), c.files) << "gz " << c.gz << " zip " << c.zip;
    // Found is 6 in each case: all six files pass this filter.
    EXPECT_EQ(level.Found, 6);
    // Files[1] is a.txt in every case, and its time and size come from the source file.
    EXPECT_EQ(level.Files[1].Info.FTimeStamp, May(3));
    EXPECT_EQ(level.Files[1].Info.FSize, 5);
  }

  // The filter sees the restored name: *.txt takes a.txt.gz when it is unpacked.
  TTextFilter txt(true, false);
  txt.SetFilter("*.txt");
  txt.SetMode(fmInclude);
  TRestoreOptions o;
  o.UnpackGz = true;
  TDirectoryLevel level;
  ASSERT_TRUE(TDirectoryScanner(o, txt).ScanLevel(dir.Path(), "", {}, level));
  EXPECT_EQ(Describe(level.Files), (std::vector<std::string>{"a.txt<a.txt", "a.txt<a.txt.gz C"}));
  // Found counts only the entries that pass the filter, here two of six.
  EXPECT_EQ(level.Found, 2);
}

TEST(DirectoryScan, TreeOrderLinksAndSubdirectoryChoice) {
  ScopedTempDir dir, outside;
  WriteFileAt(dir / "src/top.txt", "t", May(1));
  WriteFileAt(dir / "src/b/two.txt", "2", May(1));
  WriteFileAt(dir / "src/a/one.txt", "1", May(1));
  ForceDirectories(dir / "src/a/empty");
  WriteFileAt(outside / "linked/secret.txt", "s", May(1));
  // One link points to a folder outside the source, the other points to the source itself.
  ASSERT_EQ(symlink((outside / "linked").c_str(), (dir / "src/link").c_str()), 0);
  ASSERT_EQ(symlink((dir / "src").c_str(), (dir / "srclink").c_str()), 0);

  TTextFilter all(true, false);
  TRestoreOptions o;
  o.Source = dir / "src";
  std::vector<TScannedDirectory> dirs;
  std::vector<std::string> status;
  size_t lastCount = 0;
  TScanCallbacks cb;
  cb.Status = [&](const std::string& s) { status.push_back(s); };
  cb.Counter = [&](size_t n) { lastCount = n; };
  ASSERT_TRUE(ScanDirectory(o, all, cb, dirs));
  // Files of a directory come before its subdirectories; the linked folder
  // is not entered: it is restored as a link.
  std::vector<std::string> rels, files;
  for (const auto& d : dirs) {
    rels.push_back(d.RelPath);
    for (const auto& f : d.Files) files.push_back(f.Name);
  }
  // A folder's subfolders follow it before the next sibling: a/empty comes ahead of b.
  EXPECT_EQ(rels, (std::vector<std::string>{"", "a", "a/empty", "b"}));
  // The link is listed among the root's files, and the root's files come before those of its
  // subfolders.
  EXPECT_EQ(files, (std::vector<std::string>{"link", "top.txt", "one.txt", "two.txt"}));
  // One status report is expected per folder, four in all. The last counter value is also 4,
  // matching the files found.
  EXPECT_EQ(status.size(), 4u);
  EXPECT_EQ(lastCount, 4u);

  // A source that is itself a link is not entered.
  TDirectoryLevel level;
  ASSERT_TRUE(TDirectoryScanner(o, all).ScanLevel(dir / "srclink", "", {}, level));
  EXPECT_TRUE(level.Skipped);
  EXPECT_TRUE(level.Files.empty());

  // Without subdirectories only the root is listed.
  o.SubDirs = false;
  // dirs already held four folders; a size of 1 shows ScanDirectory refills the vector rather than
  // appending to it.
  ASSERT_TRUE(ScanDirectory(o, all, {}, dirs));
  ASSERT_EQ(dirs.size(), 1u);

  // Stopping ends the scan at once.
  o.SubDirs = true;
  int polls = 0;
  TScanCallbacks stop;
  // The first poll says go on and the second says stop, so only the root is listed and
  // ScanDirectory returns false.
  stop.Stopped = [&] { return ++polls > 1; };
  EXPECT_FALSE(ScanDirectory(o, all, stop, dirs));
  EXPECT_EQ(dirs.size(), 1u);
}

TEST(DirectoryPreview, LinesSummaryAndShownLines) {
  ScopedTempDir dir;
  WriteFileAt(dir / "zeta.txt", std::string(1024, 'z'), May(1));
  // With bak files included, this is listed as alpha.txt.
  WriteFileAt(dir / "alpha.bak-1.txt", "12345678", May(1));
  ForceDirectories(dir / "empty");
  TTextFilter all(true, false);
  TRestoreOptions o;
  o.Source = dir.Path();
  o.BakMode = bmInclude;
  o.BakDate = DayNumberFromDate(2024, 5, 1);
  std::vector<TScannedDirectory> dirs;
  ASSERT_TRUE(ScanDirectory(o, all, {}, dirs));
  TRestorePreview p = DirectoryPreview(o, dirs);
  std::vector<std::string> names;
  for (const TPreviewLine& l : p.Lines) names.push_back(PreviewColumns(l).Name);
  // The root line "./" comes first, then its files, then a line for the empty folder.
  EXPECT_EQ(names, (std::vector<std::string>{"./", "alpha.txt", "zeta.txt", "./empty"}));
  EXPECT_EQ(p.Lines[0].Count, 2);
  EXPECT_EQ(p.Lines[3].Count, 0);
  EXPECT_EQ(PreviewColumns(p.Lines[2]).Size, "1.00 KiB");
  // 1024 + 8 = 1032 bytes, which is 1.01 KiB; with bak files included the summary goes on with a
  // "(≤ " part.
  EXPECT_EQ(p.Summary.rfind("2 files totaling 1.01 KiB (\u2264 ", 0), 0u) << p.Summary;
  EXPECT_EQ(p.Show, psOnlyNotEmpty);

  o.BakMode = bmIgnore;
  o.EmptyDirs = true;
  p = DirectoryPreview(o, dirs);
  // With bak files ignored the summary ends after the total, and the show mode changes to
  // psOnlySelected.
  EXPECT_EQ(p.Summary, "2 files totaling 1.01 KiB");
  EXPECT_EQ(p.Show, psOnlySelected);
  EXPECT_EQ(PreviewSummary(0, 0), "No files");
  EXPECT_EQ(PreviewSummary(1, 10), "1 file totaling 10 B");
}
