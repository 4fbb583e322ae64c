/*
 * Tests turning zip archives into entries of a TFileTransferList with LoadZipArchives, both per
 * directory (a wildcard over a tree) and for a single archive, and then into restore steps with
 * PlanZipRestore. Encrypted names ask for a password through a callback, which TPasswordScript
 * plays from a script. The last test splits a path into an archive and an inner folder, and plans
 * extraction of that folder or of named entries with PlanZipSourceDirectory and
 * PlanZipSourceSelection. Layout prints the list as one line per entry so whole structures compare
 * at once.
 */
#include "restore/ScanTestUtil.h"
#include "restore/ZipTestUtil.h"
#include "common/fs/PathUtils.h"
#include "restore/zip/ZipLoad.h"
#include "restore/zip/ZipRestorePlan.h"
#include "restore/zip/ZipSource.h"

#include <gtest/gtest.h>

namespace {
// Only name, data and time are set; the remaining fields keep the TZipFixtureEntry defaults.
TZipFixtureEntry ZEntry(const std::string& name, const std::string& data, TDateTime time = May(1)) {
  TZipFixtureEntry e;
  e.Name = name;
  e.Data = data;
  e.DosTime = DateTimeToDosTime(time);
  return e;
}

// "type name [*]" for every list entry (* = checked).
std::vector<std::string> Layout(const TFileTransferList& list) {
  // Indexed by FType, so the order must follow the enumeration; ftZipFile is 4, which is "zipfile"
  // here.
  static const char* types[] = {"root", "zip", "dir", "file", "zipfile", "up", "empty", "target", "link", "subroot"};
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) {
    const TFileTransferInfo& info = list.FileTransferInfo(i);
    std::string line = std::string(types[info.FType]) + " " + list.Strings(i);
    // Only file entries show their destination, with a star when checked.
    if (info.FType == ftFile) line += " -> " + list.Dest(i) + (info.IsSelected ? " *" : "");
    out.push_back(line);
  }
  return out;
}

// Records every request and answers them in order from Answers; once the script runs out, a
// default-built answer is returned.
struct TPasswordScript {
  std::vector<std::pair<TPasswordResult, std::string>> Answers;
  std::vector<TPasswordRequest> Asked;
  TZipPasswordQuery Query() {
    return [this](const TPasswordRequest& r) {
      Asked.push_back(r);
      TPasswordAnswer a;
      // After the push, Asked.size() - 1 is the index of the current request.
      if (Asked.size() <= Answers.size()) {
        a.Result = Answers[Asked.size() - 1].first;
        a.Password = TSecretBytes(Answers[Asked.size() - 1].second);
      }
      return a;
    };
  }
};
}  // namespace

// Each folder's archives are listed; of the same name in one folder, only the newest copy (May 3,
// in 2.zip) is checked.
TEST(ZipLoad, PerDirectoryChecksTheNewestVersion) {
  ScopedTempDir root;
  // x.txt is in three archives of the root with different times.
  WriteZipFixture(root / "1.zip", {ZEntry("x.txt", "x1", May(1)), ZEntry("y.txt", "y", May(1))});
  WriteZipFixture(root / "2.zip", {ZEntry("x.txt", "x3", May(3)), ZEntry("inner/q.txt", "not this folder's")});
  WriteZipFixture(root / "3.zip", {ZEntry("x.txt", "x2", May(2))});
  ForceDirectories(root / "sub/deeper");
  WriteZipFixture(root / "sub/4.zip", {ZEntry("z.txt", "z", May(1))});
  WriteZipFixture(root / "sub/deeper/5.zip", {ZEntry("only/nested.txt", "n")});
  ForceDirectories(root / "none");
  WriteFileBytes(root / "none/notes.txt", "not an archive");

  TZipLoadSettings s;
  s.Archive = root / "*.zip";
  s.PerDirectory = true;
  TSecretBytes password("stale");
  TFileTransferList list;
  std::vector<std::string> status;
  TScanCallbacks cb;
  cb.Status = [&](const std::string& t) { status.push_back(t); };
  const TZipLoadResult r = LoadZipArchives(s, password, nullptr, cb, list);
  ASSERT_EQ(r.Status, zlLoaded) << r.Message;
  // The load empties the password it was given.
  EXPECT_TRUE(password.Empty());
  // Five files: three copies of x.txt, plus y.txt and z.txt; inner/q.txt is left out because it
  // lies below the root folder.
  EXPECT_EQ(r.Files, 5);
  EXPECT_TRUE(r.Errors.empty());
  EXPECT_EQ(Layout(list), (std::vector<std::string>{
                              "root " + ShortenPath(root.Path(), 50),
                              "dir ./",
                              "zip 1.zip",
                              "file x.txt -> x.txt",
                              "file y.txt -> y.txt *",
                              "zip 2.zip",
                              "file x.txt -> x.txt *",
                              "zip 3.zip",
                              "file x.txt -> x.txt",
                              "empty ./none/",
                              "dir ./sub/",
                              "zip 4.zip",
                              "file z.txt -> sub/z.txt *",
                              "empty ./sub/deeper/",
                              "empty 5.zip",
                          }));
  EXPECT_EQ(status.size(), 4u);
  EXPECT_TRUE(ZipShowCounts(list));

  // The restore plan takes the checked files and directories.
  list.SetSelected(12, false);
  const TZipRestoreSteps steps = PlanZipRestore(list, "/t", false);
  std::vector<std::string> plan;
  for (const TZipRestoreStep& st : steps)
    plan.push_back(std::to_string(st.Kind) + " " + st.Path + (st.Kind == zsExtract ? " #" + std::to_string(st.DirIndex) : ""));
  // Archives with nothing checked (3.zip, and 4.zip after the uncheck) still get their step.
  EXPECT_EQ(plan, (std::vector<std::string>{"1 /t", "0 " + root / "1.zip", "2 /t/y.txt #1", "0 " + root / "2.zip",
                                            "2 /t/x.txt #0", "0 " + root / "3.zip", "1 /t/sub/",
                                            "0 " + root / "sub/4.zip"}));
  // Checked empty directories are created only when empty ones are restored.
  EXPECT_EQ(PlanZipRestore(list, "/t", true).size(), plan.size() + 2);
}

// Loads one archive, then checks a missing pattern, a stop request, a split archive and an
// unreadable archive in turn, reusing one list.
TEST(ZipLoad, SingleArchiveLayoutAndFailures) {
  ScopedTempDir root;
  TZipFixtureEntry dirEntry = ZEntry("d/", "");
  dirEntry.Method = 0;
  WriteZipFixture(root / "b.zip", {ZEntry("a.txt", "a"), dirEntry, ZEntry("d/b.txt", "bb"), ZEntry("d/c.txt", "c"),
                                   ZEntry("a2.txt", "a2"), ZEntry("../evil.txt", "e")});
  TZipLoadSettings s;
  s.Archive = root / "b.zip";
  TSecretBytes password;
  TFileTransferList list;
  TZipLoadResult r = LoadZipArchives(s, password, nullptr, {}, list);
  ASSERT_EQ(r.Status, zlLoaded);
  // A directory met again after another one gets a second entry.
  EXPECT_EQ(Layout(list), (std::vector<std::string>{"root b.zip", "zip ./", "dir ./", "file a.txt -> a.txt *",
                                                    "dir ./d/", "file b.txt -> d/b.txt *", "file c.txt -> d/c.txt *",
                                                    "dir ./", "file a2.txt -> a2.txt *", "dir ./../",
                                                    "file evil.txt -> ../evil.txt *"}));
  // The expected time goes through DOS time and back, because that is how precisely the archive
  // stores it.
  EXPECT_EQ(list.FileTransferInfo(3).FTimeStamp, DosTimeToDateTime(DateTimeToDosTime(May(1))));
  EXPECT_EQ(list.FileTransferInfo(5).USize, 2);
  // d/b.txt is the third entry of the archive: a.txt is 0 and d/ is 1.
  EXPECT_EQ(list.FileTransferInfo(5).DirIndex, 2);
  // A name that leaves the destination is never joined.
  const TZipRestoreSteps steps = PlanZipRestore(list, "/t", false);
  // The ../evil.txt entry is still listed above, but its step is marked unsafe and has no path.
  EXPECT_EQ(steps.back().Kind, zsUnsafe);
  EXPECT_TRUE(steps.back().Path.empty());

  s.Archive = root / "missing*.zip";
  r = LoadZipArchives(s, password, nullptr, {}, list);
  EXPECT_EQ(r.Status, zlNoArchive);
  EXPECT_EQ(r.Message, "No matching zip archive found in\r\n" + root.Path());

  s.Archive = root / "b.zip";
  TScanCallbacks stop;
  // Stopped answers true at once.
  stop.Stopped = [] { return true; };
  s.PerDirectory = true;
  r = LoadZipArchives(s, password, nullptr, stop, list);
  EXPECT_EQ(r.Status, zlStopped);
  EXPECT_EQ(r.Message, "Canceled by user");
  // The list was filled by the earlier load, so a count of 0 shows it is emptied even when the
  // load stops.
  EXPECT_EQ(list.Count(), 0);

  // A split archive loads through its last segment.
  std::vector<TZipFixtureEntry> big;
  for (int i = 0; i < 3; ++i) big.push_back(ZEntry("f" + std::to_string(i), std::string(3000, 'a' + i)));
  big[0].Method = big[1].Method = big[2].Method = 0;
  TZipFixtureOptions split;
  split.SegmentSize = 4096;
  ForceDirectories(root / "split");
  // The fixture returns its segment count, which must exceed 1.
  ASSERT_GT(WriteZipFixture(root / "split/s.zip", big, split), 1);
  // Resetting the settings turns PerDirectory off again.
  s = TZipLoadSettings();
  s.Archive = root / "split/s.zip";
  r = LoadZipArchives(s, password, nullptr, {}, list);
  ASSERT_EQ(r.Status, zlLoaded) << (r.Errors.empty() ? "" : r.Errors[0]);
  EXPECT_EQ(r.Files, 3);

  // An unreadable archive is reported, not silently dropped.
  WriteFileBytes(root / "broken.zip", "PK no archive");
  s.Archive = root / "broken.zip";
  r = LoadZipArchives(s, password, nullptr, {}, list);
  // The load still succeeds overall, but records one error and no files.
  EXPECT_EQ(r.Status, zlLoaded);
  ASSERT_EQ(r.Errors.size(), 1u);
  EXPECT_EQ(r.Files, 0);
}

TEST(ZipLoad, EncryptedNamesAskThroughTheCallback) {
  ScopedTempDir root;
  TZipFixtureEntry e = ZEntry("0001", "secret");
  e.Password = "right";
  e.KeyMode = 2;
  e.EncryptedName = "private/plan.txt";
  WriteZipFixture(root / "n.zip", {e});
  int keyMode = 0;
  // The archive is probed for encrypted names before loading, which reports key mode 2.
  ASSERT_TRUE(ZipHasEncryptedNames(root / "n.zip", keyMode));
  EXPECT_EQ(keyMode, 2);

  TZipLoadSettings s;
  s.Archive = root / "n.zip";
  TFileTransferList list;
  TSecretBytes password;
  {
    TPasswordScript script;  // refused
    // With no scripted answer, the default answer makes the whole load refused.
    EXPECT_EQ(LoadZipArchives(s, password, script.Query(), {}, list).Status, zlRefused);
    ASSERT_EQ(script.Asked.size(), 1u);
    EXPECT_NE(script.Asked[0].Prompt.find("has encrypted filenames"), std::string::npos);
    EXPECT_FALSE(script.Asked[0].AllowSkip);
  }
  {
    TPasswordScript script;  // wrong, then right
    script.Answers = {{prOK, "wrong"}, {prOK, "right"}};
    const TZipLoadResult r = LoadZipArchives(s, password, script.Query(), {}, list);
    ASSERT_EQ(r.Status, zlLoaded);
    EXPECT_EQ(r.KeyMode, 2);
    ASSERT_EQ(script.Asked.size(), 2u);
    // The second request is marked as following a failure, and its prompt says so.
    EXPECT_TRUE(script.Asked[1].AfterFailure);
    EXPECT_NE(script.Asked[1].Prompt.find("is invalid"), std::string::npos);
    // The accepted password is handed back through the argument.
    EXPECT_EQ(password.Bytes(), "right");
    EXPECT_EQ(Layout(list), (std::vector<std::string>{"root n.zip", "zip ./", "dir ./private/",
                                                      "file plan.txt -> private/plan.txt *"}));
    EXPECT_TRUE(list.FileTransferInfo(3).Encrypted);
  }
  {
    TPasswordScript script;  // wrong, then cancelled: the archive is left out
    script.Answers = {{prOK, "wrong"}};
    const TZipLoadResult r = LoadZipArchives(s, password, script.Query(), {}, list);
    EXPECT_EQ(r.Status, zlLoaded);
    EXPECT_EQ(r.Files, 0);
    // When the second request gets the default answer, the archive is dropped rather than the load
    // refused.
    EXPECT_EQ(list.Count(), 1);  // the root only
  }
}

TEST(ZipSourcePlan, FolderInsideAnArchive) {
  ScopedTempDir root;
  TZipFixtureEntry sub = ZEntry("docs/sub/", "");
  sub.Method = 0;
  WriteZipFixture(root / "backup.zip", {ZEntry("docs/a.txt", "a"), sub, ZEntry("docs/sub/b.txt", "b"),
                                        ZEntry("docs/sub/c.doc", "c"), ZEntry("docs-old/d.txt", "d"),
                                        ZEntry("Docs/e.txt", "e"), ZEntry("top.txt", "t")});
  std::string archive, inner;
  // The trailing delimiter is dropped from the inner folder.
  ASSERT_TRUE(SplitZipSource(root / "backup.zip/docs/", archive, inner));
  EXPECT_EQ(archive, root / "backup.zip");
  EXPECT_EQ(inner, "docs");

  TZipRead zip(archive, "", 0, 0);
  zip.ReadDirectory();
  TTextFilter txt(true, false);
  txt.SetFilter("*.txt");
  txt.SetMode(fmInclude);
  // Only *.txt under exactly "docs" is taken: c.doc is filtered out, and docs-old and Docs are
  // different folders.
  const TZipSourcePlan plan = PlanZipSourceDirectory(zip, inner, txt, "/t");
  std::vector<std::string> files, dirs;
  for (const auto& f : plan.Files) files.push_back(f.EntryPath + " -> " + f.Dest);
  for (const auto& d : plan.Dirs) dirs.push_back(d.EntryPath + " -> " + d.Dest);
  // docs-old is another folder, not a part of docs; so is Docs (names
  // compare exactly, as the file system does).
  EXPECT_EQ(files, (std::vector<std::string>{"docs/a.txt -> /t/docs/a.txt", "docs/sub/b.txt -> /t/docs/sub/b.txt"}));
  EXPECT_EQ(dirs, (std::vector<std::string>{"docs/sub -> /t/docs/sub"}));
  EXPECT_EQ(plan.Found, 2);

  TTextFilter all(true, false);
  // With no pattern set, all six file entries are taken; the docs/sub/ directory entry is not
  // among them.
  EXPECT_EQ(PlanZipSourceDirectory(zip, "", all, "/t").Files.size(), 6u);

  // Names that differ in the directory but meet at the destination: only
  // the first one is taken; also when the plan holds many entries.
  std::vector<TZipFixtureEntry> many;
  // 2000 entries to begin with, so the collision check also has to work on a large plan.
  for (int i = 0; i < 2000; ++i) many.push_back(ZEntry("f/" + std::to_string(i), "x"));
  many.push_back(ZEntry("a/x.txt", "1"));
  many.push_back(ZEntry("x/../C:a/x.txt", "2"));  // the drive goes only at the destination
  many.push_back(ZEntry("f/7", "3"));
  WriteZipFixture(root / "many.zip", many);
  TZipRead manyZip(root / "many.zip", "", 0, 0);
  manyZip.ReadDirectory();
  const TZipSourcePlan manyPlan = PlanZipSourceDirectory(manyZip, "", all, "/t");
  std::vector<std::string> taken;
  for (const TZipSourceItem& item : manyPlan.Files)
    if (item.Collision) taken.push_back(item.EntryPath + " -> " + item.Dest);
  // Collision is set on the later entry of each pair: "C:a/x.txt" meets a/x.txt at /t/a/x.txt, and
  // the second f/7 meets the first.
  EXPECT_EQ(taken, (std::vector<std::string>{"C:a/x.txt -> /t/a/x.txt", "f/7 -> /t/f/7"}));

  // Names are relative to the inner folder; a missing one gets Index -1 but still has its joined
  // EntryPath.
  const auto sel = PlanZipSourceSelection(zip, inner, {"a.txt", "SUB/B.TXT", "missing.txt"}, "/t");
  ASSERT_EQ(sel.size(), 3u);
  EXPECT_EQ(sel[0].Index, 0);
  EXPECT_EQ(sel[1].Index, 2);  // the archive's look-up ignores case
  EXPECT_EQ(sel[2].Index, -1);
  EXPECT_EQ(sel[2].EntryPath, "docs/missing.txt");
}
